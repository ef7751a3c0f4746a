// Writes a small seed corpus for every fuzz target into <folder>/<target>/
// (the packed and FLAC devices' seeds come from make_seeds.py),
// made with the suite's own writers so that the fuzzers start from inputs
// the readers accept. Each seed begins with the target's mode byte.
#include "contentsettings.h"
#include "packagedescription.h"
#include "presetwidget.h"
#include "requesthandler.h"
#include "scramble.h"
#include "volumefixture.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The corpus root taken from the only argument; each target's seeds go into a sub-folder named
// after it.
QString g_out;

// mode -1: the target takes the input as it stands, without a mode byte.
void seed(const char *target, const QString &name, int mode, const QByteArray &body)
{
    // The mode is one leading byte, so mode 2 | 4 writes 6 first. A failed write is only reported
    // and the other seeds are still written.
    const QByteArray content = mode < 0 ? body : QByteArray(1, char(mode)) + body;
    const QString dir = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

void packageDescriptions()
{
    // Mode 0 seeds hold write()'s bytes as they are. Mode 1 seeds hold their qUncompress form,
    // which the target wraps again with qCompress before reading.
    PackageDescription d;
    d.formatVersion = QStringLiteral("1.2");
    d.title = QStringLiteral("Grand Piano");
    d.productName = QStringLiteral("Grand Piano Library");
    d.installedSizeMB = 1200;
    d.agreementText = QStringLiteral("<p>Licence</p>");
    d.discNames = QStringList{QStringLiteral("DVD 1"), QStringLiteral("DVD 2")};
    d.containerFiles = QStringList{QStringLiteral("data1.pkg"), QStringLiteral("data2.pkg")};
    d.containerSizes = QList<qint64>{1000, 2000};
    seed("fuzz_packagedescription", QStringLiteral("v12"), 0, d.write());
    seed("fuzz_packagedescription", QStringLiteral("v12-stream"), 1, qUncompress(d.write()));

    // The same description is reused, so the 1.4 seeds carry the 1.2 titles, discs and containers
    // plus extra properties that include a nested list.
    d.formatVersion = QStringLiteral("1.4");
    d.extraProperties = QVariantMap{{QStringLiteral("type"), QStringLiteral("OrvikRoomPack")},
                                    {QStringLiteral("list"), QVariantList{1, QStringLiteral("x")}}};
    seed("fuzz_packagedescription", QStringLiteral("v14"), 0, d.write());
    seed("fuzz_packagedescription", QStringLiteral("v14-stream"), 1, qUncompress(d.write()));
}

// A path and a 64-bit size in a version 12 data stream, then the raw data; appending entries
// builds a stream of several files.
QByteArray entry(const QString &path, const QByteArray &data)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(12);
    s << path << qint64(data.size());
    return bytes + data;
}

void containerStreams()
{
    // One path uses forward slashes, the other backslashes and a deeper folder.
    seed("fuzz_containerstream", QStringLiteral("two-files"), 0,
         entry(QStringLiteral("Piano/a.dat"), "0123456789") + entry(QStringLiteral("Piano\\Sub\\b.dat"), "abc"));
    // A zero-length file followed by another checks that an empty entry does not swallow the next
    // one.
    seed("fuzz_containerstream", QStringLiteral("empty-file"), 0,
         entry(QStringLiteral("x/empty"), QByteArray()) + entry(QStringLiteral("y"), "z"));
    seed("fuzz_containerstream", QStringLiteral("short"), 8, entry(QStringLiteral("a/b/c"), "12345678"));
    // Damage to a real container: one flip near the start, one in the middle.
    seed("fuzz_containerstream", QStringLiteral("damage"), 16, QByteArray("\x10\x00\x01\x00\x02\x40", 6));
}

void volumes()
{
    VolumeFixture::Header h;
    // Only the first two seeds have 32 bytes after the header.
    const QByteArray body = VolumeFixture::headerBytes(h) + QByteArray(32, 'p');
    // Mode 1 has the target scramble the plain header itself; the mode 0 seed below is already
    // scrambled.
    seed("fuzz_volumeheader", QStringLiteral("plain-header"), 1, body);
    seed("fuzz_volumeheader", QStringLiteral("scrambled"), 0, VolumeFixture::scrambled(body));
    h.oppositeByteOrder = true;
    h.tag = "MFS1.04";
    seed("fuzz_volumeheader", QStringLiteral("opposite-order"), 1, VolumeFixture::headerBytes(h));
    // The header is not reset, so the old-tag seed keeps the opposite byte order as well.
    h.tag = "MFS1.00";
    h.marker = false;
    seed("fuzz_volumeheader", QStringLiteral("old-tag"), 1, VolumeFixture::headerBytes(h));
}

void stores(const QString &tmp)
{
    const QString path = tmp + QStringLiteral("/store.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        // The values cover a non-ASCII folder, a hash, a legacy-encoded list, a mixed variant
        // list, a nested group and a string with commas and quotes.
        s.setValue(Keys::bankDirs(), QStringList{QStringLiteral("/a/B\u00e4nke"), QStringLiteral("/c")});
        s.setValue(Keys::preloadSizes(), QVariantHash{{QStringLiteral("/a"), 64}, {QStringLiteral("/c"), 128}});
        s.setValue(Keys::volumes(), QStringList{encodeLegacyList({QStringLiteral("x^y"), QStringLiteral("z")})});
        s.setValue(QStringLiteral("mixed"), QVariantList{QRect(1, 2, 3, 4), QByteArray("\x01\x02"), 5});
        s.setValue(QStringLiteral("group/map"), QVariantMap{{QStringLiteral("k"), QStringList{QStringLiteral("v")}}});
        s.setValue(QStringLiteral("plain"), QStringLiteral("a, \"b\", c"));
    }
    // The settings object has gone out of scope by now, so its changes are in the file; the seed
    // is the text QSettings itself wrote.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        seed("fuzz_contentsettings", QStringLiteral("store"), -1, f.readAll());
}

void presets()
{
    QMap<QString, PresetMap> p;
    p.insert(QStringLiteral("Default"), PresetMap{{QStringLiteral("dir"), QStringLiteral("/x")},
                                                  {QStringLiteral("size"), 64},
                                                  {QStringLiteral("list"), QStringList{QStringLiteral("a")}}});
    p.insert(QStringLiteral(".hidden"), PresetMap{{QStringLiteral("flag"), true}});
    // encodePresets() returns hex text, so the mode 0 seed takes the decoded bytes, which the
    // target turns into hex again.
    const QString hex = PresetWidget::encodePresets(p);
    seed("fuzz_presets", QStringLiteral("stream"), 0, QByteArray::fromHex(hex.toLatin1()));
    seed("fuzz_presets", QStringLiteral("hex"), 1, hex.toLatin1());
}

void latchwellRequests()
{
    using namespace Latchwell;
    const auto request = [](const char16_t *a, const char16_t *b, const char16_t *c, quint32 number) {
        // Fields are zero-filled UTF-16 little-endian code units at f * FieldBytes, so "N" in the
        // second field puts 'N' and 0 at FieldBytes.
        QByteArray data(int(RequestSize), '\0');
        const char16_t *texts[] = {a, b, c};
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; texts[f][i]; ++i) {
                data[int(f * FieldBytes) + 2 * i] = char(texts[f][i] & 0xFF);
                data[int(f * FieldBytes) + 2 * i + 1] = char(texts[f][i] >> 8);
            }
        }
        // The number is stored little-endian: 42 gives 42, 0, 0, 0 at NumberOffset.
        for (int i = 0; i < 4; ++i)
            data[int(NumberOffset) + i] = char(number >> (8 * i));
        return data;
    };
    seed("fuzz_latchwellrequest", QStringLiteral("delete-value"), 0, request(u"SOFTWARE\\X", u"Name", u"", 0));
    seed("fuzz_latchwellrequest", QStringLiteral("create-folder"), 1, request(u"hidden,archive", u"C:\\D", u"", 0));
    seed("fuzz_latchwellrequest", QStringLiteral("empty-backup"), 2, request(u"", u"C:\\Lib", u"", 0));
    seed("fuzz_latchwellrequest", QStringLiteral("backup-version"), 3, request(u"", u"3", u"C:\\b.ini", 0));
    seed("fuzz_latchwellrequest", QStringLiteral("write-dword"), 9, request(u"SOFTWARE\\X", u"N", u"", 42));
    seed("fuzz_latchwellrequest", QStringLiteral("write-string"), 9, request(u"SOFTWARE\\X", u"N", u"v", 0));
}

void multiFolderIndexes()
{
    seed("fuzz_multifolderindex", QStringLiteral("every-folder"), -1, "*\r\n");
    // CRLF, a blank line, a name padded with spaces and a bare LF all appear in one index.
    seed("fuzz_multifolderindex", QStringLiteral("named"), -1, "Strings\r\n\r\n  keys  \nB\0after the end");
}

void mediaPaths()
{
    // Mode, name, then (kind, argument) pairs: read, seek, read, information, write, move, copy.
    seed("fuzz_mediapath", QStringLiteral("package-info"), 1, QByteArray("package.info\n\x00\x20\x01\x00\x06\x30\x02\x00"
                                                                         "\x03\x00\x04\x00\x05\x00", 28));
    // Per the target's first byte, 2 | 4 selects the second disc with its cut-short image. The
    // explicit lengths keep the embedded zero bytes in the seed.
    seed("fuzz_mediapath", QStringLiteral("second-disc-cut"), 2 | 4,
         QByteArray("dornwick8.dat\n\x01\xff\x00\xff\x81\x10\x00\xff", 22));
}

void machineRegistries(const QString &tmp)
{
    const QString path = tmp + QStringLiteral("/machine-registry.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/"
                                  "dornwick-Sarvok-vavadezur_is1/Inno Setup: App Path"),
                   QStringLiteral("C:\\Programme\\Sarvok B\u00e4nke"));
        // The key uses different case from the one above, and its value is a list rather than a
        // string.
        s.setValue(QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Uninstall/"
                                  "{5B0E9C31-7A42-4D6E-8F13-2C9A71D4E650}/InstallLocation"),
                   QVariantList{QStringLiteral("D:\\Libs"), 2});
    }
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        seed("fuzz_machineregistry", QStringLiteral("registry"), -1, f.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // Holds the settings files only while they are written; they are removed when main returns,
    // and only their bytes remain as seeds.
    QTemporaryDir tmp;
    packageDescriptions();
    containerStreams();
    volumes();
    stores(tmp.path());
    presets();
    latchwellRequests();
    multiFolderIndexes();
    mediaPaths();
    machineRegistries(tmp.path());
    return 0;
}
