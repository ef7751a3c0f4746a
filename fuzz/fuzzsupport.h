#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Shared by the fuzz targets: one application object and one private scratch
// folder for the whole run, with HOME and the XDG folders pointed into it so
// that no target ever reaches the real user's settings.
namespace FuzzSupport {

inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

inline int &argc()
{
    static int n = 1;
    return n;
}

inline char **argv()
{
    static char name[] = "stowkit-fuzz";
    static char *v[] = {name, nullptr};
    return v;
}

// The programs run with a GUI application object, which reading a stored
// image or cursor needs; AppType is QCoreApplication where that does not matter.
template <typename AppType = QCoreApplication>
void initialise()
{
    const QString root = scratch().path();
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("ALLUSERSPROFILE", QFile::encodeName(root + QStringLiteral("/allusers")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static AppType app(argc(), argv());
    // Reading damaged input is expected to warn; keep the fuzzer's output readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            fprintf(stderr, "qFatal: %s\n", qPrintable(message));
            abort();
        }
    });
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Stops the run with a message when a reader broke a promise the sanitizers
// cannot see (wrote outside its folder, disagreed with itself...).
[[noreturn]] inline void fail(const char *what)
{
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
