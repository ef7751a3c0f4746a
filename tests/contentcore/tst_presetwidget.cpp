/*
 * Tests PresetWidget, a button whose menu offers Load, Save and Delete for named presets kept as
 * one hex string in a settings store. Owner is connected by name as a form would be. It records
 * every map the widget hands to requestSave and requestLoad, and merges its toSave map into each
 * save. The tests drive the widget through savePreset, loadPreset and the submenus' aboutToShow
 * and triggered signals, and answer its dialogs through ScriptedDialogs. They read the store back
 * with their own decoder in storedPresets, and init empties the stores before each test, so every
 * test starts without presets.
 */
#include "contentsettings.h"
#include "presetwidget.h"
#include "scripteddialogs.h"
#include "isolatedenvironment.h"

#include <QMenu>
#include <QtTest>

// One environment serves the whole run; init calls its clearStores before every test function and
// data row.
static IsolatedEnvironment env;

namespace {

// An owner as a form sets one up: the widget is named "presets" and its
// signals reach the owner's slots by name.
class Owner : public QWidget
{
    Q_OBJECT
public:
    Owner()
    {
        presets = new PresetWidget(this);
        // connectSlotsByName matches slots named on_<objectName>_<signal>, so this name must be
        // set before that call, or neither handler is connected.
        presets->setObjectName(QStringLiteral("presets"));
        presets->setIdent(QStringLiteral("scantoolPresets"));
        // Without this connection no save takes any owner data, and savesSeen and loads stay
        // empty.
        QMetaObject::connectSlotsByName(this);
    }

    PresetWidget *presets;
    PresetMap toSave;              // what the save handler writes
    QList<PresetMap> savesSeen;    // what the widget handed to it
    // Each map the widget passed to requestLoad, in call order.
    QList<PresetMap> loads;

public slots:
    // Records the map as it arrives, which already holds the stored preset when the name exists,
    // then inserts toSave over it: arriving {a:1, b:2} with toSave {b:3, c:4} leaves {a:1, b:3,
    // c:4}.
    void on_presets_requestSave(PresetWidget *w, PresetMap &data)
    {
        // On a mismatch QCOMPARE logs the failure and returns from the slot, so data is left as it
        // arrived.
        QCOMPARE(w, presets);
        savesSeen.append(data);
        for (auto it = toSave.cbegin(); it != toSave.cend(); ++it)
            data.insert(it.key(), it.value());
    }
    void on_presets_requestLoad(PresetWidget *w, PresetMap &data)
    {
        QCOMPARE(w, presets);
        loads.append(data);
    }
};

// Returns the first child menu whose title matches exactly, or null; findChildren searches
// recursively, so submenus are found too.
QMenu *menu(PresetWidget *w, const QString &title)
{
    for (QMenu *m : w->findChildren<QMenu *>()) {
        if (m->title() == title)
            return m;
    }
    return nullptr;
}

// The names a submenu offers once it is about to show, as the user sees them.
QStringList offered(PresetWidget *w, const QString &title)
{
    QMenu *m = menu(w, title);
    // A missing submenu yields a one-item list that no expected list equals, so the comparison
    // fails instead of dereferencing null.
    if (!m)
        return {QStringLiteral("<no menu>")};
    // The names are read after aboutToShow, the point at which the tests expect the widget to have
    // filled the submenu.
    emit m->aboutToShow();
    QStringList names;
    for (QAction *a : m->actions())
        names.append(a->text());
    return names;
}

QString storedValue()
{
    // Opens the ini store, scope and names the tests expect the widget to write presets to, so a
    // test sees exactly the stored string.
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::presets());
    return s.value(Keys::scantoolPresets()).toString();
}

void store(const QVariant &value)
{
    // Writes the value with no encoding, so tests can plant both encodePresets output and values
    // that are not hex at all.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::presets());
    s.setValue(Keys::scantoolPresets(), value);
}

QMap<QString, PresetMap> storedPresets()
{
    // Read back as a Qt 4.8 program does, not through the widget's own reader.
    const QByteArray bytes = QByteArray::fromHex(storedValue().toLatin1());
    // fromHex skips characters that are not hex digits, so upper-case output decodes here
    // unchanged.
    QDataStream in(bytes);
    // Stream version 12 fixes the layout of strings, variants and the map, so any change in how
    // the widget encodes presets shows up here as a decoding difference.
    in.setVersion(12);
    QMap<QString, PresetMap> presets;
    in >> presets;
    return presets;
}

PresetMap folders(const QStringList &dirs)
{
    // The smallest preset the tests use: the bankdirs key holding the given folder list; an empty
    // list still makes one key.
    PresetMap m;
    m.insert(QStringLiteral("bankdirs"), dirs);
    return m;
}

} // namespace

class tst_PresetWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void construction();
    void clickShowsMenuBelowButton();
    void saveThenLoad();
    void nameWhitespaceIsFolded_data();
    void nameWhitespaceIsFolded();
    void saveOverExistingName();
    void saveDialog_data();
    void saveDialog();
    void namesWithFullStopAreKeptButNotOffered();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void menusAreSorted();
    void loadByUnknownNameDoesNothing();
    void corruptValuesGiveNoPresets_data();
    void corruptValuesGiveNoPresets();
    void forgivingHexDigits();
};

// QtTest calls init before each test function and before each row of a data-driven one, so presets
// never carry over between rows.
void tst_PresetWidget::init()
{
    env.clearStores();
}

void tst_PresetWidget::construction()
{
    Owner owner;
    QCOMPARE(owner.presets->text(), QStringLiteral("Presets"));
    QCOMPARE(owner.presets->property("ident").toString(), QStringLiteral("scantoolPresets"));
    // setProperty returns true only for a property declared to the meta-object, so this checks
    // that ident is a real property and not a dynamic one made on the fly.
    QVERIFY(owner.presets->setProperty("ident", QStringLiteral("other")));
    QCOMPARE(owner.presets->ident(), QStringLiteral("other"));

    QMenu *load = menu(owner.presets, "Load Preset");
    QMenu *del = menu(owner.presets, "Delete Preset");
    QVERIFY(load && del);
    // The main menu is the one child menu that is neither submenu; the two submenus are children
    // as well, hence the exclusion.
    QMenu *main = nullptr;
    for (QMenu *m : owner.presets->findChildren<QMenu *>()) {
        if (m != load && m != del)
            main = m;
    }
    QVERIFY(main);
    const QList<QAction *> items = main->actions();
    // Exactly three entries in this order: the Load submenu, a plain Save action, then the Delete
    // submenu.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->menu(), load);
    QCOMPARE(items[1]->text(), QStringLiteral("Save Preset"));
    QCOMPARE(items[2]->menu(), del);
}

void tst_PresetWidget::clickShowsMenuBelowButton()
{
    Owner owner;
    owner.resize(300, 200);
    owner.presets->setGeometry(40, 30, 120, 28);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // Starts at a position that cannot match, so a popup that never appears fails the last
    // comparison.
    QPoint shownAt(-1, -1);
    QStringList items;
    // The check runs from a timer because the click does not return until the menu closes; closing
    // the popup here is what lets mouseClick return. If no popup is active, items stays empty and
    // the next comparison fails.
    QTimer::singleShot(50, [&] {
        if (QMenu *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shownAt = popup->pos();
            for (QAction *a : popup->actions())
                items.append(a->text());
            popup->close();
        }
    });
    QTest::mouseClick(owner.presets, Qt::LeftButton);
    QCOMPARE(items, (QStringList{"Load Preset", "Save Preset", "Delete Preset"}));
    // The menu opens at the button's bottom-left corner: for this 28-pixel-high button, the local
    // point (0, 28) mapped to screen coordinates.
    QCOMPARE(shownAt, owner.presets->mapToGlobal(QPoint(0, owner.presets->height())));
}

void tst_PresetWidget::saveThenLoad()
{
    Owner owner;
    // A fresh store offers nothing in either submenu and holds no value at all.
    QCOMPARE(offered(owner.presets, "Load Preset"), QStringList());
    QCOMPARE(offered(owner.presets, "Delete Preset"), QStringList());
    QVERIFY(storedValue().isEmpty());

    QHash<QString, QVariant> sizes;
    sizes.insert(QStringLiteral("C:/a"), 512);
    // A non-ASCII path and a nested hash check that strings and variant containers survive the
    // encoding.
    owner.toSave = folders({"C:/a", QString::fromUtf8("D:/M\u00fcller")});
    owner.toSave.insert(QStringLiteral("preloadSizes"), sizes);
    // Passing a name skips the dialog; the owner's requestSave handler supplies the map.
    owner.presets->savePreset(QStringLiteral("Studio"));

    const QString value = storedValue();
    QVERIFY(!value.isEmpty());
    // An upper-case copy equals the original, so every hex letter was written in upper case.
    QCOMPARE(value, value.toUpper());
    QCOMPARE(storedPresets(), (QMap<QString, PresetMap>{{"Studio", owner.toSave}}));

    QCOMPARE(offered(owner.presets, "Load Preset"), QStringList{"Studio"});
    QMenu *load = menu(owner.presets, "Load Preset");
    // Emitting triggered with the only action acts as the user picking that name, without showing
    // the menu.
    emit load->triggered(load->actions().constFirst());
    QCOMPARE(owner.loads, QList<PresetMap>{owner.toSave});
}

void tst_PresetWidget::nameWhitespaceIsFolded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Leading and trailing whitespace is dropped and each inner run becomes one space, whatever
    // mix of spaces, tabs and newlines it holds: "\tA\t\tB\n" gives "A B".
    QTest::newRow("outer and inner spaces") << "   my    big  preset  " << "my big preset";
    QTest::newRow("tabs and newlines") << "\tA\t\tB\n" << "A B";
    QTest::newRow("already clean") << "Live" << "Live";
}

void tst_PresetWidget::nameWhitespaceIsFolded()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Owner owner;
    owner.presets->savePreset(typed);
    // Exactly one key is stored, the folded name, and never the raw typed text.
    QCOMPARE(storedPresets().keys(), QStringList{stored});
}

void tst_PresetWidget::saveOverExistingName()
{
    Owner owner;
    // Both presets below are saved with this same map.
    owner.toSave = {{"a", 1}, {"b", 2}};
    owner.presets->savePreset("Mix");
    owner.presets->savePreset("Other");

    Owner second; // a new window: its cache comes from the store
    // Opening the Load menu makes second read what owner wrote, so "Mix" is found as an existing
    // preset.
    emit menu(second.presets, "Load Preset")->aboutToShow();
    second.toSave = {{"b", 3}, {"c", 4}};
    // "  Mix " folds to "Mix", an existing name, so this save merges into that preset instead of
    // adding a third.
    second.presets->savePreset("  Mix ");
    // requestSave received the stored Mix map, not an empty one; the handler then put b=3 and c=4
    // over it.
    QCOMPARE(second.savesSeen, (QList<PresetMap>{{{"a", 1}, {"b", 2}}}));
    const QMap<QString, PresetMap> expected{{"Mix", {{"a", 1}, {"b", 3}, {"c", 4}}},
                                            {"Other", {{"a", 1}, {"b", 2}}}};
    // Other keeps its own map; only Mix changed.
    QCOMPARE(storedPresets(), expected);
}

void tst_PresetWidget::saveDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("stored");
    // A new name is folded and stored beside Old; entering Old again rewrites it; an answer of
    // spaces folds to nothing and stores nothing; a cancelled dialog stores nothing even with a
    // name typed.
    QTest::newRow("new name") << " New  one" << true << QStringList{"New one", "Old"};
    QTest::newRow("existing name") << "Old" << true << QStringList{"Old"};
    QTest::newRow("blank") << "   " << true << QStringList{"Old"};
    QTest::newRow("cancelled") << "New" << false << QStringList{"Old"};
}

void tst_PresetWidget::saveDialog()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(QStringList, stored);
    // Seeds a visible preset and one whose name starts with a full stop, which the dialog must not
    // list.
    store(PresetWidget::encodePresets({{"Old", folders({"C:/x"})}, {".quiet", folders({})}}));

    Owner owner;
    ScriptedDialogs dialogs;
    dialogs.answerText(answer, accepted);
    // Calling the slot with no name makes the widget ask for one through the dialog.
    QVERIFY(QMetaObject::invokeMethod(owner.presets, "savePreset"));

    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &c = dialogs.calls().constFirst();
    QCOMPARE(c.kind, Dialogs::Kind::GetItem);
    QCOMPARE(c.title, QStringLiteral("Save Preset"));
    QCOMPARE(c.text, QStringLiteral("Preset name:"));
    // The list starts with an empty entry, selected by default, then the visible names only;
    // ".quiet" is absent.
    QCOMPARE(c.items, (QStringList{"", "Old"}));
    QCOMPARE(c.current, 0);
    QVERIFY(c.editable);
    // ".quiet" sorts before every other key because '.' (46) comes before 'N' (78) and 'O' (79),
    // and map keys come back sorted.
    stored.prepend(".quiet");
    QCOMPARE(storedPresets().keys(), stored);
}

void tst_PresetWidget::namesWithFullStopAreKeptButNotOffered()
{
    const PresetMap hidden = folders({"C:/hidden"});
    // Names beginning with a full stop are kept in the store but hidden from both submenus.
    store(PresetWidget::encodePresets({{".factory", hidden}, {"Visible", folders({"C:/v"})}}));

    Owner owner;
    QCOMPARE(offered(owner.presets, "Load Preset"), QStringList{"Visible"});
    QCOMPARE(offered(owner.presets, "Delete Preset"), QStringList{"Visible"});

    // A hidden name can still be loaded when asked for directly.
    owner.presets->loadPreset(QStringLiteral(".factory"));
    QCOMPARE(owner.loads, QList<PresetMap>{hidden});

    // Saves another preset so the store is rewritten while the hidden one is in it.
    owner.presets->savePreset(QStringLiteral("New"));
    ScriptedDialogs dialogs;
    // Pre-answers the delete confirmation with Yes.
    dialogs.answerButton(Dialogs::Yes);
    QMenu *del = menu(owner.presets, "Delete Preset");
    emit del->aboutToShow();
    // Index 1 because "New" sorts before "Visible" in the Delete submenu.
    emit del->triggered(del->actions().at(1)); // "Visible"
    QCOMPARE(storedPresets().keys(), (QStringList{".factory", "New"}));
    // The hidden preset survived the save and the delete with its map unchanged.
    QCOMPARE(storedPresets().value(".factory"), hidden);
}

void tst_PresetWidget::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // Yes removes B and leaves A; No leaves both. The answer travels as int because the column
    // holds the enum's value.
    QTest::newRow("yes") << int(Dialogs::Yes) << QStringList{"A"};
    QTest::newRow("no") << int(Dialogs::No) << QStringList{"A", "B"};
}

void tst_PresetWidget::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    store(PresetWidget::encodePresets({{"A", folders({"C:/a"})}, {"B", folders({"C:/b"})}}));
    const QString before = storedValue();

    Owner owner;
    ScriptedDialogs dialogs;
    dialogs.answerButton(Dialogs::StandardButton(answer));
    QMenu *del = menu(owner.presets, "Delete Preset");
    emit del->aboutToShow();
    // Index 1 is B, after A in sorted order.
    emit del->triggered(del->actions().at(1));

    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &c = dialogs.calls().constFirst();
    QCOMPARE(c.kind, Dialogs::Kind::Question);
    QCOMPARE(c.title, QStringLiteral("Confirmation"));
    // The text, including the space before the question mark, is compared exactly.
    QCOMPARE(c.text, QStringLiteral("Are you sure to delete preset B ?"));
    QCOMPARE(c.buttons, Dialogs::StandardButtons(Dialogs::Yes | Dialogs::No));
    QCOMPARE(storedPresets().keys(), left);
    // After No the stored string is identical, so a refused delete does not even rewrite the
    // store.
    if (answer == Dialogs::No)
        QCOMPARE(storedValue(), before);
}

void tst_PresetWidget::menusAreSorted()
{
    Owner owner;
    // Saved out of order, with mixed case and an ampersand in one name.
    for (const char *name : {"b", "A", "a & b", "B", "a"})
        owner.presets->savePreset(QString::fromLatin1(name));
    // Sorting compares character codes: upper case comes first ('A' is 65, 'a' is 97), "a"
    // precedes "a & b" as its prefix, and the ampersand shows doubled so the menu shows it as a
    // literal character rather than a shortcut marker.
    const QStringList expected{"A", "B", "a", "a && b", "b"};
    QCOMPARE(offered(owner.presets, "Load Preset"), expected);
    QCOMPARE(offered(owner.presets, "Delete Preset"), expected);

    // Each action carries its index into the offered names.
    QMenu *load = menu(owner.presets, "Load Preset");
    owner.loads.clear();
    owner.toSave.clear();
    // Action 3 is "a && b"; triggering it gives exactly one load.
    emit load->triggered(load->actions().at(3));
    QCOMPARE(owner.loads.size(), 1);
    // A triggered signal with no action is ignored and loads nothing.
    emit load->triggered(nullptr);
    QCOMPARE(owner.loads.size(), 1);
}

void tst_PresetWidget::loadByUnknownNameDoesNothing()
{
    store(PresetWidget::encodePresets({{"Live", folders({"C:/a"})}}));
    Owner owner;
    // Loading matches names exactly: a case difference or a leading space finds nothing, unlike
    // saving, which folds whitespace.
    owner.presets->loadPreset(QStringLiteral("live"));
    owner.presets->loadPreset(QStringLiteral(" Live"));
    QVERIFY(owner.loads.isEmpty());
    owner.presets->loadPreset(QStringLiteral("Live"));
    QCOMPARE(owner.loads.size(), 1);
}

void tst_PresetWidget::corruptValuesGiveNoPresets_data()
{
    QTest::addColumn<QVariant>("value");
    const QString valid = PresetWidget::encodePresets({{"A", folders({"C:/a", "C:/b"})}});
    // Writes raw stream content at the stream version storedPresets reads, then stores its hex as
    // a string, so each row reaches the widget through the normal decoder.
    auto hexOf = [](std::function<void(QDataStream &)> write) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        write(out);
        return QVariant(QString::fromLatin1(bytes.toHex()));
    };
    QTest::newRow("not hex") << QVariant("this is not a preset value");
    QTest::newRow("one digit") << QVariant("0");
    // Drops the last 6 hex digits, that is the final 3 bytes, so the stream ends in the middle of
    // the data.
    QTest::newRow("truncated") << QVariant(valid.left(valid.size() - 6));
    // A stored list instead of a string.
    QTest::newRow("not a string") << QVariant(QVariantList{1, 2});
    // Claims 4294967295 presets and supplies none.
    QTest::newRow("forged outer count") << hexOf([](QDataStream &out) { out << quint32(0xFFFFFFFF); });
    QTest::newRow("forged outer count, one entry") << hexOf([](QDataStream &out) {
        // Claims 2147483647 presets and supplies one.
        out << quint32(0x7FFFFFFF) << QString("A") << PresetMap();
    });
    QTest::newRow("forged preset count") << hexOf([](QDataStream &out) {
        // One preset whose own entry count claims 1073741824 entries, with nothing after it.
        out << quint32(1) << QString("A") << quint32(0x40000000);
    });
    QTest::newRow("forged list count") << hexOf([](QDataStream &out) {
        // A bankdirs variant giving its type, a null flag byte and a list count of 2147483647,
        // followed by a single string.
        out << quint32(1) << QString("A") << quint32(1) << QString("bankdirs")
            << quint32(QMetaType::QStringList) << qint8(0) << quint32(0x7FFFFFFF) << QString("C:/a");
    });
    QTest::newRow("forged hash count") << hexOf([](QDataStream &out) {
        // A hash variant claiming 268435456 entries, with none present.
        out << quint32(1) << QString("A") << quint32(1) << QString("preloadSizes")
            << quint32(QMetaType::QVariantHash) << qint8(0) << quint32(0x10000000);
    });
    QTest::newRow("forged string length") << hexOf([](QDataStream &out) {
        // A key whose length field claims 2147483632 bytes of text, with only 4 bytes after it.
        out << quint32(1) << quint32(0x7FFFFFF0) << quint32(0);
    });
    QTest::newRow("deep nesting") << hexOf([](QDataStream &out) {
        out << quint32(1) << QString("A") << quint32(1) << QString("k");
        // 100000 lists, each holding one more list, ending in one int.
        for (int i = 0; i < 100000; ++i)
            out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        out << quint32(QMetaType::Int) << qint8(0) << qint32(1);
    });
    QTest::newRow("image") << hexOf([](QDataStream &out) {
        // A value of image type followed by two zero fields.
        out << quint32(1) << QString("A") << quint32(1) << QString("k") << quint32(QMetaType::QImage)
            << qint8(0) << quint32(0) << quint32(0);
    });
    QTest::newRow("unknown type") << hexOf([](QDataStream &out) {
        // A type id followed by the name NoSuchType.
        out << quint32(1) << QString("A") << quint32(1) << QString("k") << quint32(127) << qint8(0)
            << QByteArray("NoSuchType");
    });
}

void tst_PresetWidget::corruptValuesGiveNoPresets()
{
    QFETCH(QVariant, value);
    store(value);
    Owner owner;
    // Every row leaves no names offered and no load, even for the name "A" that most forged rows
    // write.
    QCOMPARE(offered(owner.presets, "Load Preset"), QStringList());
    owner.presets->loadPreset(QStringLiteral("A"));
    QVERIFY(owner.loads.isEmpty());
}

void tst_PresetWidget::forgivingHexDigits()
{
    const QMap<QString, PresetMap> presets{{"A", folders({"C:/a"})}};
    const QString upper = PresetWidget::encodePresets(presets);
    // Lower-case hex decodes to the same presets.
    QCOMPARE(PresetWidget::decodePresets(upper.toLower()), presets);
    // Any other character counts as 0, and an unpaired last digit is ignored.
    QString odd = upper;
    // Every '0' digit becomes 'x', which the decoder reads as 0, so the bytes are unchanged.
    odd.replace(QLatin1Char('0'), QLatin1Char('x'));
    // The appended 'F' makes the digit count odd, and the lone last digit is dropped.
    QCOMPARE(PresetWidget::decodePresets(odd + QLatin1Char('F')), presets);
}

// QTEST_MAIN builds a QApplication here, which the widgets and menus need.
QTEST_MAIN(tst_PresetWidget)
#include "tst_presetwidget.moc"
