// Read throughput of QFlakedFile against the stock `flac` decoder on the same
// FLAC stream.
//
//   bench_flakedfile [payload MiB, default 256] [work folder, default a temporary one] [--reuse]
//
// --reuse keeps the container and stream already in the work folder (for profiling).
//
// Makes a container of deterministic 16-bit stereo audio-like data, extracts
// its FLAC stream (marker exchanged for "fLaC"), then times reading the whole
// payload through QFlakedFile in 1 MiB requests (as the installer does) and
// decoding the stream with `flac -d -c` into the null device, three times each.
// Prints the best throughputs, their ratio and the peak memory of the read.

#include "audiolike.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Chunk = 1 << 20;

class AudioSource
{
public:
    void fill(QByteArray *out) { m_source.fill(out->data(), out->size()); }

private:
    AudioLikeSource m_source;
};

quint64 mix(quint64 h, const char *data, qint64 n)
{
    for (qint64 i = 0; i < n; ++i)
        h = (h ^ quint8(data[i])) * 1099511628211ull;
    return h;
}

qint64 peakRssKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeakRss()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const qint64 mib = args.size() > 1 ? args.at(1).toLongLong() : 256;
    if (mib <= 0) {
        out << "usage: bench_flakedfile [payload MiB] [work folder]\n";
        return 2;
    }
    QTemporaryDir tmp;
    const QString dir = args.size() > 2 ? args.at(2) : tmp.path();
    const QString container = dir + "/bench.flk";
    const QString stream = dir + "/bench.flac";
    const qint64 payloadSize = mib * Chunk;

    const bool reuse = args.contains("--reuse") && QFile::exists(container) && QFile::exists(stream);

    // 1. The container.
    quint64 written = 1469598103934665603ull;
    if (!reuse) {
        QElapsedTimer t;
        t.start();
        QFlakedFile f(container);
        if (!f.open(QIODevice::WriteOnly)) {
            out << "cannot create " << container << "\n";
            return 1;
        }
        AudioSource source;
        QByteArray buf(Chunk, Qt::Uninitialized);
        for (qint64 done = 0; done < payloadSize; done += Chunk) {
            source.fill(&buf);
            written = mix(written, buf.constData(), buf.size());
            if (f.write(buf) != buf.size())
                break;
        }
        if (!f.finish()) {
            out << "writing the container failed: " << f.errorString() << "\n";
            return 1;
        }
        out << "container: " << QFile(container).size() / double(Chunk) << " MiB for " << mib
            << " MiB payload, written at " << mib * 1000.0 / double(qMax<qint64>(t.elapsed(), 1))
            << " MiB/s\n";
    }

    // 2. Its FLAC stream, for the stock decoder.
    if (!reuse) {
        QPackedScrambledFile inner(container);
        QFile flac(stream);
        if (!inner.open(QIODevice::ReadOnly) || !flac.open(QIODevice::WriteOnly)) {
            out << "cannot extract the FLAC stream\n";
            return 1;
        }
        QByteArray buf(Chunk, Qt::Uninitialized);
        bool first = true;
        qint64 n;
        while ((n = inner.read(buf.data(), Chunk)) > 0) {
            if (first && n >= 4)
                memcpy(buf.data(), "fLaC", 4);
            first = false;
            flac.write(buf.constData(), n);
        }
    }
    out.flush();

    // 3. and 4., alternating, best of three: the machine may be shared, and
    // the best run is the one least disturbed by others.
    const QString flacExe = QStandardPaths::findExecutable("flac");
    double oursMs = 1e300;
    double stockMs = flacExe.isEmpty() ? -1 : 1e300;
    qint64 rssBefore = 0;
    qint64 rssPeak = 0;
    for (int round = 0; round < 3; ++round) {
        resetPeakRss();
        rssBefore = peakRssKiB();
        QElapsedTimer t;
        t.start();
        quint64 readHash = 1469598103934665603ull;
        qint64 total = 0;
        {
            QFlakedFile f(container);
            if (!f.open(QIODevice::ReadOnly)) {
                out << "cannot open " << container << "\n";
                return 1;
            }
            QByteArray buf(Chunk, Qt::Uninitialized);
            qint64 n;
            while ((n = f.read(buf.data(), Chunk)) > 0) {
                readHash = mix(readHash, buf.constData(), qMin<qint64>(n, 64));
                total += n;
            }
        }
        oursMs = qMin(oursMs, double(qMax<qint64>(t.elapsed(), 1)));
        rssPeak = qMax(rssPeak, peakRssKiB());
        Q_UNUSED(readHash)
        if (total != payloadSize) {
            out << "read " << total << " bytes, expected " << payloadSize << "\n";
            return 1;
        }

        if (stockMs > 0) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            t.restart();
            p.start(flacExe, { "-d", "-s", "-c", stream });
            p.waitForFinished(-1);
            const double ms = double(qMax<qint64>(t.elapsed(), 1));
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                out << "flac -d failed: " << p.readAllStandardError() << "\n";
                stockMs = -1;
            } else {
                stockMs = qMin(stockMs, ms);
            }
        }
    }

    const double ours = mib * 1000.0 / oursMs;
    out << "QFlakedFile read: " << ours << " MiB/s (" << oursMs / 1000.0 << " s)\n";
    if (stockMs > 0) {
        const double stock = mib * 1000.0 / stockMs;
        out << "flac -d:          " << stock << " MiB/s (" << stockMs / 1000.0 << " s)\n";
        out << "ratio:            " << ours / stock << " (target 0.8 or better)\n";
    } else {
        out << "flac -d:          not available\n";
    }
    out << "peak memory of the read: " << rssPeak << " KiB (" << rssPeak - rssBefore
        << " KiB above the start of the read)\n";
    Q_UNUSED(written)
    return 0;
}
