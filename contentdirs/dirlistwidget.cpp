#include "dirlistwidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

DirListWidget::DirListWidget(QWidget *parent)
    : QTreeWidget(parent)
{
}

void DirListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DirListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // The tree view would refuse drops between rows; any place on the list is fine.
    event->accept();
}

void DirListWidget::dropEvent(QDropEvent *event)
{
    emit dropped(event);
}
