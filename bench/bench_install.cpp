// Install throughput against the stock FLAC decoder.
//
// Builds (once, in a child process) a package of audio-like payload split into
// containers on two discs, then in this process:
//   1. decodes the same FLAC streams with the stock `flac` program;
//   2. installs the package through InstallEngine;
//   3. verifies the installed copy against the package (stowmaster --verify),
//      with the same number of decoding threads, once the copy is on disk;
// and prints the throughputs in MiB/s of payload, their ratios, and the peak
// memory of the install and of the verify above this process's memory before
// the first run (the package is built elsewhere).
//
//   bench_install [--size MiB] [--work DIR] [--runs N] [--threads N]
//
// --threads sets the install's decoding threads (default: one per core; 1 is
// the serial reader). To measure on fewer cores, run it under taskset with the
// same number, e.g. taskset -c 0,1 bench_install --threads 2. Each figure is
// the median of the runs; the stock decoder runs in the same runs.
//
// The work folder keeps the package between runs (default: a folder in the
// system's temporary folder); the installed copy is removed after each run.

#include "audiolike.h"
#include "containerwriter.h"
#include "installengine.h"
#include "librarycomparison.h"
#include "parallelflakedfile.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <cstdio>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 ContainerBytes = 64 * MiB;

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

using AudioSource = AudioLikeSource;

struct PlannedFile
{
    QString path;
    qint64 size;
};

QList<PlannedFile> planFiles(qint64 payload)
{
    QList<PlannedFile> files;
    qint64 left = payload;
    for (int i = 0; left > 0; ++i) {
        const qint64 size = qMin(left, (3 + (i * 7) % 17) * MiB + 12345 * i);
        files.append({QStringLiteral("Samples\\Group%1\\sample%2.vmi").arg(i % 4).arg(i, 3, 10, QLatin1Char('0')),
                      size});
        left -= size;
    }
    return files;
}

// Writes the containers and a list file: one line per container
// "folder name disc size", one "file crc size path" per file.
int makePackage(const QString &work, qint64 payload)
{
    QDir().mkpath(work);
    const QList<PlannedFile> files = planFiles(payload);
    QStringList containerLines;
    QStringList fileLines;

    std::unique_ptr<QFlakedFile> container;
    qint64 containerLeft = 0;
    int containerCount = 0;
    qint64 containerSize = 0;
    int disc = 0;
    auto closeContainer = [&]() -> bool {
        if (!container)
            return true;
        const bool ok = container->finish();
        containerLines.append(
            QStringLiteral("DVD%1 data%2.dat Disc%1 %3").arg(disc).arg(containerCount).arg(containerSize));
        container.reset();
        return ok;
    };
    const int totalContainers = int((payload + ContainerBytes - 1) / ContainerBytes);
    auto openContainer = [&]() -> bool {
        if (!closeContainer())
            return false;
        ++containerCount;
        // Half of the containers on each of two discs.
        disc = (containerCount - 1) * 2 / qMax(1, totalContainers) + 1;
        const QString folder = work + QStringLiteral("/DVD%1").arg(disc);
        QDir().mkpath(folder);
        container = std::make_unique<QFlakedFile>(folder + QStringLiteral("/data%1.dat").arg(containerCount));
        containerLeft = ContainerBytes;
        containerSize = 0;
        return container->open(QIODevice::WriteOnly);
    };

    QByteArray chunk(int(MiB), Qt::Uninitialized);
    for (int i = 0; i < files.size(); ++i) {
        const PlannedFile &f = files.at(i);
        if ((!container || containerLeft == 0) && !openContainer())
            return 1;
        const QByteArray header = ContainerWriter::entryHeader(f.path, f.size);
        container->write(header);
        AudioSource source(i);
        quint32 crc = crc32(0, nullptr, 0);
        qint64 left = f.size;
        while (left > 0) {
            if (containerLeft == 0 && !openContainer())
                return 1;
            const qint64 n = qMin(qMin(left, containerLeft), MiB);
            source.fill(chunk.data(), n);
            crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(n));
            if (container->write(chunk.constData(), n) != n)
                return 1;
            left -= n;
            containerLeft -= n;
            containerSize += n;
        }
        fileLines.append(QStringLiteral("file %1 %2 %3").arg(crc).arg(f.size).arg(f.path));
    }
    if (!closeContainer())
        return 1;

    QFile list(work + QStringLiteral("/package.list"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    list.write((containerLines.join(QLatin1Char('\n')) + QLatin1Char('\n') + fileLines.join(QLatin1Char('\n'))
                + QStringLiteral("\nsize %1\n").arg(payload))
                   .toUtf8());
    return 0;
}

// The container's FLAC stream, as a stock decoder reads it: the device's
// marker is exchanged for FLAC's own.
bool extractFlac(const QString &container, const QString &flacPath)
{
    QPackedScrambledFile in(container);
    QFile flac(flacPath);
    if (!in.open(QIODevice::ReadOnly) || !flac.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(int(MiB), Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (first && n >= 4)
            memcpy(buffer.data(), "fLaC", 4);
        first = false;
        if (flac.write(buffer.constData(), n) != n)
            return false;
    }
    return !first;
}

class BenchHost : public InstallHost
{
public:
    Dialogs::StandardButton critical(const QString &, const QString &, Dialogs::StandardButtons) override
    {
        return Dialogs::Abort;
    }
    QString getText(const QString &, const QString &, const QString &, bool *ok) override
    {
        *ok = false;
        return QString();
    }
    void addLogEntry(const QString &line) override
    {
        log.append(line);
        processEvents();
        processEvents();
    }
    void confirmStop() override {}
    bool abortRequested() const override { return abort; }
    void setAbortRequested() override { abort = true; }
    void processEvents() override { QCoreApplication::processEvents(); }
    void beginRun() override {}
    void setProgressRange(int, int maximum) override { max = maximum; }
    int progressValue() const override { return value; }
    int progressMaximum() const override { return max; }
    void setProgressValue(int v) override { value = v; }
    QString timeText() const override { return time; }
    void setTimeText(const QString &text) override { time = text; }

    QStringList log;
    bool abort = false;
    int value = -1;
    int max = 99;
    QString time;
};

// Resident memory in KiB from /proc/self/status (Linux): "VmRSS" now,
// "VmHWM" the peak since the last resetPeak(); -1 where there is none.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts a new peak: later VmHWM figures count from the memory in use now.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// CPU time of the whole process (every thread, user and system), in seconds:
// the work a phase takes, which a busy machine does not change as it changes
// the time on the clock.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();

    if (args.size() == 4 && args.at(1) == QLatin1String("--make"))
        return makePackage(args.at(2), args.at(3).toLongLong());

    qint64 sizeMiB = 256;
    int runs = 1;
    int threads = 0;
    QString work = QDir::tempPath() + QStringLiteral("/stowkit-bench-install");
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--size"))
            sizeMiB = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--work"))
            work = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--threads"))
            threads = qMax(0, args.at(i + 1).toInt());
    }
    const qint64 payload = sizeMiB * MiB;
    const QString packageDir = work + QStringLiteral("/package-%1").arg(sizeMiB);
    const QString flacExe = QStandardPaths::findExecutable(QStringLiteral("flac"));
    if (flacExe.isEmpty()) {
        out() << "the stock flac decoder is not installed\n";
        return 1;
    }

    if (!QFile::exists(packageDir + QStringLiteral("/package.list"))) {
        out() << "building a package of " << sizeMiB << " MiB in " << packageDir << " ...\n";
        out().flush();
        QElapsedTimer t;
        t.start();
        if (QProcess::execute(args.at(0), {QStringLiteral("--make"), packageDir, QString::number(payload)}) != 0) {
            out() << "building the package failed\n";
            return 1;
        }
        out() << "built in " << QString::number(seconds(t), 'f', 1) << " s\n";
    }

    InstallJob job;
    QStringList folders;
    struct Expected
    {
        quint32 crc;
        qint64 size;
        QString path;
    };
    QList<Expected> expected;
    {
        QFile list(packageDir + QStringLiteral("/package.list"));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
            return 1;
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.at(0) == QLatin1String("file")) {
                expected.append({f.at(1).toUInt(), f.at(2).toLongLong(), f.mid(3).join(QLatin1Char(' '))});
            } else if (f.at(0).startsWith(QLatin1String("DVD"))) {
                folders.append(f.at(0));
                job.containerFiles.append(f.at(1));
                job.discNames.append(f.at(2));
                job.containerSizes.append(f.at(3).toLongLong());
            }
        }
    }

    // The FLAC streams for the stock decoder, taken out before timing.
    QStringList flacFiles;
    for (int i = 0; i < job.containerFiles.size(); ++i) {
        const QString flac = work + QStringLiteral("/stream%1.flac").arg(i);
        const QString container = packageDir + QLatin1Char('/') + folders.at(i) + QLatin1Char('/')
                                  + job.containerFiles.at(i);
        if (!extractFlac(container, flac)) {
            out() << "cannot read " << container << "\n";
            return 1;
        }
        flacFiles.append(flac);
    }

    QStringList containerPaths;
    for (int i = 0; i < job.containerFiles.size(); ++i)
        containerPaths.append(packageDir + QLatin1Char('/') + folders.at(i) + QLatin1Char('/') + job.containerFiles.at(i));

    rusage idle{};
    getrusage(RUSAGE_SELF, &idle);
    // What this process holds before the first run stands for the idle
    // wizard; each phase's peak is counted above it.
    const qint64 idleKiB = statusKiB("VmRSS");
    QList<double> installPeaks, verifyPeaks;
    auto phasePeak = [&](QList<double> *peaks) {
        const qint64 peak = statusKiB("VmHWM");
        if (peak >= 0 && idleKiB >= 0)
            peaks->append(double(peak - idleKiB) / 1024.0);
    };
    bool phasePeaks = true;
    QList<double> flacTimes, installTimes, decodeTimes, parallelTimes;
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    QList<double> verifyTimes, installCpu, verifyCpu;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        for (const QString &flac : qAsConst(flacFiles)) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(flacExe, {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-c"),
                              QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                              QStringLiteral("--sign=signed"), flac});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                out() << "flac failed on " << flac << ": " << QString::fromLocal8Bit(p.readAllStandardError());
                return 1;
            }
        }
        flacTimes.append(seconds(t));

        // Decoding alone through the package device, for the engine's share.
        t.restart();
        QByteArray sink(int(MiB), Qt::Uninitialized);
        for (const QString &path : qAsConst(containerPaths)) {
            QFlakedFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            while (f.read(sink.data(), sink.size()) > 0) {
            }
        }
        decodeTimes.append(seconds(t));

        t.restart();
        {
            FrameDecoderPool pool(threads > 0 ? threads : int(std::thread::hardware_concurrency()));
            for (const QString &path : qAsConst(containerPaths)) {
                ParallelFlakedFile f(path, &pool);
                if (!f.open(QIODevice::ReadOnly))
                    return 1;
                while (f.read(sink.data(), sink.size()) > 0) {
                }
            }
        }
        parallelTimes.append(seconds(t));

        const QString dest = work + QStringLiteral("/installed");
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        job.mediaDir = packageDir + QStringLiteral("/DVD1");
        job.destinationDir = dest;
        InstallRecord record;
        BenchHost host;
        InstallEngine engine(job, record, host);
        engine.setDecodingThreads(threads);
        phasePeaks = resetPeak() && phasePeaks;
        double cpu = cpuSeconds();
        t.restart();
        const bool ok = engine.run();
        const double installTime = seconds(t);
        installCpu.append(cpuSeconds() - cpu);
        if (!ok) {
            out() << "the install failed: " << host.log.join(QLatin1String(" | ")) << "\n";
            return 1;
        }
        installTimes.append(installTime);
        phasePeak(&installPeaks);

        // The install's dirty pages go to disk before verify is timed: the
        // install's time does not include writing them back either, and a
        // library is verified long after it was installed.
        ::sync();

        // stowmaster --verify's comparison of the installed library with the package.
        phasePeaks = resetPeak() && phasePeaks;
        cpu = cpuSeconds();
        t.restart();
        LibraryComparison comparison(job, dest);
        comparison.setDecodingThreads(threads);
        const PackageWalk::Result verified = comparison.run({});
        const double verifyTime = seconds(t);
        verifyCpu.append(cpuSeconds() - cpu);
        if (verified != PackageWalk::Completed || !comparison.findings().isEmpty()) {
            out() << "verify did not match the install: " << comparison.errorString();
            for (const LibraryComparison::Finding &f : comparison.findings())
                out() << " | " << (f.kind == LibraryComparison::Finding::Missing ? "missing " : "damaged ") << f.path
                      << " at " << f.offset;
            out() << "\n";
            return 1;
        }
        verifyTimes.append(verifyTime);
        phasePeak(&verifyPeaks);

        // Check what was installed, outside the timing.
        QByteArray buffer(int(MiB), Qt::Uninitialized);
        for (const Expected &e : qAsConst(expected)) {
            QFile f(dest + QLatin1Char('/') + QString(e.path).replace(QLatin1Char('\\'), QLatin1Char('/')));
            if (!f.open(QIODevice::ReadOnly) || f.size() != e.size) {
                out() << "missing or wrong size: " << e.path << "\n";
                return 1;
            }
            quint32 crc = crc32(0, nullptr, 0);
            quint64 pos = 0;
            for (;;) {
                const qint64 n = f.read(buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                Scramble::unscrambleInstalled(buffer.data(), n, pos);
                pos += quint64(n);
                crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
            }
            if (crc != e.crc) {
                out() << "content differs: " << e.path << "\n";
                return 1;
            }
        }
        QDir(dest).removeRecursively();
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mib = double(payload) / double(MiB);
    const double bestFlac = median(flacTimes);
    const double bestInstall = median(installTimes);
    const double bestDecode = median(decodeTimes);
    const double bestVerify = median(verifyTimes);
    out() << "payload:        " << sizeMiB << " MiB in " << job.containerFiles.size() << " containers, "
          << expected.size() << " files; decoding threads "
          << (threads > 0 ? QString::number(threads) : QStringLiteral("one per core")) << "; median of " << runs
          << " run(s)\n";
    out() << "stock flac -d:  " << QString::number(mib / bestFlac, 'f', 1) << " MiB/s ("
          << QString::number(bestFlac, 'f', 2) << " s)\n";
    out() << "device decode:  " << QString::number(mib / bestDecode, 'f', 1) << " MiB/s ("
          << QString::number(bestDecode, 'f', 2) << " s, reading the containers alone with QFlakedFile)\n";
    out() << "parallel decode: " << QString::number(mib / median(parallelTimes), 'f', 1) << " MiB/s ("
          << QString::number(median(parallelTimes), 'f', 2) << " s, reading the containers alone with ParallelFlakedFile)\n";
    out() << "install:        " << QString::number(mib / bestInstall, 'f', 1) << " MiB/s ("
          << QString::number(bestInstall, 'f', 2) << " s)\n";
    out() << "ratio:          " << QString::number(bestFlac / bestInstall, 'f', 2) << "x the stock decoder\n";
    out() << "verify:         " << QString::number(mib / bestVerify, 'f', 1) << " MiB/s ("
          << QString::number(bestVerify, 'f', 2) << " s), " << QString::number(bestFlac / bestVerify, 'f', 2)
          << "x the stock decoder, " << QString::number(bestInstall / bestVerify, 'f', 2) << "x the install\n";
    out() << "cpu time:       install " << QString::number(median(installCpu), 'f', 2) << " s, verify "
          << QString::number(median(verifyCpu), 'f', 2) << " s (all threads, user and system)\n";
    if (phasePeaks && !installPeaks.isEmpty() && !verifyPeaks.isEmpty()) {
        auto highest = [](const QList<double> &v) { return *std::max_element(v.cbegin(), v.cend()); };
        out() << "peak memory above idle: install " << QString::number(highest(installPeaks), 'f', 1)
              << " MiB, verify " << QString::number(highest(verifyPeaks), 'f', 1)
              << " MiB (the highest of the runs; idle is this process before the first run, "
              << QString::number(double(idleKiB) / 1024.0, 'f', 1) << " MiB)\n";
    }
    out() << "peak memory:    " << QString::number(double(usage.ru_maxrss) / 1024.0, 'f', 1)
          << " MiB (this process: install and verify; " << QString::number(double(usage.ru_maxrss - idle.ru_maxrss) / 1024.0, 'f', 1)
          << " MiB above its state before the first run)\n";
    return 0;
}
