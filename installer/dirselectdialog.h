#ifndef DIRSELECTDIALOG_H
#define DIRSELECTDIALOG_H

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class DirSelectDialog;
}

// Lets the user pick which packages of a multi-folder index to install and
// the one folder they all go into.
class DirSelectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DirSelectDialog(QWidget *parent = nullptr);
    ~DirSelectDialog() override;

    QListWidget *dirList() const;
    QLineEdit *folderEdit() const;

    // Normalises the folder field and tells whether a file can be written in
    // that folder (or, for a folder still to be made, in a new folder there).
    // Leaves the disk as it was; shows a warning when the answer is no.
    bool checkFolder();

public slots:
    void accept() override;
    void on_btnBrowse_clicked();
    void on_checkSelectAll_stateChanged(int state);
    void on_dirList_itemChanged(QListWidgetItem *item);

private:
    std::unique_ptr<Ui::DirSelectDialog> ui;
};

#endif // DIRSELECTDIALOG_H
