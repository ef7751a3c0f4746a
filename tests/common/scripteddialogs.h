#ifndef SCRIPTEDDIALOGS_H
#define SCRIPTEDDIALOGS_H

#include "dialogs.h"

#include <QList>
#include <QQueue>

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
    void answerButton(QMessageBox::StandardButton b)
    {
        Dialogs::Answer a;
        a.button = b;
        m_answers.enqueue(a);
    }
    void answerText(const QString &text, bool accepted = true)
    {
        Dialogs::Answer a;
        a.text = text;
        a.accepted = accepted;
        m_answers.enqueue(a);
    }
    // Answers computed from the call itself, used once.
    void answerWith(std::function<Dialogs::Answer(const Dialogs::Call &)> f)
    {
        Dialogs::Answer a;
        m_funcs.insert(m_answers.size(), f);
        m_answers.enqueue(a);
    }

    const QList<Dialogs::Call> &calls() const { return m_calls; }
    int pending() const { return m_answers.size(); }
    void clear()
    {
        m_calls.clear();
        m_answers.clear();
        m_funcs.clear();
        m_served = 0;
    }

private:
    Dialogs::Answer respond(const Dialogs::Call &c)
    {
        m_calls.append(c);
        if (m_answers.isEmpty()) {
            Dialogs::Answer a;
            a.button = c.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                     : c.buttons.testFlag(QMessageBox::No)     ? QMessageBox::No
                                                               : QMessageBox::Ok;
            return a;
        }
        const int index = m_served++;
        Dialogs::Answer a = m_answers.dequeue();
        const auto f = m_funcs.take(index);
        return f ? f(c) : a;
    }

    QList<Dialogs::Call> m_calls;
    QQueue<Dialogs::Answer> m_answers;
    QHash<int, std::function<Dialogs::Answer(const Dialogs::Call &)>> m_funcs;
    int m_served = 0;
};

#endif // SCRIPTEDDIALOGS_H
