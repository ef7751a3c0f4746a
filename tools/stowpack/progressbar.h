#ifndef PROGRESSBAR_H
#define PROGRESSBAR_H

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A one-line progress bar on a terminal; silent when the stream is not one
// (a log file, a pipe, a script), so scripted runs stay clean.
class ProgressBar
{
public:
    ProgressBar(FILE *stream, const QString &label, bool enabled = true);
    ~ProgressBar();

    void update(qint64 done, qint64 total);
    // Removes the bar so that messages start on a clean line.
    void finish();

    static bool isTerminal(FILE *stream);
    static QString formatBytes(qint64 bytes);

private:
    FILE *m_stream;
    QString m_label;
    bool m_enabled;
    bool m_drawn = false;
    int m_lastWidth = 0;
    QElapsedTimer m_timer;
    qint64 m_lastDraw = -1;
};

#endif // PROGRESSBAR_H
