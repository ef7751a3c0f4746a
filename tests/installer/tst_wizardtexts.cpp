/*
 * Checks the visible texts of the wizard and of message boxes in English and German. Access keys
 * on one page must not collide, instructions must name the button they refer to, and message box
 * buttons must get distinct keys. Language installs the German catalogues for one test and removes
 * them in its destructor, so rows in different languages do not affect each other. plain and
 * accessKey reduce a button text to the word a sentence uses and to the key that Alt selects.
 */
#include "dialogs.h"
#include "installerwizard.h"
#include "installertestenv.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QWizardPage>

#include <memory>

namespace {

// The wizard as the user sees it: in English, or with the two German
// catalogues every program installs at start.
class Language
{
public:
    // For "de" both catalogues are loaded from resources and installed; any other name keeps the
    // English texts.
    explicit Language(const QString &name)
    {
        if (name != QLatin1String("de"))
            return;
        for (const char *catalogue : { ":/qt_de.qm", ":/stowkit_de.qm" }) {
            auto translator = std::make_unique<QTranslator>();
            QVERIFY2(translator->load(QLatin1String(catalogue)), catalogue);
            QCoreApplication::installTranslator(translator.get());
            // The translators are kept in m_translators so that they stay alive for as long as
            // they are installed.
            m_translators.push_back(std::move(translator));
        }
    }
    ~Language()
    {
        for (const auto &t : m_translators)
            QCoreApplication::removeTranslator(t.get());
    }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

// A button's text as a sentence names it: "&Weiter >" is "Weiter".
QString plain(QString text)
{
    // Examples: "&Weiter >" becomes "Weiter", and "< &Back" becomes "Back".
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('<'));
    text.remove(QLatin1Char('>'));
    return text.trimmed();
}

QChar accessKey(const QString &text)
{
    // Stops one character before the end, since a trailing '&' has no letter after it. "&&" is a
    // literal ampersand and is skipped. The key is lower-cased so that 'N' and 'n' count as one
    // key: "Save && &Quit" gives 'q'.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QChar();
}

} // namespace

class tst_WizardTexts : public QObject
{
    Q_OBJECT

private slots:
    void accessKeysUniquePerPage_data();
    void accessKeysUniquePerPage();
    void textsNameTheirButtons_data();
    void textsNameTheirButtons();
    void messageBoxButtonsHaveKeys_data();
    void messageBoxButtonsHaveKeys();
};

void tst_WizardTexts::accessKeysUniquePerPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("incomplete"); // the progress page after a failed install
    for (const char *language : { "en", "de" }) {
        // One row per page id from the intro page to the progress page, for each language.
        for (int page = InstallerWizard::IntroPageId; page <= InstallerWizard::ProgressPageId; ++page)
            QTest::addRow("%s, page %d", language, page) << QString::fromLatin1(language) << page << false;
        QTest::addRow("%s, progress page, incomplete", language)
            << QString::fromLatin1(language) << int(InstallerWizard::ProgressPageId) << true;
    }
}

void tst_WizardTexts::accessKeysUniquePerPage()
{
    QFETCH(QString, language);
    QFETCH(int, page);
    QFETCH(bool, incomplete);
    const Language lang(language);
    InstallerWizard wizard;
    // setStartId followed by restart after show puts the wizard straight onto the page under test.
    wizard.setStartId(page);
    wizard.show();
    wizard.restart();
    QCOMPARE(wizard.currentId(), page);
    if (incomplete)
        wizard.setButtonText(QWizard::CancelButton, QCoreApplication::translate("ProgressPage", "&Quit"));

    QStringList texts;
    for (QWidget *w : wizard.currentPage()->findChildren<QWidget *>()) {
        // Hidden widgets are skipped, since their keys cannot be pressed.
        if (!w->isVisibleTo(&wizard))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            texts << l->text();
    }
    for (QWizard::WizardButton which : { QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton,
                                         QWizard::FinishButton, QWizard::CancelButton }) {
        if (wizard.button(which)->isVisible())
            texts << wizard.button(which)->text();
    }
    // Maps each key to the first text that used it, so a failure message can name both texts.
    QHash<QChar, QString> owner;
    for (const QString &text : qAsConst(texts)) {
        const QChar key = accessKey(text);
        if (key.isNull())
            continue;
        QVERIFY2(!owner.contains(key), qPrintable(QStringLiteral("Alt+%1 belongs to \"%2\" and \"%3\"")
                                                      .arg(key, owner.value(key), text)));
        owner.insert(key, text);
    }
    // The intro and license pages may have no keyed text at all; every other page must have at
    // least one.
    QVERIFY(!owner.isEmpty() || page == InstallerWizard::IntroPageId || page == InstallerWizard::LicensePageId);
}

void tst_WizardTexts::textsNameTheirButtons_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buttonContext"); // "QWizard": the wizard's own button
    QTest::addColumn<QString>("button");

    // Each row pairs an instruction text with the button it tells the user to press; Install and
    // Quit are looked up in their own translation context.
    const struct { const char *name, *context, *text, *buttonContext, *button; } rows[] = {
        { "welcome: Next", "IntroPage", "Press <b>Next</b> to continue the installation", "QWizard", "next" },
        { "destination: Next", "DestinationPage",
          "To continue, click Next. If you would like to select a different folder, browse the list of "
          "content folders or enter a new folder name.", "QWizard", "next" },
        { "ready: Install", "ReadyPage",
          "Click install to continue with the installation, or click Back if you want to review or change "
          "any settings.", "ReadyPage", "Install" },
        { "ready: Back", "ReadyPage",
          "Click install to continue with the installation, or click Back if you want to review or change "
          "any settings.", "QWizard", "back" },
        { "completed: Finish", "ProgressPage", "Press Finish to exit setup.", "QWizard", "finish" },
        { "incomplete: Quit", "ProgressPage", "Press Quit button to exit setup.", "ProgressPage", "&Quit" },
        { "incomplete, more packages: Quit", "ProgressPage",
          "Press Quit button to go on with the remaining packages.", "ProgressPage", "&Quit" },
    };
    for (const char *language : { "en", "de" }) {
        for (const auto &r : rows) {
            QTest::addRow("%s, %s", language, r.name)
                << QString::fromLatin1(language) << QString::fromLatin1(r.context) << QString::fromUtf8(r.text)
                << QString::fromLatin1(r.buttonContext) << QString::fromLatin1(r.button);
        }
    }
}

void tst_WizardTexts::textsNameTheirButtons()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, text);
    QFETCH(QString, buttonContext);
    QFETCH(QString, button);
    const Language lang(language);
    InstallerWizard wizard;

    QString buttonText;
    if (buttonContext == QLatin1String("QWizard")) {
        // Any button name other than next or back selects the Finish button.
        const QWizard::WizardButton which = button == QLatin1String("next")   ? QWizard::NextButton
                                            : button == QLatin1String("back") ? QWizard::BackButton
                                                                              : QWizard::FinishButton;
        buttonText = wizard.buttonText(which);
    } else {
        buttonText = QCoreApplication::translate(qPrintable(buttonContext), qPrintable(button));
    }
    const QString shown = QCoreApplication::translate(qPrintable(context), qPrintable(text));
    if (language == QLatin1String("de"))
        QVERIFY2(shown != text, "the text has a German entry");
    // Case is ignored, since a sentence may write "click install" for an "Install" button.
    QVERIFY2(shown.contains(plain(buttonText), Qt::CaseInsensitive),
             qPrintable(QStringLiteral("\"%1\" does not name the button \"%2\"").arg(shown, plain(buttonText))));
}

void tst_WizardTexts::messageBoxButtonsHaveKeys_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("buttons");
    for (const char *language : { "en", "de" }) {
        QTest::addRow("%s, Ok and Ignore", language)
            << QString::fromLatin1(language) << int(QMessageBox::Ok | QMessageBox::Ignore);
        QTest::addRow("%s, Retry and Abort", language)
            << QString::fromLatin1(language) << int(QMessageBox::Retry | QMessageBox::Abort);
        QTest::addRow("%s, Yes and No", language)
            << QString::fromLatin1(language) << int(QMessageBox::Yes | QMessageBox::No);
    }
}

void tst_WizardTexts::messageBoxButtonsHaveKeys()
{
    QFETCH(QString, language);
    QFETCH(int, buttons);
    const Language lang(language);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attention"), QStringLiteral("text"),
                    QMessageBox::StandardButtons(buttons));
    // Access keys are given to the buttons before they are read.
    Dialogs::giveAccessKeys(box);
    QSet<QChar> keys;
    for (QAbstractButton *b : box.buttons()) {
        if (box.standardButton(b) == QMessageBox::Ok)
            continue; // Enter
        const QChar key = accessKey(b->text());
        // Every button apart from Ok must have a key, and no two of them may share one.
        QVERIFY2(!key.isNull(), qPrintable(b->text()));
        QVERIFY2(!keys.contains(key), qPrintable(b->text()));
        keys.insert(key);
    }
}

INSTALLER_TEST_MAIN(tst_WizardTexts)
#include "tst_wizardtexts.moc"
