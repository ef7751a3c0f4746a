#include "presetwidget.h"

#include "contentsettings.h"
#include "dialogs.h"

#include <QBuffer>
#include <QDataStream>
#include <QMenu>
#include <QSettings>

namespace {

// Older programs of the suite read and write this value with the default
// stream version of Qt 4.8; never let it follow Qt's newer default.
constexpr int PresetStreamVersion = QDataStream::Qt_4_8;
static_assert(PresetStreamVersion == 12, "presets are a Qt 4.8 data stream");

constexpr int MaxNesting = 32;
constexpr quint32 FirstGuiType = 64;

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

// Reads the stream by hand wherever it holds a count, so that a forged count
// is checked against the bytes that are really there before anything is
// allocated; plain values are left to QDataStream.
class PresetReader
{
public:
    explicit PresetReader(const QByteArray &bytes) : m_bytes(bytes)
    {
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_in.setDevice(&m_buffer);
        m_in.setVersion(PresetStreamVersion);
    }

    bool readPresets(QMap<QString, PresetMap> &out)
    {
        quint32 n = 0;
        if (!readCount(n, 8))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString name;
            PresetMap map;
            if (!readString(name) || !readMap(map, 0))
                return false;
            out.insert(name, map);
        }
        return ok();
    }

private:
    bool ok() const { return m_in.status() == QDataStream::Ok; }
    qint64 remaining() const { return m_buffer.size() - m_buffer.pos(); }

    // Every element takes at least minSize bytes: a larger count is a lie.
    bool readCount(quint32 &n, int minSize)
    {
        m_in >> n;
        return ok() && qint64(n) * minSize <= remaining();
    }

    bool readString(QString &s)
    {
        m_in >> s; // reads in bounded steps and fails past the end
        return ok();
    }

    bool readMap(PresetMap &map, int depth)
    {
        quint32 n = 0;
        if (depth > MaxNesting || !readCount(n, 8))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!readString(key) || !readVariant(value, depth + 1))
                return false;
            map.insert(key, value);
        }
        return true;
    }

    bool readVariant(QVariant &v, int depth)
    {
        if (depth > MaxNesting)
            return false;
        const qint64 start = m_buffer.pos();
        quint32 type = 0;
        qint8 isNull = 0;
        m_in >> type >> isNull;
        if (!ok())
            return false;
        switch (type) {
        case QMetaType::QStringList: {
            quint32 n = 0;
            if (!readCount(n, 4))
                return false;
            QStringList list;
            for (quint32 i = 0; i < n; ++i) {
                QString s;
                if (!readString(s))
                    return false;
                list.append(s);
            }
            v = list;
            return true;
        }
        case QMetaType::QByteArrayList:
        case QMetaType::QVariant:
            // Never written here (this stream version numbers them from
            // 128), and QDataStream would trust the list's count or follow
            // a chain of variants as deep as the value goes.
            return false;
        case QMetaType::QVariantList: {
            quint32 n = 0;
            if (!readCount(n, 5))
                return false;
            QVariantList list;
            for (quint32 i = 0; i < n; ++i) {
                QVariant e;
                if (!readVariant(e, depth + 1))
                    return false;
                list.append(e);
            }
            v = list;
            return true;
        }
        case QMetaType::QVariantMap: {
            PresetMap map;
            if (!readMap(map, depth))
                return false;
            v = map;
            return true;
        }
        case QMetaType::QVariantHash: {
            quint32 n = 0;
            if (!readCount(n, 9))
                return false;
            QHash<QString, QVariant> hash;
            for (quint32 i = 0; i < n; ++i) {
                QString key;
                QVariant value;
                if (!readString(key) || !readVariant(value, depth + 1))
                    return false;
                hash.insert(key, value);
            }
            v = hash;
            return true;
        }
        default:
            // Core values hold no count that QDataStream would trust; images,
            // fonts and user types (64 and up) have no place in a preset.
            // From 129 up this stream version numbers the core types Qt 4
            // kept apart (long, short, float... regular expressions, JSON,
            // CBOR): plain values too, but for the two refused above.
            if (type >= FirstGuiType && !(type >= 129 && type <= 152 && type != 138 && type != 146))
                return false;
            if (!m_buffer.seek(start))
                return false;
            m_in >> v;
            return ok();
        }
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    QDataStream m_in;
};

} // namespace

PresetWidget::PresetWidget(QWidget *parent)
    : QPushButton(parent),
      mainMenu(new QMenu(this)),
      loadMenu(new QMenu(this)),
      deleteMenu(new QMenu(this))
{
    setText(tr("Presets"));
    connect(this, &QPushButton::clicked, this, &PresetWidget::button_clicked);

    loadMenu->setTitle(tr("Load Preset"));
    deleteMenu->setTitle(tr("Delete Preset"));
    connect(loadMenu, &QMenu::aboutToShow, this, &PresetWidget::updateMenus);
    connect(deleteMenu, &QMenu::aboutToShow, this, &PresetWidget::updateMenus);
    connect(loadMenu, &QMenu::triggered, this, &PresetWidget::presetMenu_triggered);
    connect(deleteMenu, &QMenu::triggered, this, &PresetWidget::presetMenu2_triggered);

    mainMenu->addMenu(loadMenu);
    QAction *save = mainMenu->addAction(tr("Save Preset"));
    connect(save, &QAction::triggered, this, qOverload<>(&PresetWidget::savePreset));
    mainMenu->addMenu(deleteMenu);
}

QString PresetWidget::encodePresets(const QMap<QString, PresetMap> &presets)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(PresetStreamVersion);
    out << presets;
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QMap<QString, PresetMap> PresetWidget::decodePresets(const QString &hex)
{
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(hexDigit(hex.at(2 * i)) * 16 + hexDigit(hex.at(2 * i + 1)));

    QMap<QString, PresetMap> presets;
    PresetReader reader(bytes);
    if (!reader.readPresets(presets))
        return QMap<QString, PresetMap>();
    return presets;
}

void PresetWidget::setIdent(QString ident)
{
    m_ident = ident;
}

QString PresetWidget::ident()
{
    return m_ident;
}

void PresetWidget::button_clicked()
{
    mainMenu->exec(mapToGlobal(QPoint(0, height())));
}

void PresetWidget::updateMenus()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, Stores::organization(),
                             Stores::presets());
    loadMenu->clear();
    deleteMenu->clear();
    presets.clear();
    names.clear();
    if (m_ident.isEmpty())
        return;
    const QString value = settings.value(m_ident).toString();
    if (value.isEmpty())
        return;
    presets = decodePresets(value);
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        const QString &name = it.key();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const int index = names.size();
        names.append(name);
        // A name is shown as typed, not as a shortcut marker.
        QString label = name;
        label.replace(QLatin1Char('&'), QLatin1String("&&"));
        loadMenu->addAction(label)->setData(index);
        deleteMenu->addAction(label)->setData(index);
    }
}

void PresetWidget::savePreset()
{
    updateMenus();
    bool ok = false;
    const QString name = Dialogs::getItem(this, tr("Save Preset"), tr("Preset name:"),
                                          QStringList(QString()) + names, 0, true, &ok);
    if (ok && !name.trimmed().isEmpty())
        savePreset(name);
}

void PresetWidget::savePreset(QString name)
{
    name = name.simplified();
    if (name.isEmpty())
        return;
    // The owner fills a copy: its handler may reach updateMenus(), which
    // replaces the cache that a reference would point into.
    PresetMap entry = presets.value(name);
    emit requestSave(this, entry);
    presets.insert(name, entry);
    storePresets();
}

void PresetWidget::loadPreset(QString name)
{
    updateMenus();
    const auto it = presets.constFind(name);
    if (it == presets.constEnd())
        return;
    PresetMap entry = *it;
    emit requestLoad(this, entry);
}

void PresetWidget::loadPreset(int p)
{
    if (p < 0 || p >= names.size())
        return;
    PresetMap entry = presets.value(names.at(p));
    emit requestLoad(this, entry);
}

void PresetWidget::deletePreset(int p)
{
    if (p < 0 || p >= names.size())
        return;
    const QString name = names.at(p);
    const Dialogs::StandardButton answer =
        Dialogs::question(this, tr("Confirmation"), tr("Are you sure to delete preset %1 ?").arg(name),
                          Dialogs::Yes | Dialogs::No);
    if (answer != Dialogs::Yes)
        return;
    presets.remove(name);
    storePresets();
}

void PresetWidget::presetMenu_triggered(QAction *a)
{
    if (a)
        loadPreset(a->data().toInt());
}

void PresetWidget::presetMenu2_triggered(QAction *a)
{
    if (a)
        deletePreset(a->data().toInt());
}

void PresetWidget::storePresets()
{
    if (m_ident.isEmpty())
        return;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Stores::organization(),
                       Stores::presets());
    settings.setValue(m_ident, encodePresets(presets));
}
