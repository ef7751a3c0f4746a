/*
 * A "Presets" button that keeps named states of its owner window in one hex value of the
 * "appPresets" store, under the key m_ident. Each submenu's aboutToShow runs updateMenus(), which
 * rereads that value, decodes it into the presets cache and rebuilds names and the menu actions.
 * Each action's data is an index into names. Saving and loading go through requestSave and
 * requestLoad, where the owner fills or applies a map. storePresets() then writes the whole cache
 * back. The indices stay valid only until the next updateMenus() call rebuilds names.
 */
#include "presetwidget.h"

#include "contentsettings.h"
#include "dialogs.h"
#include "variantstreamreader.h"

#include <QDataStream>
#include <QMenu>
#include <QSettings>

namespace {

// Older programs of the suite read and write this value with the default
// stream version of Qt 4.8; never let it follow Qt's newer default.
constexpr int PresetStreamVersion = QDataStream::Qt_4_8;
static_assert(PresetStreamVersion == 12, "presets are a Qt 4.8 data stream");

// A character that is not a hex digit counts as 0 instead of failing, so "1F" gives 31 and "1G"
// gives 16.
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

// The stored form: a count, then each preset's name and its map.
bool readPresets(const QByteArray &bytes, QMap<QString, PresetMap> &out)
{
    // Any failure in the count, a name or a map abandons the decode, so decodePresets() returns an
    // empty map and never a partial one. A name that appears twice keeps its later map.
    QDataStream in(bytes);
    in.setVersion(PresetStreamVersion);
    VariantStreamReader reader(in);
    quint32 n = 0;
    if (!reader.readCount(&n, 8))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        QString name;
        PresetMap map;
        in >> name;
        if (!reader.ok() || !reader.readVariantMap(&map))
            return false;
        out.insert(name, map);
    }
    return reader.ok();
}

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
    // Each byte becomes two upper-case digits, so the byte 0xAB is written as "AB".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QMap<QString, PresetMap> PresetWidget::decodePresets(const QString &hex)
{
    // Each pair of characters yields one byte, so an odd final character is ignored: five
    // characters give two bytes.
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(hexDigit(hex.at(2 * i)) * 16 + hexDigit(hex.at(2 * i + 1)));

    QMap<QString, PresetMap> presets;
    if (!readPresets(bytes, presets))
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
    // The menu opens at the button's bottom-left corner.
    mainMenu->exec(mapToGlobal(QPoint(0, height())));
}

void PresetWidget::updateMenus()
{
    // The caches are cleared before the ident check, so an empty ident or an empty stored value
    // leaves both submenus empty.
    const Stores::UserStore settings(Stores::presets());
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
        // A hidden name gets no index in names and no action, but it stays in presets, so storing
        // keeps it.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // The action's data is the position in names, not in presets, because hidden names are
        // skipped.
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
    // Refreshing first makes the dialog offer the current names and merges the save into the
    // latest stored map rather than an older cache.
    updateMenus();
    bool ok = false;
    // The blank first item is the editable default; picking an existing name overwrites that
    // preset.
    const QString name = Dialogs::getItem(this, tr("Save Preset"), tr("Preset name:"),
                                          QStringList(QString()) + names, 0, true, &ok);
    if (ok && !name.trimmed().isEmpty())
        savePreset(name);
}

void PresetWidget::savePreset(QString name)
{
    // simplified() also collapses inner runs of spaces: "  my   preset " becomes "my preset".
    name = name.simplified();
    if (name.isEmpty())
        return;
    // The owner fills a copy: its handler may reach updateMenus(), which
    // replaces the cache that a reference would point into.
    PresetMap entry = presets.value(name);
    emit requestSave(this, entry);
    // An existing name is replaced; the owner started from that preset's old map, so keys it
    // leaves alone keep their old values.
    presets.insert(name, entry);
    storePresets();
}

void PresetWidget::loadPreset(QString name)
{
    // The lookup goes through presets, so a hidden "." name loads here even though no menu offers
    // it.
    updateMenus();
    const auto it = presets.constFind(name);
    if (it == presets.constEnd())
        return;
    PresetMap entry = *it;
    emit requestLoad(this, entry);
}

void PresetWidget::loadPreset(int p)
{
    // There is no refresh here, so the index matches the names behind the menu that was just
    // shown.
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
    // Only this entry leaves the cache; the whole map is then written back.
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
    // Without an ident nothing is written.
    if (m_ident.isEmpty())
        return;
    Stores::UserStore settings(Stores::presets());
    // The value reaches the file when settings goes out of scope.
    settings.setValue(m_ident, encodePresets(presets));
}
