#ifndef DIRLISTWIDGET_H
#define DIRLISTWIDGET_H

#include <QTreeWidget>

class QDropEvent;

// The folder list of the manager window. It only reports drops; the window
// decides what a dropped URL means.
class DirListWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DirListWidget(QWidget *parent = nullptr);

signals:
    void dropped(QDropEvent *event);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

#endif // DIRLISTWIDGET_H
