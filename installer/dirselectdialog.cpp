/*
 * Shows a dialog listing packages with check boxes and one destination folder field, with OK
 * relabelled Install. accept closes the dialog only when checkFolder finds that a file can be
 * written in the folder. checkFolder writes and deletes a probe file. For a folder that does not
 * exist yet, it creates every missing level, probes, and removes those levels again. The
 * select-all box and the list items keep each other in step, using signal blockers so that each
 * update does not trigger the other.
 */
#include "dirselectdialog.h"
#include "ui_dirselectdialog.h"

#include "dialogs.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The name of the file that probeWrite creates and deletes in the folder being tested.
constexpr char probeName[] = "checkwrite.tmp";

// Returns true as soon as the file opens for writing; the result of the removal is not checked.
bool probeWrite(const QString &folder)
{
    QFile probe(folder + QLatin1Char('/') + QLatin1String(probeName));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

DirSelectDialog::DirSelectDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DirSelectDialog)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("&Install"));
    Platform::bringToFront(this);
}

DirSelectDialog::~DirSelectDialog() = default;

QListWidget *DirSelectDialog::dirList() const
{
    return ui->dirList;
}

QLineEdit *DirSelectDialog::folderEdit() const
{
    return ui->leFolder;
}

bool DirSelectDialog::checkFolder()
{
    const QString entered = ui->leFolder->text().trimmed();
    if (entered.isEmpty()) {
        Dialogs::warning(this, tr("Validation"),
                         tr("Please specify a destination folder before continuing."));
        return false;
    }
    // A relative entry is resolved against the current directory and shown back in native form.
    const QString folder = QFileInfo(entered).absoluteFilePath();
    ui->leFolder->setText(QDir::toNativeSeparators(folder));

    bool writable = false;
    if (QFileInfo::exists(folder)) {
        writable = probeWrite(folder);
    } else {
        // The folder is only tried out here; each package's own destination
        // check creates it for real, so that a failed install removes it
        // again. That check makes every missing level, so this one tries all
        // of them too, and takes each away again, innermost first.
        QStringList missing;
        // This walks up to the nearest existing ancestor. With only "D:/a" present, "D:/a/b/c"
        // gives missing ["D:/a/b", "D:/a/b/c"] and existing "D:/a". It stops at a root, whose
        // parent is itself.
        QString existing = QDir::cleanPath(folder);
        while (!QFileInfo::exists(existing)) {
            const QString parent = QFileInfo(existing).absolutePath();
            if (parent == existing)
                break;
            missing.prepend(existing);
            existing = parent;
        }
        QStringList made;
        // Nothing is created unless the nearest existing ancestor is a folder.
        bool created = QFileInfo(existing).isDir();
        for (const QString &level : qAsConst(missing)) {
            if (!created || !QDir().mkdir(level)) {
                created = false;
                break;
            }
            // Prepending keeps made innermost first, so rmdir removes each folder once it is
            // empty. This also happens when a deeper mkdir failed part way.
            made.prepend(level);
        }
        writable = created && probeWrite(folder);
        for (const QString &level : qAsConst(made))
            QDir().rmdir(level);
    }
    if (!writable) {
        Dialogs::warning(this, tr("Validation"),
                         tr("The specified destination folder is not writable."));
    }
    return writable;
}

void DirSelectDialog::accept()
{
    if (checkFolder())
        QDialog::accept();
}

void DirSelectDialog::on_btnBrowse_clicked()
{
    const QString answer = Dialogs::getExistingDirectory(
        this, tr("Select a destination folder..."), ui->leFolder->text());
    if (answer.isEmpty())
        return;
    ui->leFolder->setText(QDir::toNativeSeparators(QFileInfo(answer).absoluteFilePath()));
    // Checks at once so that an unwritable choice is reported right away; the result is not used.
    checkFolder();
}

void DirSelectDialog::on_checkSelectAll_stateChanged(int state)
{
    // Without the blocker, every item change would recompute the select-all box in the middle of
    // the loop.
    const QSignalBlocker blocker(ui->dirList);
    for (int i = 0; i < ui->dirList->count(); ++i)
        ui->dirList->item(i)->setCheckState(Qt::CheckState(state));
}

void DirSelectDialog::on_dirList_itemChanged(QListWidgetItem *)
{
    bool all = true;
    // The loop stops at the first unchecked item. An empty list leaves all true, so the box shows
    // checked.
    for (int i = 0; i < ui->dirList->count() && all; ++i)
        all = ui->dirList->item(i)->checkState() == Qt::Checked;
    // The blocker keeps stateChanged from pushing the box's new state back onto every item.
    const QSignalBlocker blocker(ui->checkSelectAll);
    ui->checkSelectAll->setChecked(all);
}
