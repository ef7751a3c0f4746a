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
    // Columns of the terminal behind stream (80 when unknown).
    static int terminalWidth(FILE *stream);
    // The bar's text, shorter than width: a terminal wraps a line that
    // reaches its last column, and "\r" then no longer returns to its start.
    // What does not fit goes: first the rate, then the byte counts, then the bar.
    static QString line(const QString &label, qint64 done, qint64 total, qint64 elapsedMs, int width);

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
