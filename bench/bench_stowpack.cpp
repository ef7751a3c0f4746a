// Builds a package from audio-like data with stowpack's builder, on one thread
// and on N threads, and encodes the same bytes with the stock flac encoder
// using the package's FLAC settings, all in the same run. Then a table of the
// deflate levels: package size, build speed on one thread, and how fast the
// installer's reader (QFlakedFile, one thread) gets the payload back out.
//
//   bench/bench_stowpack [--size MiB] [--threads N] [--dir FOLDER] [--levels 9,6,1,huffman,0]
//
// Run a release build (not the sanitizer one) on an otherwise idle machine;
// to see a given number of cores, also run it under taskset.

#include "audiolike.h"
#include "packagebuilder.h"
#include "packageinspector.h"
#include "qflakedfile.h"
#include "qpackedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

// Each file gets its own seed (its index), so the generated samples differ from file to file.
QByteArray audioLikeFile(qint64 bytes, int seed)
{
    return audioLike(bytes, quint32(seed));
}

// Binary mebibytes: 16777216 bytes gives 16.0.
double mib(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

void report(const char *what, qint64 bytes, qint64 ms, qint64 outBytes)
{
    // Seconds are clamped to at least 0.001 so a 0 ms run cannot divide by zero. For example, 256
    // MiB in 4000 ms prints 4.00 s and 64.0 MiB/s.
    std::printf("%-34s %8.2f s %9.1f MiB/s", what, ms / 1000.0, mib(bytes) / qMax(0.001, ms / 1000.0));
    // A zero outBytes leaves out the output column; the verify line passes 0 because it produces
    // no output.
    if (outBytes > 0)
        std::printf("   output %8.1f MiB (%.1f%%)", mib(outBytes), 100.0 * double(outBytes) / double(bytes));
    std::printf("\n");
}

// Sums file sizes through every sub-folder by recursion, counting the folders themselves as
// nothing.
qint64 folderSize(const QString &path)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        total += e.isDir() ? folderSize(e.filePath()) : e.size();
    return total;
}

QString levelName(int level)
{
    // Prints the Huffman-only marker as "huffman" and every other level as its number, matching
    // the names the --levels option accepts.
    return level == QPackedFile::HuffmanOnly ? QStringLiteral("huffman") : QString::number(level);
}

// Reads every container of a package back through the installer's device and
// returns the milliseconds it took, or -1 on a short or damaged read.
qint64 readBack(const QString &folder, qint64 expected)
{
    // One reusable 1 MiB buffer; it is uninitialised because read() overwrites what it returns.
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    // Only the container files, in name order, so they are read in the same order on every run.
    const QStringList names = QDir(folder).entryList({ QStringLiteral("data*.dat") }, QDir::Files, QDir::Name);
    qint64 got = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : names) {
        QFlakedFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Stops at 0 (end) or -1 (failure); a failure is told apart by the error() check that
        // follows.
        for (qint64 n; (n = f.read(buffer.data(), buffer.size())) > 0;)
            got += n;
        if (f.error() != QFileDevice::NoError)
            return -1;
    }
    // The time covers opening and reading every container, not just the decoding.
    const qint64 ms = timer.elapsed();
    // The payload plus the entry headers and each container's padding.
    return got >= expected ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 sizeMiB = 256;
    int threads = QThread::idealThreadCount();
    QString dir;
    QList<int> levels;
    bool usageError = false;
    // Options come in flag/value pairs, and i + 1 < size keeps a value present. A trailing flag
    // with no value, as in "bench --size", leaves an even argument count that the check below
    // rejects.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--size"))
            sizeMiB = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--threads"))
            threads = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--levels")) {
            // A bad name still appends a level, but usageError makes the program exit before that
            // level is used.
            for (const QString &name : args.at(i + 1).split(QLatin1Char(','))) {
                int level = 0;
                if (!PackageBuilder::parseDeflateLevel(name, &level))
                    usageError = true;
                levels.append(level);
            }
        } else
            usageError = true;
    }
    if (levels.isEmpty())
        levels = { 9, 6, 1, QPackedFile::HuffmanOnly, 0 };
    // A non-numeric size reads as 0 and a non-numeric thread count as 0, so both fall into the
    // usage error here.
    if (sizeMiB < 1 || threads < 1 || usageError || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: bench_stowpack [--size MiB] [--threads N] [--dir FOLDER] [--levels 9,6,1,huffman,0]\n");
        return 2;
    }

    // QTemporaryDir replaces the XXXXXX with a unique suffix and deletes the folder and all
    // packages when it goes out of scope.
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_stowpack-XXXXXX")
                                    : dir + QStringLiteral("/bench_stowpack-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a working folder\n");
        return 1;
    }
    const QString source = tmp.filePath(QStringLiteral("source"));
    QDir().mkpath(source + QStringLiteral("/Samples"));
    // For example, --size 256 gives 268435456 bytes.
    const qint64 total = sizeMiB * 1024 * 1024;
    // The payload is split into 16 MiB files: 256 MiB makes 16 files, and 20 MiB makes one of 16
    // MiB and one of 4 MiB (files = 2).
    const qint64 fileSize = 16 * 1024 * 1024;
    const QString raw = tmp.filePath(QStringLiteral("all.raw"));
    QFile all(raw);
    // all.raw holds the same bytes back to back, as input for the flac run.
    all.open(QIODevice::WriteOnly);
    int files = 0;
    for (qint64 done = 0; done < total; done += fileSize, ++files) {
        const QByteArray data = audioLikeFile(qMin(fileSize, total - done), files);
        // Names are zero-padded to three digits (note000.wav, note001.wav, ...) so name order
        // matches generation order.
        QFile f(source + QStringLiteral("/Samples/note%1.wav").arg(files, 3, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || all.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write the source data\n");
            return 1;
        }
    }
    all.close();
    std::printf("payload: %.1f MiB of 16-bit stereo audio-like data in %d files; %d cores; default deflate level %s\n\n",
                mib(total), files, QThread::idealThreadCount(),
                qPrintable(levelName(PackageOptions::DefaultDeflateLevel)));

    // One folder per thread count and level, for example package-1-9 or package-8-huffman.
    auto packageDir = [&](int n, int level) {
        return tmp.filePath(QStringLiteral("package-%1-%2").arg(n).arg(levelName(level)));
    };
    // Only build() is timed; the output size is measured afterwards, and also when the build
    // failed.
    auto buildWith = [&](int n, int level, qint64 *ms, qint64 *outBytes) {
        PackageOptions o;
        o.sourceDir = source;
        o.outputDir = packageDir(n, level);
        o.title = QStringLiteral("Benchmark");
        // Enough containers to keep every core busy to the end.
        o.containerLimit = 16 * 1024 * 1024;
        o.threads = n;
        o.deflateLevel = level;
        PackageBuilder builder(o);
        QElapsedTimer timer;
        timer.start();
        const bool ok = builder.build();
        *ms = timer.elapsed();
        if (!ok)
            std::fprintf(stderr, "build failed: %s\n", qPrintable(builder.errorString()));
        *outBytes = folderSize(o.outputDir);
        return ok;
    };

    // The stock encoder first, so that the figures below can be read against it.
    qint64 flacMs = 0;
    // Searches PATH; an empty result only skips the comparison figures.
    const QString flac = QStandardPaths::findExecutable(QStringLiteral("flac"));
    if (flac.isEmpty()) {
        std::printf("%-34s not installed\n", "flac (same settings)");
    } else {
        // The package's encoder settings: 4 channels of signed 8-bit samples
        // at 44.1 kHz, 4608-sample blocks, LPC order 8, exhaustive model
        // search, residual partition order 3.
        const QString encoded = tmp.filePath(QStringLiteral("all.flac"));
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        // -s silences progress and -f overwrites an existing output file.
        p.start(flac, { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--force-raw-format"),
                        QStringLiteral("--endian=little"), QStringLiteral("--sign=signed"), QStringLiteral("--channels=4"),
                        QStringLiteral("--bps=8"), QStringLiteral("--sample-rate=44100"), QStringLiteral("--blocksize=4608"),
                        QStringLiteral("--max-lpc-order=8"), QStringLiteral("--exhaustive-model-search"),
                        QStringLiteral("--rice-partition-order=3,3"), QStringLiteral("--no-padding"),
                        QStringLiteral("--no-seektable"), QStringLiteral("-o"), encoded, raw });
        // Waits without a time limit, since encoding a large payload can take minutes.
        p.waitForFinished(-1);
        const qint64 ms = timer.elapsed();
        // A crash or non-zero exit leaves flacMs at 0, which hides every comparison against flac
        // below.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::printf("%-34s failed: %s\n", "flac (same settings)", p.readAllStandardError().constData());
        } else {
            flacMs = ms;
            report("flac (same settings), 1 thread", total, ms, QFileInfo(encoded).size());
        }
    }

    const int defaultLevel = PackageOptions::DefaultDeflateLevel;
    qint64 oneMs = 0, manyMs = 0, oneOut = 0, manyOut = 0;
    // The one-thread build at the default level is kept and reused as that level's row in the
    // table.
    if (!buildWith(1, defaultLevel, &oneMs, &oneOut))
        return 1;
    report("stowpack build, 1 thread", total, oneMs, oneOut);
    if (!buildWith(threads, defaultLevel, &manyMs, &manyOut))
        return 1;
    const QByteArray label = QStringLiteral("stowpack build, %1 threads").arg(threads).toUtf8();
    report(label.constData(), total, manyMs, manyOut);
    if (flacMs > 0)
        std::printf("1 thread against the stock encoder: %.2fx\n", double(flacMs) / double(qMax<qint64>(1, oneMs)));
    std::printf("speed-up of %d threads over 1 thread: %.2fx\n", threads, double(oneMs) / double(qMax<qint64>(1, manyMs)));

    // The multi-threaded package must be byte-identical to the single-threaded one.
    const QString one = packageDir(1, defaultLevel);
    const QString many = packageDir(threads, defaultLevel);
    // Each top-level file of the one-thread package is compared whole with the file of the same
    // name in the N-thread package.
    const QStringList names = QDir(one).entryList(QDir::Files);
    for (const QString &name : names) {
        QFile a(one + QLatin1Char('/') + name), b(many + QLatin1Char('/') + name);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
            std::fprintf(stderr, "%s differs between the single- and multi-threaded builds\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("multi-threaded output identical to single-threaded: %d files\n", int(names.size()));

    // Checks the multi-threaded package through its package.info, timing the inspection alone.
    PackageInspector inspector(many + QStringLiteral("/package.info"));
    QElapsedTimer timer;
    timer.start();
    const bool verified = inspector.inspect();
    report("stowpack verify (1 thread)", total, timer.elapsed(), 0);
    if (!verified) {
        std::fprintf(stderr, "verify failed: %s\n", qPrintable(inspector.problems().join(QLatin1Char('\n'))));
        return 1;
    }

    std::printf("\ndeflate level   package size   build, 1 thread   vs flac   read back, 1 thread\n");
    // Each level is built single-threaded into its own folder and then read back, so all rows
    // share one measuring method.
    for (int level : qAsConst(levels)) {
        qint64 ms = 0, outBytes = 0;
        // Reuses the earlier figures rather than building the default level a second time.
        if (level == defaultLevel) {
            ms = oneMs;
            outBytes = oneOut;
        } else if (!buildWith(1, level, &ms, &outBytes)) {
            return 1;
        }
        // The total is a lower bound, as container overhead makes the read larger than the
        // payload.
        const qint64 readMs = readBack(packageDir(1, level), total);
        if (readMs < 0) {
            std::fprintf(stderr, "level %s: the package does not read back\n", qPrintable(levelName(level)));
            return 1;
        }
        // The columns are size, size as a share of the payload, build throughput, ratio to flac
        // (0.00 when flac did not run), and read-back throughput.
        std::printf("%-13s %8.1f MiB %5.1f%% %10.1f MiB/s %8.2fx %12.1f MiB/s\n", qPrintable(levelName(level)),
                    mib(outBytes), 100.0 * double(outBytes) / double(total), mib(total) / qMax(0.001, ms / 1000.0),
                    flacMs > 0 ? double(flacMs) / double(qMax<qint64>(1, ms)) : 0.0,
                    mib(total) / qMax(0.001, readMs / 1000.0));
        // Non-default packages are deleted right away to free disk space; the default-level ones
        // are still needed for nothing further and go with the temporary folder.
        if (level != defaultLevel)
            QDir(packageDir(1, level)).removeRecursively();
    }
    // Reaching here means every build, the identity check, verification and every read-back
    // succeeded.
    return 0;
}
