/*
 * Tests the Dialogs entry points against ScriptedDialogs, which stands in for real dialogs while
 * it exists. Each test queues answers with answerButton, answerText or answerWith, then calls
 * Dialogs functions the way application code would. Queued answers are consumed one per dialog in
 * the order they were queued, and pending() reports how many are left. Every call is recorded with
 * its arguments in calls(), and a dialog with nothing queued still gets an answer.
 */
#include "dialogs.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QtTest>

// The dialog seam and the scripted responder every other test relies on.
class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void callsReachTheResponder();
    void answersServedInQueueOrder();
    void computedAnswerQueuedAfterAServedDialog();
    void unexpectedDialogIsDismissed_data();
    void unexpectedDialogIsDismissed();
};

void tst_Dialogs::callsReachTheResponder()
{
    ScriptedDialogs dialogs;
    QWidget parent;
    dialogs.answerButton(Dialogs::Retry);
    // The queued Retry is returned even though Abort is passed as the default button.
    QCOMPARE(Dialogs::critical(&parent, QStringLiteral("Error"), QStringLiteral("Disk full"),
                               Dialogs::Retry | Dialogs::Abort, Dialogs::Abort),
             Dialogs::Retry);
    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &c = dialogs.calls().first();
    QCOMPARE(c.kind, Dialogs::Kind::Critical);
    QCOMPARE(c.parent, &parent);
    QCOMPARE(c.title, QStringLiteral("Error"));
    QCOMPARE(c.text, QStringLiteral("Disk full"));
    QCOMPARE(c.buttons, Dialogs::Retry | Dialogs::Abort);
    // The default button is recorded as passed, so a test can check which button a dialog would
    // have preselected.
    QCOMPARE(c.defaultButton, Dialogs::Abort);

    // A refused input dialog gives no text, whatever the responder typed.
    dialogs.answerText(QStringLiteral("typed"), false);
    bool ok = true;
    QCOMPARE(Dialogs::getText(nullptr, QStringLiteral("Disc"), QStringLiteral("Where?"), Dialogs::Normal,
                              QStringLiteral("/media"), &ok),
             QString());
    QVERIFY(!ok);
    // For getText, the call's value holds the initial text that was offered, not the responder's
    // text.
    QCOMPARE(dialogs.calls().last().value, QStringLiteral("/media"));
}

void tst_Dialogs::answersServedInQueueOrder()
{
    ScriptedDialogs dialogs;
    dialogs.answerButton(Dialogs::No);
    // A computed answer sees the call it serves, so it can build its result from the call's
    // arguments.
    dialogs.answerWith([](const Dialogs::Call &c) {
        Dialogs::Answer a;
        a.text = c.value + QStringLiteral("/chosen");
        return a;
    });
    dialogs.answerButton(Dialogs::Yes);
    // Three answers are queued, and the three calls below each consume one in turn.
    QCOMPARE(dialogs.pending(), 3);
    QCOMPARE(Dialogs::question(nullptr, QString(), QString()), Dialogs::No);
    // "/start" arrives as the call's value, and the lambda appends "/chosen" to give
    // "/start/chosen".
    QCOMPARE(Dialogs::getExistingDirectory(nullptr, QString(), QStringLiteral("/start")),
             QStringLiteral("/start/chosen"));
    QCOMPARE(Dialogs::question(nullptr, QString(), QString()), Dialogs::Yes);
    QCOMPARE(dialogs.pending(), 0);
}

void tst_Dialogs::computedAnswerQueuedAfterAServedDialog()
{
    // Once a dialog has been served, the queue is shorter than the count
    // served: a computed answer queued then must still be the one used.
    ScriptedDialogs dialogs;
    dialogs.answerButton(Dialogs::Ok);
    QCOMPARE(Dialogs::information(nullptr, QString(), QString()), Dialogs::Ok);
    dialogs.answerButton(Dialogs::No);
    dialogs.answerWith([](const Dialogs::Call &) {
        Dialogs::Answer a;
        a.text = QStringLiteral("/computed");
        return a;
    });
    QCOMPARE(Dialogs::question(nullptr, QString(), QString()), Dialogs::No);
    // The second queued answer serves the second call made after queuing.
    QCOMPARE(Dialogs::getOpenFileName(nullptr, QString(), QString(), QString()), QStringLiteral("/computed"));
    QCOMPARE(dialogs.pending(), 0);
}

void tst_Dialogs::unexpectedDialogIsDismissed_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    // Each row pairs the offered buttons with the one expected to dismiss the dialog: Ok alone
    // gives Ok, Yes|No gives No and Ok|Cancel gives Cancel.
    QTest::newRow("ok") << int(Dialogs::Ok) << int(Dialogs::Ok);
    QTest::newRow("yes/no") << int(Dialogs::Yes | Dialogs::No) << int(Dialogs::No);
    QTest::newRow("ok/cancel") << int(Dialogs::Ok | Dialogs::Cancel) << int(Dialogs::Cancel);
}

void tst_Dialogs::unexpectedDialogIsDismissed()
{
    QFETCH(int, buttons);
    QFETCH(int, answer);
    ScriptedDialogs dialogs;
    // Nothing is queued here, so the answer comes from the dismissal rule.
    QCOMPARE(int(Dialogs::warning(nullptr, QString(), QString(), Dialogs::StandardButtons(buttons))), answer);
    // The unanswered dialog is still recorded as a call.
    QCOMPARE(dialogs.calls().size(), 1);
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
