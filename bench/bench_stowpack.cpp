// Builds a package from audio-like data with stowpack's builder, on one thread
// and on every core, and encodes the same bytes with the stock flac encoder
// using the package's FLAC settings, all in the same run.
//
//   bench/bench_stowpack [--size MiB] [--threads N] [--dir FOLDER]   (256 MiB by default)
//
// Run a release build (not the sanitizer one) on an otherwise idle machine.

#include "audiolike.h"
#include "packagebuilder.h"
#include "packageinspector.h"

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

QByteArray audioLikeFile(qint64 bytes, int seed)
{
    return audioLike(bytes, quint32(seed));
}

double mib(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

void report(const char *what, qint64 bytes, qint64 ms, qint64 outBytes)
{
    std::printf("%-34s %8.2f s %9.1f MiB/s", what, ms / 1000.0, mib(bytes) / qMax(0.001, ms / 1000.0));
    if (outBytes > 0)
        std::printf("   output %8.1f MiB (%.1f%%)", mib(outBytes), 100.0 * double(outBytes) / double(bytes));
    std::printf("\n");
}

qint64 folderSize(const QString &path)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        total += e.isDir() ? folderSize(e.filePath()) : e.size();
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 sizeMiB = 256;
    int threads = QThread::idealThreadCount();
    QString dir;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--size"))
            sizeMiB = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--threads"))
            threads = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
    }
    if (sizeMiB < 1 || threads < 1) {
        std::fprintf(stderr, "usage: bench_stowpack [--size MiB] [--threads N] [--dir FOLDER]\n");
        return 2;
    }

    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_stowpack-XXXXXX")
                                    : dir + QStringLiteral("/bench_stowpack-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a working folder\n");
        return 1;
    }
    const QString source = tmp.filePath(QStringLiteral("source"));
    QDir().mkpath(source + QStringLiteral("/Samples"));
    const qint64 total = sizeMiB * 1024 * 1024;
    const qint64 fileSize = 16 * 1024 * 1024;
    const QString raw = tmp.filePath(QStringLiteral("all.raw"));
    QFile all(raw);
    all.open(QIODevice::WriteOnly);
    int files = 0;
    for (qint64 done = 0; done < total; done += fileSize, ++files) {
        const QByteArray data = audioLikeFile(qMin(fileSize, total - done), files);
        QFile f(source + QStringLiteral("/Samples/note%1.wav").arg(files, 3, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || all.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write the source data\n");
            return 1;
        }
    }
    all.close();
    std::printf("payload: %.1f MiB of 16-bit stereo audio-like data in %d files; %d cores\n\n", mib(total), files,
                QThread::idealThreadCount());

    auto buildWith = [&](int n, qint64 *ms, qint64 *outBytes) {
        PackageOptions o;
        o.sourceDir = source;
        o.outputDir = tmp.filePath(QStringLiteral("package-%1").arg(n));
        o.title = QStringLiteral("Benchmark");
        // Enough containers to keep every core busy to the end.
        o.containerLimit = 16 * 1024 * 1024;
        o.threads = n;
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

    qint64 oneMs = 0, manyMs = 0, oneOut = 0, manyOut = 0;
    if (!buildWith(1, &oneMs, &oneOut))
        return 1;
    report("stowpack build, 1 thread", total, oneMs, oneOut);
    if (!buildWith(threads, &manyMs, &manyOut))
        return 1;
    const QByteArray label = QStringLiteral("stowpack build, %1 threads").arg(threads).toUtf8();
    report(label.constData(), total, manyMs, manyOut);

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
        p.start(flac, { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--force-raw-format"),
                        QStringLiteral("--endian=little"), QStringLiteral("--sign=signed"), QStringLiteral("--channels=4"),
                        QStringLiteral("--bps=8"), QStringLiteral("--sample-rate=44100"), QStringLiteral("--blocksize=4608"),
                        QStringLiteral("--max-lpc-order=8"), QStringLiteral("--exhaustive-model-search"),
                        QStringLiteral("--rice-partition-order=3,3"), QStringLiteral("--no-padding"),
                        QStringLiteral("--no-seektable"), QStringLiteral("-o"), encoded, raw });
        p.waitForFinished(-1);
        const qint64 ms = timer.elapsed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            std::printf("%-34s failed: %s\n", "flac (same settings)", p.readAllStandardError().constData());
        else
            report("flac (same settings), 1 thread", total, ms, QFileInfo(encoded).size());
    }
    std::printf("\nspeed-up of %d threads over 1 thread: %.2fx\n", threads, double(oneMs) / double(qMax<qint64>(1, manyMs)));

    // The multi-threaded package must be byte-identical to the single-threaded one.
    const QString one = tmp.filePath(QStringLiteral("package-1"));
    const QString many = tmp.filePath(QStringLiteral("package-%1").arg(threads));
    const QStringList names = QDir(one).entryList(QDir::Files);
    for (const QString &name : names) {
        QFile a(one + QLatin1Char('/') + name), b(many + QLatin1Char('/') + name);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
            std::fprintf(stderr, "%s differs between the single- and multi-threaded builds\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("multi-threaded output identical to single-threaded: %d files\n", int(names.size()));

    PackageInspector inspector(tmp.filePath(QStringLiteral("package-%1/package.info").arg(threads)));
    QElapsedTimer timer;
    timer.start();
    const bool verified = inspector.inspect();
    report("stowpack verify (1 thread)", total, timer.elapsed(), 0);
    if (!verified) {
        std::fprintf(stderr, "verify failed: %s\n", qPrintable(inspector.problems().join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
