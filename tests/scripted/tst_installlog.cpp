// The command line's parsing and the install log, in-process: the Windows
// spellings, what is refused, the log of a wizard install and of its messages.
#include "dialogs.h"
#include "installerwizard.h"
#include "installlog.h"
#include "isolatedenvironment.h"
#include "licensepage.h"
#include "destinationpage.h"
#include "packagebuilder.h"
#include "progresspage.h"
#include "scripteddialogs.h"
#include "stowmastercommandline.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// Constructed at file scope, so it exists before the application object and every test slot and is
// destroyed after them.
static IsolatedEnvironment isolated;

class tst_InstallLog : public QObject
{
    Q_OBJECT

private slots:
    void normalized_data();
    void normalized();
    void parse_data();
    void parse();
    void plainText_data();
    void plainText();
    void messageBoxesAreLogged();
    void wizardInstallIsLogged();
};

void tst_InstallLog::normalized_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // p is the program name at index 0 of every row but the last, which puts a switch-like word
    // there instead.
    const QString p = QStringLiteral("stowmaster");
    QTest::newRow("none") << QStringList{ p } << QStringList{ p };
    QTest::newRow("/SILENT any case") << QStringList{ p, QStringLiteral("/silent") } << QStringList{ p, QStringLiteral("--silent") };
    // The switch name is matched regardless of case, while the value after = keeps its case and
    // spaces and becomes a separate argument after --dir.
    QTest::newRow("/DIR= keeps the value's case and spaces")
        << QStringList{ p, QStringLiteral("/Dir=C:\\Sample Libs\\Piano") }
        << QStringList{ p, QStringLiteral("--dir"), QStringLiteral("C:\\Sample Libs\\Piano") };
    // Only the first = splits the switch from its value: /LOG=a=b.log gives the value a=b.log.
    QTest::newRow("/LOG= with an equals sign in the value")
        << QStringList{ p, QStringLiteral("/LOG=a=b.log") } << QStringList{ p, QStringLiteral("--log"), QStringLiteral("a=b.log") };
    QTest::newRow("/?") << QStringList{ p, QStringLiteral("/?") } << QStringList{ p, QStringLiteral("--help") };
    // A Unix path is an argument, not a Windows switch.
    QTest::newRow("a Unix path stays") << QStringList{ p, QStringLiteral("--dir"), QStringLiteral("/silent/lib") }
                                       << QStringList{ p, QStringLiteral("--dir"), QStringLiteral("/silent/lib") };
    // Index 0 is the program name and is not rewritten, even when it reads like a switch.
    QTest::newRow("program name untouched") << QStringList{ QStringLiteral("/SILENT") } << QStringList{ QStringLiteral("/SILENT") };
}

void tst_InstallLog::normalized()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QCOMPARE(StowmasterCommandLine::normalized(args), expected);
}

// Refused rows carry mode 0 and an empty list only to fill the columns; parse returns before they
// are compared.
void tst_InstallLog::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("only");

    using C = StowmasterCommandLine;
    QTest::newRow("nothing: the wizard") << QStringList() << true << int(C::Wizard) << QStringList();
    QTest::newRow("wizard with a log") << QStringList{ QStringLiteral("--log"), QStringLiteral("x.log") } << true << int(C::Wizard) << QStringList();
    // -? asks for help, and help wins over --silent in the same line.
    QTest::newRow("help wins") << QStringList{ QStringLiteral("--silent"), QStringLiteral("-?") } << true << int(C::Help) << QStringList();
    // parse takes the Windows spellings itself, without a prior call to normalized.
    QTest::newRow("silent") << QStringList{ QStringLiteral("/SILENT"), QStringLiteral("/DIR=d") } << true << int(C::Silent) << QStringList();
    // --only in both its spaced and = forms: "A, B" is split at the comma and trimmed, then C is
    // appended, giving A, B, C in that order.
    QTest::newRow("--only lists") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir=d"), QStringLiteral("--only"), QStringLiteral("A, B"),
                                                  QStringLiteral("--only=C") }
                                  << true << int(C::Silent) << QStringList{ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    QTest::newRow("verify") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--dir"), QStringLiteral("d") } << true << int(C::Verify) << QStringList();
    QTest::newRow("repair") << QStringList{ QStringLiteral("--repair"), QStringLiteral("--dir"), QStringLiteral("d") } << true << int(C::Repair) << QStringList();
    QTest::newRow("--only with --verify") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--dir=d"), QStringLiteral("--only=Keys") }
                                          << true << int(C::Verify) << QStringList{ QStringLiteral("Keys") };
    // Each refused row must leave a non-empty errorText, as parse checks below.
    QTest::newRow("empty --dir") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir=") } << false << 0 << QStringList();
    QTest::newRow("--dir without value") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir") } << false << 0 << QStringList();
    QTest::newRow("--ignore-space with --repair") << QStringList{ QStringLiteral("--repair"), QStringLiteral("--dir=d"), QStringLiteral("--ignore-space") } << false << 0 << QStringList();
    QTest::newRow("--accept-agreement alone") << QStringList{ QStringLiteral("--accept-agreement") } << false << 0 << QStringList();
    QTest::newRow("verify and repair") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--repair"), QStringLiteral("--dir=d") } << false << 0 << QStringList();
    // Two logs are refused even when they are given in different spellings.
    QTest::newRow("two logs") << QStringList{ QStringLiteral("--log=a"), QStringLiteral("/LOG=b") } << false << 0 << QStringList();
}

void tst_InstallLog::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(int, mode);
    QFETCH(QStringList, only);

    StowmasterCommandLine line;
    // parse expects the program name first, as normalized does, so it is prepended to each row.
    const bool parsed = line.parse(QStringList{ QStringLiteral("stowmaster") } + args);
    // On a mismatch the message shows errorText, which explains an unexpected refusal.
    QVERIFY2(parsed == ok, qPrintable(line.errorText()));
    if (!ok) {
        QVERIFY(!line.errorText().isEmpty());
        return;
    }
    QCOMPARE(int(line.mode()), mode);
    QCOMPARE(line.only(), only);
}

void tst_InstallLog::plainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain stays") << QStringLiteral("Cannot write output data\nDisk is full.") << QStringLiteral("Cannot write output data\nDisk is full.");
    // Worked through: the style block goes, &amp; becomes &, <br> with the newline after it gives
    // one line break, the empty paragraph and blank lines collapse into one more, and the link
    // keeps only its text.
    QTest::newRow("style and tags go")
        << QStringLiteral("<style type=\"text/css\">P {font-weight: normal;}</style><p>Cannot create output file a&amp;b.<br>\nYour data</p><p></p>\n\n"
                          "<p><b>HDD:</b> contact <a href=\"mailto:x@y\">x@y</a>.</p>")
        << QStringLiteral("Cannot create output file a&b.\nYour data\nHDD: contact x@y.");
}

void tst_InstallLog::plainText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(InstallLog::plainText(text), expected);
}

void tst_InstallLog::messageBoxesAreLogged()
{
    QTemporaryDir dir;
    // The log sits below two folders that do not exist yet, so opening it must create them.
    const QString path = dir.filePath(QStringLiteral("sub/folder/stowmaster.log"));
    {
        ScriptedDialogs dialogs;
        // The scripted answer lets warning return without a user.
        dialogs.answerButton(Dialogs::Ok);
        InstallLog log(path);
        QVERIFY2(log.isOpen(), qPrintable(log.errorString()));
        // Constructing an InstallLog makes it the active one, and its destruction at the end of
        // this block clears that again, as checked after the block.
        QCOMPARE(InstallLog::active(), &log);
        Dialogs::warning(nullptr, QStringLiteral("Validation"), QStringLiteral("Folder is not writable."));
        // A two-line message: the first line gets the stamp and the second is written on a line of
        // its own, as the entries at index 2 and 3 show below.
        log.write(QStringLiteral("two\nlines"));
    }
    QCOMPARE(InstallLog::active(), nullptr);
    // Without an active log nothing is recorded, and nothing breaks.
    {
        ScriptedDialogs dialogs;
        dialogs.answerButton(Dialogs::Ok);
        Dialogs::warning(nullptr, QStringLiteral("After"), QStringLiteral("not logged"));
    }
    // A second run appends.
    { InstallLog again(path); }

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five non-empty lines in all: the warning at index 1, the two-line message at 2 and 3, and
    // two more that this test does not inspect.
    QCOMPARE(lines.size(), 5);
    // A stamp is a date, a time to the second and two spaces before the text.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "));
    QVERIFY(lines.at(1).contains(stamp));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("\"Validation\": Folder is not writable.")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("  two")));
    QCOMPARE(lines.at(3).trimmed(), QStringLiteral("lines"));
    // The warning shown while no log was active must not have reached the file.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("not logged")));
}

void tst_InstallLog::wizardInstallIsLogged()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source + QStringLiteral("/Strings"));
    // Two 5000-byte files under Strings make the source of a small package.
    for (const char *name : { "Strings/a.wav", "Strings/b.wav" }) {
        QFile f(source + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    PackageOptions options;
    options.sourceDir = source;
    options.outputDir = dir.filePath(QStringLiteral("pkg"));
    options.title = QStringLiteral("Logged Strings");
    options.agreementText = QStringLiteral("Agreed.");
    PackageBuilder builder(options);
    QVERIFY2(builder.build(), qPrintable(builder.errorString()));

    const QString logPath = dir.filePath(QStringLiteral("wizard.log"));
    const QString destination = dir.filePath(QStringLiteral("Library"));
    // The log is opened before the wizard exists, so it catches the wizard's first lines; declared
    // outside the inner block, it outlives the wizard.
    InstallLog log(logPath);
    ScriptedDialogs dialogs;
    {
        // Inside its own block, so the wizard is destroyed before the dialogs and the log.
        InstallerWizard w;
        QFile info(options.outputDir + QStringLiteral("/package.info"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        w.mediaDir = options.outputDir;
        // loadPackage receives only the bytes of package.info; mediaDir, set just before, names
        // the folder of the media.
        QVERIFY(w.loadPackage(info.readAll()));
        w.show();
        QAbstractButton *next = w.button(QWizard::NextButton);
        // Leaves the first page; the agreement is then accepted on the license page before the
        // next click.
        next->click();
        w.licensePage->radioAccept->click();
        next->click();
        w.destinationPage->radioNew->setChecked(true);
        w.destinationPage->leFolder->setText(destination);
        // Two more clicks after the destination page reach the progress page, as the next check
        // confirms.
        next->click();
        next->click();
        QCOMPARE(w.currentId(), int(InstallerWizard::ProgressPageId));
        // The install runs while the event loop turns; the enabled Finish button marks its end,
        // which may take up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(w.button(QWizard::FinishButton)->isEnabled(), 60000);
        // The page's own list is unchanged: every line it shows is also in the log.
        QFile f(logPath);
        // Read while the wizard and the log are still open, so the lines must already be on disk.
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(f.readAll());
        QListWidget *list = w.progressPage->listLog;
        // More than three lines keep the check below from passing on an almost empty list.
        QVERIFY(list->count() > 3);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(text.contains(list->item(i)->text()), qPrintable(list->item(i)->text()));
        QVERIFY(text.contains(InstallLog::tr("Installing: %1").arg(w.windowTitle())));
        QVERIFY(text.contains(InstallLog::tr("Media: %1").arg(QDir::toNativeSeparators(options.outputDir))));
        QVERIFY(text.contains(InstallLog::tr("Result: installation completed")));
        QVERIFY(text.contains(QDir::toNativeSeparators(QStringLiteral("Strings/b.wav"))));
    }
}

// A full QApplication, as the wizard and the message boxes are widgets.
QTEST_MAIN(tst_InstallLog)
#include "tst_installlog.moc"
