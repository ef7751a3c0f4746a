/*
 * Tests DirSelectDialog: the form's widgets, label buddies and tab order, how the Select All box
 * and the list's check states follow each other, the destination folder check that runs on accept,
 * and the Browse button. Each test creates a ScriptedDialogs before the dialog; its calls() then
 * lists every message or folder request the dialog made, with kind, title, text and parent. The
 * tests judge the dialog by its result(), its visibility, the folder field's text, the files left
 * on disk and those recorded calls.
 */
#include "dirselectdialog.h"
#include "isolatedenvironment.h"
#include "scripteddialogs.h"

#include <QCheckBox>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// A static object, so it is built before main runs and before the QApplication that QTEST_MAIN
// creates there.
static IsolatedEnvironment env;

class tst_DirSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void selectAll();
    void folderCheck_data();
    void folderCheck();
    void folderCheckRelativeBecomesAbsolute();
    void browse_data();
    void browse();

private:
    // Adds each name as a checked item, one at a time, so the dialog sees every addition;
    // selectAll relies on Select All being checked once all three are in.
    static void fill(DirSelectDialog &d, const QStringList &names)
    {
        for (const QString &name : names) {
            auto *item = new QListWidgetItem(name, d.dirList());
            item->setCheckState(Qt::Checked);
        }
    }
};

// Pins the form's fixed size, object names, texts, buddies and button box so a change to the form
// shows up here.
void tst_DirSelectDialog::form()
{
    DirSelectDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Stowmaster"));
    QCOMPARE(d.size(), QSize(418, 427));

    auto *label = d.findChild<QLabel *>(QStringLiteral("label"));
    auto *label2 = d.findChild<QLabel *>(QStringLiteral("label_2"));
    auto *list = d.findChild<QListWidget *>(QStringLiteral("dirList"));
    auto *all = d.findChild<QCheckBox *>(QStringLiteral("checkSelectAll"));
    auto *folder = d.findChild<QLineEdit *>(QStringLiteral("leFolder"));
    auto *browse = d.findChild<QPushButton *>(QStringLiteral("btnBrowse"));
    auto *box = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(label && label2 && list && all && folder && browse && box);
    QVERIFY(d.findChild<QVBoxLayout *>(QStringLiteral("verticalLayout")));
    QVERIFY(d.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout")));

    QCOMPARE(label->text(), QStringLiteral("Select &components to install:"));
    QCOMPARE(label->buddy(), list);
    QCOMPARE(label2->text(), QStringLiteral("&Destination folder:"));
    QCOMPARE(label2->buddy(), folder);
    QCOMPARE(all->text(), QStringLiteral("Select All"));
    QCOMPARE(browse->text(), QStringLiteral("&Browse..."));
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("&Install"));

    // Tab order: list, folder field, Browse, then the buttons of the box.
    QList<QWidget *> order;
    // Walks the focus chain once round, starting and ending at the list, and records each stop the
    // first time a tab-focusable widget is that stop or lies inside it.
    QWidget *w = list;
    do {
        for (QWidget *stop : QList<QWidget *>{ list, folder, browse, box }) {
            // isAncestorOf lets the box's own buttons count as the box, since the box itself takes
            // no focus.
            if ((w == stop || stop->isAncestorOf(w)) && !order.contains(stop) && w->focusPolicy() & Qt::TabFocus)
                order.append(stop);
        }
        w = w->nextInFocusChain();
    } while (w != list);
    QCOMPARE(order, (QList<QWidget *>{ list, folder, browse, box }));

    // Cancel rejects without any check.
    ScriptedDialogs dialogs;
    d.show();
    // Cancel must reject without running the folder check, so no warning may be recorded.
    box->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(dialogs.calls().isEmpty());
}

void tst_DirSelectDialog::selectAll()
{
    DirSelectDialog d;
    auto *all = d.findChild<QCheckBox *>(QStringLiteral("checkSelectAll"));
    fill(d, { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") });
    QVERIFY2(all->isChecked(), "adding checked items checks Select All");

    // Clicking the box while it is checked unchecks all three items.
    all->click();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(d.dirList()->item(i)->checkState(), Qt::Unchecked);
    QVERIFY(!all->isChecked());

    d.dirList()->item(0)->setCheckState(Qt::Checked);
    d.dirList()->item(2)->setCheckState(Qt::Checked);
    // Items 0 and 2 checked, item 1 not: two of three, so the box stays clear until item 1 is
    // checked as well.
    QVERIFY(!all->isChecked());
    d.dirList()->item(1)->setCheckState(Qt::Checked);
    QVERIFY2(all->isChecked(), "checking the last unchecked item checks Select All");

    // Unchecking one item clears the box but leaves the other items alone.
    d.dirList()->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!all->isChecked());
    QCOMPARE(d.dirList()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(d.dirList()->item(2)->checkState(), Qt::Checked);

    all->click();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(d.dirList()->item(i)->checkState(), Qt::Checked);
}

// Each row puts a target below a fresh temporary folder that holds the folder "existing" and the
// empty file "file.txt", accepts the dialog and checks the outcome.
void tst_DirSelectDialog::folderCheck_data()
{
    QTest::addColumn<QString>("relative");   // below a fresh temporary folder; "<empty>" for blank
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("warning");
    // Whether the target exists after the check; it is true only where the target was there
    // before, as the check leaves nothing behind.
    QTest::addColumn<bool>("existsAfter");

    const QString notWritable = QStringLiteral("The specified destination folder is not writable.");
    QTest::newRow("blank") << QStringLiteral("<empty>") << false
                           << QStringLiteral("Please specify a destination folder before continuing.")
                           << false;
    QTest::newRow("existing folder") << QStringLiteral("existing") << true << QString() << true;
    QTest::newRow("new folder, parent exists") << QStringLiteral("existing/new") << true
                                               << QString() << false;
    // The destination page makes every missing level, so the dialog lets them pass.
    QTest::newRow("new folder, parent missing") << QStringLiteral("missing/new") << true
                                                << QString() << false;
    QTest::newRow("three missing levels") << QStringLiteral("missing/deeper/new") << true
                                          << QString() << false;
    // The file itself stays, so existsAfter is true, but a file cannot be the destination.
    QTest::newRow("a file, not a folder") << QStringLiteral("file.txt") << false << notWritable
                                          << true;
    QTest::newRow("new folder below a file") << QStringLiteral("file.txt/new") << false
                                             << notWritable << false;
}

// Runs one row of folderCheck_data through accept().
void tst_DirSelectDialog::folderCheck()
{
    QFETCH(QString, relative);
    QFETCH(bool, passes);
    QFETCH(QString, warning);
    QFETCH(bool, existsAfter);

    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("existing")));
    QFile f(tmp.filePath(QStringLiteral("file.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    const QString target = relative == QLatin1String("<empty>") ? QStringLiteral("   ")
                                                                 : tmp.filePath(relative);
    ScriptedDialogs dialogs;
    DirSelectDialog d;
    d.folderEdit()->setText(target);
    d.show();
    // accept() runs the check: a passing folder closes the dialog as Accepted; a failing one keeps
    // it open and its result stays Rejected.
    d.accept();

    QCOMPARE(d.result(), int(passes ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(d.isVisible(), !passes);
    if (warning.isEmpty()) {
        QVERIFY(dialogs.calls().isEmpty());
    } else {
        QCOMPARE(dialogs.calls().size(), 1);
        // A failed check shows a single warning titled "Validation", parented to the dialog.
        QCOMPARE(dialogs.calls().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs.calls().at(0).title, QStringLiteral("Validation"));
        QCOMPARE(dialogs.calls().at(0).text, warning);
        QCOMPARE(dialogs.calls().at(0).parent, &d);
    }
    if (relative != QLatin1String("<empty>")) {
        QCOMPARE(QFileInfo::exists(target), existsAfter);
        // After the check the field holds the path in native separators, even when it failed.
        QCOMPARE(d.folderEdit()->text(), QDir::toNativeSeparators(target));
    }
    // Whatever levels or probe file the check made are gone again, for passing and failing rows
    // alike.
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("existing/new"))));
    QVERIFY2(!QFileInfo::exists(tmp.filePath(QStringLiteral("missing"))), "tried-out levels are removed again");
    QVERIFY2(!QFileInfo::exists(tmp.filePath(QStringLiteral("existing/checkwrite.tmp"))),
             "the probe file is removed again");
}

// A relative name is trimmed and resolved against the current folder.
void tst_DirSelectDialog::folderCheckRelativeBecomesAbsolute()
{
    QTemporaryDir tmp;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    ScriptedDialogs dialogs;
    DirSelectDialog d;
    d.folderEdit()->setText(QStringLiteral("  Library  "));
    const bool ok = d.checkFolder();
    // The current folder is restored before the first QVERIFY, since a failing QVERIFY returns at
    // once and would leave it changed for later tests.
    QDir::setCurrent(old);
    QVERIFY(ok);
    QCOMPARE(d.folderEdit()->text(),
             QDir::toNativeSeparators(QDir(tmp.path()).absoluteFilePath(QStringLiteral("Library"))));
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("Library"))));
}

// An empty answer scripts nothing, so the folder request returns no folder, as when the user
// cancels.
void tst_DirSelectDialog::browse_data()
{
    QTest::addColumn<QString>("answer");     // relative to the temporary folder; empty = cancel
    QTest::addColumn<int>("warnings");
    QTest::newRow("cancelled") << QString() << 0;
    QTest::newRow("writable folder") << QStringLiteral("chosen") << 0;
    // A folder below a file cannot hold a probe file, so one warning follows the folder request.
    QTest::newRow("folder that cannot hold a file") << QStringLiteral("file.txt/chosen") << 1;
}

void tst_DirSelectDialog::browse()
{
    QFETCH(QString, answer);
    QFETCH(int, warnings);

    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("chosen")));
    QFile file(tmp.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedDialogs dialogs;
    if (!answer.isEmpty())
        dialogs.answerText(tmp.filePath(answer));
    DirSelectDialog d;
    // This text becomes the start folder of the folder request, checked as call.value.
    d.folderEdit()->setText(QStringLiteral("/start/here"));
    d.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->click();

    QVERIFY(!dialogs.calls().isEmpty());
    const Dialogs::Call &call = dialogs.calls().at(0);
    QCOMPARE(call.kind, Dialogs::Kind::GetExistingDirectory);
    QCOMPARE(call.title, QStringLiteral("Select a destination folder..."));
    QCOMPARE(call.value, QStringLiteral("/start/here"));
    QCOMPARE(call.parent, &d);
    // One folder request, then one warning for the row that expects it.
    QCOMPARE(dialogs.calls().size(), 1 + warnings);
    // Cancelling keeps the old text; any chosen folder, even one that draws a warning, is written
    // back in native separators.
    QCOMPARE(d.folderEdit()->text(), answer.isEmpty() ? QStringLiteral("/start/here")
                                                      : QDir::toNativeSeparators(tmp.filePath(answer)));
}

QTEST_MAIN(tst_DirSelectDialog)
#include "tst_dirselectdialog.moc"
