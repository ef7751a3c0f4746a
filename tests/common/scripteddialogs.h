#ifndef SCRIPTEDDIALOGS_H
#define SCRIPTEDDIALOGS_H

#include "dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

// Records every dialog a test's code shows and answers it from a queue.
// An unexpected dialog (nothing queued) is answered with Cancel/empty and
// stays visible in calls(), so a test can assert on it.
class ScriptedDialogs
{
public:
    ScriptedDialogs()
    {
        Dialogs::setResponder([this](const Dialogs::Call &c) { return respond(c); });
    }
    ~ScriptedDialogs() { Dialogs::setResponder(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Queue answers in the order the dialogs will appear.
    void answerButton(Dialogs::StandardButton b)
    {
        Dialogs::Answer a;
        a.button = b;
        m_answers.enqueue([a](const Dialogs::Call &) { return a; });
    }
    void answerText(const QString &text, bool accepted = true)
    {
        Dialogs::Answer a;
        a.text = text;
        a.accepted = accepted;
        m_answers.enqueue([a](const Dialogs::Call &) { return a; });
    }
    // An answer computed from the call itself, in its place in the queue.
    void answerWith(std::function<Dialogs::Answer(const Dialogs::Call &)> f)
    {
        m_answers.enqueue(std::move(f));
    }

    const QList<Dialogs::Call> &calls() const { return m_calls; }
    int pending() const { return m_answers.size(); }
    void clear()
    {
        m_calls.clear();
        m_answers.clear();
    }

private:
    Dialogs::Answer respond(const Dialogs::Call &c)
    {
        m_calls.append(c);
        if (m_answers.isEmpty()) {
            Dialogs::Answer a;
            a.button = c.buttons.testFlag(Dialogs::Cancel) ? Dialogs::Cancel
                     : c.buttons.testFlag(Dialogs::No)     ? Dialogs::No
                                                           : Dialogs::Ok;
            return a;
        }
        return m_answers.dequeue()(c);
    }

    QList<Dialogs::Call> m_calls;
    QQueue<std::function<Dialogs::Answer(const Dialogs::Call &)>> m_answers;
};

#endif // SCRIPTEDDIALOGS_H
