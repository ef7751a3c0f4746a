/*
 * The Shelfwarden manager window. The folder model m_folders (ContentFolders) does the storing and
 * scanning. The window lists its folders, forwards adds, removals and preload sizes to it, and
 * marks a rescan as pending by showing the Rescan button. The destructor runs any pending rescan,
 * then stores the custom-data and stretch-cache folder fields and the cache limit. A dropped
 * folder goes through a queued call to processDrop(), which runs AddThread while it pumps a
 * progress dialog. Presets save and restore the folder list with its preload sizes.
 */
#include "wscantool.h"

#include "contentsettings.h"
#include "dialogs.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <utility>

void initContentDirsResources()
{
    // The static local runs its initialiser once, so repeated calls register the resource only
    // once.
    static const bool done = [] {
        Q_INIT_RESOURCE(contentdirs);
        return true;
    }();
    Q_UNUSED(done);
}

// Adds dropped folders off the GUI thread; the window is disabled meanwhile,
// so the folder list has no other writer.
class AddThread : public QThread
{
public:
    // The thread keeps pointers, not copies; both must stay alive until it finishes, as
    // processDrop() guarantees by waiting.
    AddThread(ContentFolders *folders, const QStringList *paths) : folders(folders), paths(paths) {}

    ContentFolders *folders;
    const QStringList *paths;
    // progress counts every path handled, folders or not, so it ends at paths->size(). cancel is
    // only checked between paths, so a folder walk that has started runs to its end.
    QAtomicInt progress = 0;
    QAtomicInt cancel = 0;

protected:
    void run() override
    {
        for (const QString &path : *paths) {
            if (cancel.loadRelaxed())
                return;
            const QFileInfo info(path);
            if (info.isDir())
                folders->addDirRecursive(info.absoluteFilePath());
            progress.fetchAndAddRelaxed(1);
        }
    }
};

WScanTool::WScanTool(QWidget *parent)
    : QDialog(parent)
{
    initContentDirsResources();
    // The installer builds this window without Shelfwarden's start-up; a
    // damaged list value would abort QSettings at the first read.
    Stores::repairStores();
    QString error;
    // The failure is reported at the end of the constructor, once setupUi has built the window the
    // message box belongs to.
    const bool started = ContentFolders::markSessionStart(&error);

    setupUi(this);

    dirlist->setDefaultDropAction(Qt::CopyAction);
    moreFrame->hide();
    moreFrame2->hide();
    moreFramePreload->hide();

    setWindowTitle(windowTitle() + QStringLiteral(" [Dornwick]"));

    loadSettings();
    refreshList();

    {
        Stores::UserStore store(Stores::dirs());
        const QString customDefault = defaultCustomMatrixDir();
        // A stored empty string counts the same as an absent key and shows the default.
        const QString custom = store.value(Keys::customMatrixDir(), customDefault).toString();
        customDir->setText(custom.isEmpty() ? customDefault : QDir::toNativeSeparators(custom));
        // The texts shown at start are remembered so that the destructor stores a field only when
        // the user changed it.
        initialCustomText = customDir->text();

        const QString stretchDefault = defaultStretchCacheDir();
        const QString stretch = store.value(Keys::stretchCacheDir(), stretchDefault).toString();
        stretchDir->setText(QDir::toNativeSeparators(stretch.isEmpty() ? stretchDefault : stretch));
        initialStretchText = stretchDir->text();

        spCacheLimit->setValue(store.value(Keys::stretchCacheLimit(), DefaultStretchCacheLimit).toInt());
    }

    dirlist->viewport()->setAcceptDrops(true);
    dirlist->setColumnWidth(0, 380);
    dirlist->setColumnWidth(1, 100);

    // This build keeps the drawers closed for good: their buttons and fields
    // are hidden, but the fields still carry the stored folders through
    // construction and destruction.
    dirlist->hideColumn(1);
    btnPreload->hide();
    btnStretchFolder->hide();
    btnMore->hide();
    customDir->hide();
    stretchDir->hide();

    // presets is a PresetWidget; the cast lets it share a list of QPushButton pointers.
    for (QPushButton *b : {btnAdd, btnRemove, btnRescan, static_cast<QPushButton *>(presets), btnClose})
        b->setMinimumWidth(100);

    if (!started)
        reportStoreError(error);
}

WScanTool::~WScanTool()
{
    // A change made but never rescanned is scanned when the window closes.
    if (m_folders.isRescanPending())
        rescan();

    {
        Stores::UserStore store(Stores::dirs());
        storeFolderField(store, customDir, initialCustomText, Keys::customMatrixDir(),
                         tr("Custom Data directory doesn't exist\nand therefore it will not be updated."),
                         QString());
        storeFolderField(store, stretchDir, initialStretchText, Keys::stretchCacheDir(),
                         tr("Time Stretch cache folder doesn't exist\nand therefore it will not be updated."),
                         defaultStretchCacheDir());
        QString error;
        // When commit fails, the cache limit is not stored, and only one error is shown.
        if (!Stores::commit(store, &error) || !ContentFolders::storeCacheLimit(spCacheLimit->value(), &error))
            reportStoreError(error);
    }
    ContentFolders::trimStretchCache(spCacheLimit->value());
}

void WScanTool::storeFolderField(QSettings &store, QLineEdit *field, const QString &initialText,
                                 const QString &key, const QString &missingText,
                                 const QString &defaultFolder)
{
    const QString text = field->text();
    // An unchanged or cleared field writes nothing, so clearing a field keeps the stored folder.
    if (text == initialText || text.isEmpty())
        return;
    const QFileInfo folder(text.trimmed());
    if (!folder.isDir()) {
        Dialogs::warning(this, tr("Warning"), missingText, Dialogs::Ok);
        return;
    }
    const QString canonical = folder.canonicalFilePath();
    // The custom-data call passes a null default and skips this step. A stretch folder equal to
    // its default removes the key, so later reads fall back to the default. Comparing canonical
    // paths resolves links, and a default folder that does not exist gives an empty path that
    // never matches.
    if (!defaultFolder.isNull()) {
        const QString canonicalDefault = QFileInfo(defaultFolder).canonicalFilePath();
        if (!canonicalDefault.isEmpty() && canonical == canonicalDefault) {
            store.remove(key);
            return;
        }
    }
    store.setValue(key, canonical);
}

void WScanTool::loadSettings()
{
    if (!m_folders.loadSettings())
        reportStoreError(m_folders.errorString());
}

void WScanTool::saveSettings()
{
    if (!m_folders.saveSettings())
        reportStoreError(m_folders.errorString());
}

void WScanTool::reportStoreError(const QString &error)
{
    Dialogs::critical(this, tr("Error"), error, Dialogs::Ok);
}

bool WScanTool::addDir(const QString &dir)
{
    if (!m_folders.addDir(dir))
        return false;
    // AddThread adds through the model itself; this is the GUI thread's way in.
    btnRescan->show();
    return true;
}

void WScanTool::addDirRecursive(QString dname)
{
    m_folders.addDirRecursive(dname);
    if (m_folders.isRescanPending())
        btnRescan->show();
}

bool WScanTool::removeDir(const QString &name)
{
    const bool removed = m_folders.removeDir(name);
    // An error is reported whenever the model set one, even if the removal went through.
    if (!m_folders.errorString().isEmpty())
        reportStoreError(m_folders.errorString());
    return removed;
}

void WScanTool::resetAll()
{
    if (!m_folders.resetAll())
        reportStoreError(m_folders.errorString());
    // The rescan is marked as pending even when the reset failed.
    markRescanPending();
}

void WScanTool::refreshList()
{
    // Sorting first makes row n show folders().at(n), which on_dirlist_clicked() and
    // on_comboPreload_activated() depend on.
    m_folders.sortAndCount();

    dirlist->clear();
    const QIcon folderIcon(QStringLiteral(":/scantool/images/folder.png"));
    const QHash<QString, int> &sizes = m_folders.preloadSizes();
    for (const QString &d : m_folders.folders()) {
        auto *item = new QTreeWidgetItem(dirlist);
        item->setText(0, QDir::toNativeSeparators(d));
        item->setIcon(0, folderIcon);
        item->setSizeHint(0, QSize(-1, 24));
        // A folder that no longer exists is shown in red.
        const QBrush colour(QFileInfo(d).isDir() ? Qt::black : Qt::red);
        item->setForeground(0, colour);
        item->setForeground(1, colour);
        const auto size = sizes.constFind(d);
        if (size != sizes.constEnd())
            item->setText(1, QString::number(*size));
    }
    if (QTreeWidgetItem *current = dirlist->currentItem()) {
        dirlist->clearSelection();
        current->setSelected(true);
    }
}

bool WScanTool::scanDirectory(QStringList &vols, QHash<QString, QVariant> &volsPreload, QString s_)
{
    return m_folders.scanDirectory(vols, volsPreload, s_);
}

QString managerTitle()
{
    return QCoreApplication::translate("WScanTool", "Sarvok Instruments Shelfwarden")
           + QStringLiteral(" [Dornwick]");
}

bool rescanWithProgress(ContentFolders &folders, QWidget *parent)
{
    // When a scan is already running, nothing happens and false comes back.
    if (folders.isScanning())
        return false;
    // Decoding before counting makes the dialog's maximum equal the number of folders scanned.
    folders.decodeFolders();
    const int count = folders.folders().size();

    QProgressDialog dialog(QCoreApplication::translate("WScanTool", "Rescanning directories..."),
                           QString(), 0, count, parent);
    dialog.setWindowTitle(managerTitle());
    dialog.setMinimumDuration(500);
    dialog.setWindowModality(Qt::WindowModal);

    // Each progress callback pumps events so the dialog repaints during the scan.
    const bool ok = folders.rescan([&dialog](int done) {
        dialog.setValue(done);
        QCoreApplication::processEvents();
    });
    // Setting the maximum closes the dialog, even when the callback never got there.
    dialog.setValue(count);
    return ok;
}

void WScanTool::rescan()
{
    if (m_folders.isScanning())
        return;
    refreshList();
    // The dialog turns modal only after half a second; until then the window
    // would take a second rescan, or edits of the list being scanned.
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    const bool ok = rescanWithProgress(m_folders, this);
    setEnabled(wasEnabled);
    // The button stays while any folder is missing, so the user can scan again.
    if (m_folders.missingCount() == 0)
        btnRescan->hide();
    if (!ok)
        reportStoreError(m_folders.errorString());
}

void WScanTool::on_btnRescan_clicked()
{
    if (m_folders.isScanning())
        return;
    Stores::UserStore store(Stores::dirs());
    // The volume lists are compared before and after: for example, 10 before and 8 after gives
    // "removed", and the same count with different paths gives "changes in locations". Identical
    // lists show no dialog.
    QStringList before = Stores::readStringList(store, Keys::volumes());
    decodeLegacyList(before);

    rescan();

    // sync() rereads the file, so store sees the volumes that the rescan wrote through its own
    // QSettings.
    store.sync();
    QStringList after = Stores::readStringList(store, Keys::volumes());
    decodeLegacyList(after);

    QString text;
    if (after.size() < before.size())
        text = tr("Scanning completed successfully.\n\nShelfwarden found some volumes were removed.");
    else if (after.size() > before.size())
        text = tr("Scanning completed successfully.\n\nShelfwarden found new volumes.");
    else if (after != before)
        text = tr("Scanning completed successfully.\n\nShelfwarden found changes in volume locations.");
    if (!text.isEmpty())
        Dialogs::information(this, tr("Information"), text, Dialogs::Ok);
}

void WScanTool::runUpdates(QStringList fileList)
{
    Q_UNUSED(fileList);
}

void WScanTool::markRescanPending()
{
    m_folders.markRescanPending();
    btnRescan->show();
}

void WScanTool::on_btnClose_clicked()
{
    close();
}

void WScanTool::on_btnAdd_clicked()
{
    QString start;
    {
        Stores::UserStore frontend(Stores::frontend());
        // The folder dialog starts from the last folder added, and the chosen folder is remembered
        // for next time.
        start = frontend.value(Keys::stDefaultDir()).toString();
    }
    const QString answer =
        Dialogs::getExistingDirectory(this, tr("Select folder to add..."), start);
    if (answer.isEmpty())
        return;
    {
        Stores::UserStore frontend(Stores::frontend());
        frontend.setValue(Keys::stDefaultDir(), answer);
        QString error;
        if (!Stores::commit(frontend, &error))
            reportStoreError(error);
    }
    // The new folders are saved before the list is rebuilt, and the rescan is only marked as
    // pending, not run.
    addDirRecursive(answer);
    saveSettings();
    refreshList();
    markRescanPending();
}

void WScanTool::on_btnRemove_clicked()
{
    // The rows show native separators; removeNativeForms() matches those texts after the folders
    // are decoded.
    m_folders.decodeFolders();

    QList<QTreeWidgetItem *> rows = dirlist->selectedItems();
    if (rows.isEmpty() && dirlist->currentItem())
        rows.append(dirlist->currentItem());
    if (rows.isEmpty()) {
        Dialogs::information(this, tr("Information"), tr("No folder was selected."),
                             Dialogs::Ok);
        return;
    }

    QSet<QString> texts;
    for (const QTreeWidgetItem *item : qAsConst(rows))
        texts.insert(item->text(0));
    m_folders.removeNativeForms(texts);

    saveSettings();
    // Deleting the items removes the rows without rebuilding the list, and the current row stays
    // selected.
    qDeleteAll(rows);
    if (QTreeWidgetItem *current = dirlist->currentItem()) {
        dirlist->clearSelection();
        current->setSelected(true);
    }
    markRescanPending();
}

void WScanTool::on_btnMore_toggled(bool)
{
    toggleDrawer(btnMore, moreFrame);
}

void WScanTool::on_btnStretchFolder_toggled(bool)
{
    toggleDrawer(btnStretchFolder, moreFrame2);
}

void WScanTool::on_btnPreload_toggled(bool)
{
    toggleDrawer(btnPreload, moreFramePreload);
}

// Each drawer button opens its own frame and closes the other two drawers.
void WScanTool::toggleDrawer(QPushButton *button, QFrame *frame)
{
    // Unchecking closes only this button's frame.
    if (!button->isChecked()) {
        frame->hide();
        return;
    }
    frame->show();
    const std::pair<QPushButton *, QFrame *> drawers[] = {
        {btnMore, moreFrame}, {btnStretchFolder, moreFrame2}, {btnPreload, moreFramePreload}};
    for (const auto &drawer : drawers) {
        // Unchecking the other buttons also fires their toggled handlers, which hide their own
        // frames; the second loop hides them in any case.
        if (drawer.first != button)
            drawer.first->setChecked(false);
    }
    for (const auto &drawer : drawers) {
        if (drawer.second != frame)
            drawer.second->hide();
    }
}

void WScanTool::formatFolderField(QLineEdit *field)
{
    const QString text = field->text().trimmed();
    field->setText(text);
    if (text.isEmpty())
        return;
    const QFileInfo folder(text);
    // An existing folder is shown canonical, with native separators and the list's palette; a
    // missing one turns red in every colour group.
    if (folder.isDir()) {
        field->setPalette(dirlist->palette());
        field->setText(QDir::toNativeSeparators(folder.canonicalFilePath()));
    } else {
        QPalette red = field->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            red.setColor(group, QPalette::Text, QColor(255, 0, 0));
        field->setPalette(red);
    }
}

void WScanTool::formatCustomDir()
{
    formatFolderField(customDir);
}

void WScanTool::formatStretchDir()
{
    formatFolderField(stretchDir);
}

void WScanTool::on_customDir_editingFinished()
{
    formatCustomDir();
}

void WScanTool::on_customDir_returnPressed()
{
    formatCustomDir();
}

void WScanTool::on_stretchDir_editingFinished()
{
    formatStretchDir();
}

void WScanTool::on_stretchDir_returnPressed()
{
    formatStretchDir();
}

void WScanTool::on_customBrowse_clicked()
{
    browseFolderField(customDir, tr("Select custom matrix folder..."));
}

void WScanTool::on_stretchBrowse_clicked()
{
    browseFolderField(stretchDir, tr("Select time stretch cache data folder..."));
}

// The dialog starts at the field's folder; a chosen one replaces it.
void WScanTool::browseFolderField(QLineEdit *field, const QString &title)
{
    const QString answer = Dialogs::getExistingDirectory(this, title, field->text());
    if (answer.isEmpty())
        return;
    field->setText(QDir::toNativeSeparators(answer));
    formatFolderField(field);
}

void WScanTool::on_dirlist_clicked(QModelIndex idx)
{
    const int row = idx.row();
    const QStringList &dirs = m_folders.folders();
    // A click outside the folder rows disables the combo box.
    if (row < 0 || row >= dirs.size()) {
        comboPreload->setEnabled(false);
        return;
    }
    const QHash<QString, int> &sizes = m_folders.preloadSizes();
    const auto size = sizes.constFind(dirs.at(row));
    if (size != sizes.constEnd()) {
        // A stored size missing from the combo box leaves its current choice as it is.
        const int item = comboPreload->findText(QString::number(*size), Qt::MatchExactly);
        if (item >= 0)
            comboPreload->setCurrentIndex(item);
    } else {
        // Item 0 stands for no preload size.
        comboPreload->setCurrentIndex(0);
    }
    comboPreload->setEnabled(true);
}

void WScanTool::on_comboPreload_activated(int idx)
{
    if (!dirlist->currentItem())
        return;
    const int size = comboPreload->itemText(idx).toInt();
    // selectedIndexes() gives one index per selected cell, so a row can come up more than once;
    // each pass stores the same value.
    const QModelIndexList cells = dirlist->selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells) {
        const int row = cell.row();
        if (row < 0 || row >= m_folders.folders().size())
            continue;
        const QString d = m_folders.folders().at(row);
        if (d.isEmpty())
            continue;
        QTreeWidgetItem *item = dirlist->topLevelItem(row);
        // Item 0 clears the folder's size; any other item stores its number, so the text "64"
        // stores 64.
        if (idx != 0) {
            m_folders.setPreloadSize(d, size);
            if (item)
                item->setText(1, QString::number(size));
        } else {
            m_folders.clearPreloadSize(d);
            if (item)
                item->setText(1, QString());
        }
    }
    saveSettings();
    markRescanPending();
}

void WScanTool::on_dirlist_dropped(QDropEvent *de)
{
    if (!de || !de->mimeData())
        return;
    // The comparison is on the lowered path, so "Setup.EXE" is skipped as well.
    static const char *const ignored[] = {".exe", ".app", ".update", ".viupdate", ".zip"};
    QStringList sl;
    const QList<QUrl> urls = de->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QString lower = path.toLower();
        const bool skip = std::any_of(std::begin(ignored), std::end(ignored), [&](const char *ext) {
            return lower.endsWith(QLatin1String(ext));
        });
        if (!skip)
            sl.append(path);
    }
    // Only entries that are exactly "." or ".." are removed.
    sl.removeAll(QStringLiteral("."));
    sl.removeAll(QStringLiteral(".."));
    if (sl.isEmpty())
        return;
    de->accept();
    // Walking big folder trees must not happen inside the drop: the source
    // application waits for the drop to return.
    QMetaObject::invokeMethod(this, "processDrop", Qt::QueuedConnection, Q_ARG(QStringList, sl),
                              Q_ARG(QStringList, QStringList()));
}

void WScanTool::processDrop(QStringList sl, QStringList updateFileList)
{
    Q_UNUSED(updateFileList);
    // The window stays disabled until the end, so AddThread is the only writer of the folder list.
    setEnabled(false);

    QProgressDialog dialog(tr("Adding directories..."), tr("Cancel"), 0, sl.size(), this);
    dialog.setWindowTitle(managerTitle());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();

    if (!sl.isEmpty()) {
        // worker and sl live on this stack frame; the loop and wait() keep both alive until the
        // thread ends.
        AddThread worker(&m_folders, &sl);
        worker.start(QThread::InheritPriority);
        while (!worker.isFinished()) {
            QThread::msleep(10);
            // Cancelling only raises the flag; the loop goes on polling until the thread stops
            // before its next path.
            if (dialog.wasCanceled()) {
                worker.cancel.storeRelaxed(1);
            } else {
                dialog.setValue(worker.progress.loadRelaxed());
                QCoreApplication::processEvents();
            }
        }
        worker.wait();
        refreshList();
        markRescanPending();
    }

    // The settings are saved even when nothing was dropped.
    saveSettings();
    setEnabled(true);
}

void WScanTool::on_presets_requestSave(PresetWidget *, PresetMap &data)
{
    // Sizes are kept only for folders in the list, so stale entries in the model do not go into
    // the preset.
    data.insert(QStringLiteral("bankdirs"), m_folders.folders());
    QVariantHash sizes;
    const QHash<QString, int> &preloadSizes = m_folders.preloadSizes();
    for (const QString &d : m_folders.folders()) {
        const auto it = preloadSizes.constFind(d);
        if (it != preloadSizes.constEnd())
            sizes.insert(d, *it);
    }
    data.insert(QStringLiteral("preloadSizes"), sizes);
}

void WScanTool::on_presets_requestLoad(PresetWidget *, PresetMap &data)
{
    // A preset missing either key loads as an empty list or an empty hash.
    m_folders.setFolders(data.value(QStringLiteral("bankdirs")).toStringList(),
                         data.value(QStringLiteral("preloadSizes")).toHash());
    saveSettings();
    refreshList();
    markRescanPending();
}
