#include "wscantool.h"

#include "contentsettings.h"
#include "dialogs.h"
#include "platform.h"
#include "volumeheader.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A store opened for one operation (user scope unless stated).
class IniStore : public QSettings
{
public:
    explicit IniStore(const QString &application, Scope scope = UserScope)
        : QSettings(IniFormat, scope, Stores::organization(), application)
    {
        // Never the system copy in place of a key the user's store lacks.
        if (scope == UserScope)
            setFallbacksEnabled(false);
    }
};

} // namespace

void initContentDirsResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(contentdirs);
        return true;
    }();
    Q_UNUSED(done);
}

// Walks the listed folders; the GUI thread polls `progress` and reads the
// result containers only after the thread has finished.
//
// Opening files is most of a scan's time and the system serves several
// opens at once, so a few readers fetch the folders' volume files ahead;
// the results are recorded strictly in folder order, one folder after the
// other, exactly as a one-by-one scan would record them.
class ScanThread : public QThread
{
public:
    ScanThread(WScanTool *window, QStringList *volumes, QHash<QString, QVariant> *volumesPreload)
        : window(window), volumes(volumes), volumesPreload(volumesPreload)
    {
    }

    WScanTool *window;
    QStringList *volumes;
    QHash<QString, QVariant> *volumesPreload;
    QAtomicInt progress = 0;

protected:
    void run() override
    {
        const QStringList folders = window->dirs;
        const int count = folders.size();
        std::vector<QStringList> found(static_cast<size_t>(count));
        std::vector<char> ready(static_cast<size_t>(count), 0);
        QMutex mutex;
        QWaitCondition readyChanged;
        std::atomic<int> next{0};

        const auto reader = [&] {
            for (int i = next++; i < count; i = next++) {
                QStringList files = WScanTool::volumeFilesIn(folders.at(i));
                QMutexLocker lock(&mutex);
                found[size_t(i)] = std::move(files);
                ready[size_t(i)] = 1;
                readyChanged.wakeAll();
            }
        };
        const int readers = qBound(1, QThread::idealThreadCount(), MaxReaders);
        std::vector<std::thread> pool;
        for (int r = 0; r < qMin(readers, count); ++r)
            pool.emplace_back(reader);

        // The volume list may grow to hundreds of thousands of entries; the
        // set keeps the "already listed" test from turning quadratic.
        QSet<QString> listed;
        for (int i = 0; i < count; ++i) {
            QStringList files;
            {
                QMutexLocker lock(&mutex);
                while (!ready[size_t(i)])
                    readyChanged.wait(&mutex);
                files = std::move(found[size_t(i)]);
            }
            window->addVolumes(*volumes, *volumesPreload, folders.at(i), files, listed);
            progress.fetchAndAddRelaxed(1);
        }
        for (std::thread &t : pool)
            t.join();
    }

private:
    static constexpr int MaxReaders = 4;
};

// Adds dropped folders off the GUI thread; the window is disabled meanwhile,
// so `dirs` has no other writer.
class AddThread : public QThread
{
public:
    AddThread(WScanTool *window, const QStringList *paths) : window(window), paths(paths) {}

    WScanTool *window;
    const QStringList *paths;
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
                window->addDirRecursive(info.absoluteFilePath());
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
    {
        IniStore store(Stores::presets());
        store.setValue(Keys::dummy(), 0);
    }

    setupUi(this);

    dirlist->setDefaultDropAction(Qt::CopyAction);
    moreFrame->hide();
    moreFrame2->hide();
    moreFramePreload->hide();

    setWindowTitle(windowTitle() + QStringLiteral(" [Dornwick]"));

    loadSettings();
    refreshList();

    {
        IniStore store(Stores::dirs());
        const QString customDefault = defaultCustomMatrixDir();
        const QString custom = store.value(Keys::customMatrixDir(), customDefault).toString();
        customDir->setText(custom.isEmpty() ? customDefault : QDir::toNativeSeparators(custom));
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

    for (QPushButton *b : {btnAdd, btnRemove, btnRescan, static_cast<QPushButton *>(presets), btnClose})
        b->setMinimumWidth(100);
}

WScanTool::~WScanTool()
{
    if (rescanPending)
        rescan();

    {
        IniStore store(Stores::dirs());
        storeFolderField(store, customDir, initialCustomText, Keys::customMatrixDir(),
                         tr("Custom Data directory doesn't exist\nand therefore it will not be updated."),
                         QString());
        storeFolderField(store, stretchDir, initialStretchText, Keys::stretchCacheDir(),
                         tr("Time Stretch cache folder doesn't exist\nand therefore it will not be updated."),
                         defaultStretchCacheDir());
        store.setValue(Keys::stretchCacheLimit(), qint64(spCacheLimit->value()));
    }

    trimStretchCache();
}

void WScanTool::storeFolderField(QSettings &store, QLineEdit *field, const QString &initialText,
                                 const QString &key, const QString &missingText,
                                 const QString &defaultFolder)
{
    const QString text = field->text();
    if (text == initialText || text.isEmpty())
        return;
    const QFileInfo folder(text.trimmed());
    if (!folder.isDir()) {
        Dialogs::warning(this, tr("Warning"), missingText, Dialogs::Ok);
        return;
    }
    const QString canonical = folder.canonicalFilePath();
    if (!defaultFolder.isNull()) {
        const QString canonicalDefault = QFileInfo(defaultFolder).canonicalFilePath();
        if (!canonicalDefault.isEmpty() && canonical == canonicalDefault) {
            store.remove(key);
            return;
        }
    }
    store.setValue(key, canonical);
}

void WScanTool::trimStretchCache()
{
    QString cacheFolder;
    {
        IniStore store(Stores::dirs());
        cacheFolder = store.value(Keys::stretchCacheDir(), defaultStretchCacheDir()).toString();
    }
    const qint64 limit = qint64(spCacheLimit->value()) << 30;

    QFileInfoList files;
    if (!cacheFolder.isEmpty()) {
        files = QDir(cacheFolder).entryInfoList({QStringLiteral("*.bin")}, QDir::Files,
                                                QDir::Time);
    }
    qint64 sum = 0;
    for (const QFileInfo &f : qAsConst(files))
        sum += f.size();
    while (sum > limit && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.absoluteFilePath()))
            sum -= oldest.size();
    }
}

void WScanTool::loadSettings()
{
    IniStore store(Stores::dirs());
    dirs = Stores::readStringList(store, Keys::bankDirs());
    decodeLegacyList(dirs);
    preloadSizes.clear();
    const QHash<QString, int> stored = Stores::readIntHash(store, Keys::preloadSizes());
    for (const QString &d : qAsConst(dirs)) {
        const auto it = stored.constFind(d);
        if (it != stored.constEnd())
            preloadSizes.insert(d, *it);
    }
}

void WScanTool::saveSettings()
{
    decodeLegacyList(dirs);
    QVariantHash sizes;
    for (const QString &d : qAsConst(dirs)) {
        const auto it = preloadSizes.constFind(d);
        if (it != preloadSizes.constEnd())
            sizes.insert(d, *it);
    }
    {
        IniStore store(Stores::dirs());
        store.setValue(Keys::bankDirs(), dirs);
        store.setValue(Keys::preloadSizes(), sizes);
    }
    IniStore system(Stores::dirs(), QSettings::SystemScope);
    if (system.isWritable())
        system.setValue(Keys::bankDirs(), dirs);
}

bool WScanTool::addDir(const QString &dir)
{
    if (dirs.contains(dir, Qt::CaseSensitive))
        return false;
    dirs.append(dir);
    rescanPending = true;
    // AddThread calls this too; it must not touch a widget.
    if (QThread::currentThread() == thread())
        showRescanButton();
    return true;
}

void WScanTool::addDirRecursive(QString dname)
{
    QSet<QString> ancestors;
    addDirRecursive(dname, ancestors);
}

void WScanTool::addDirRecursive(const QString &dname, QSet<QString> &ancestors)
{
    const QFileInfo info(dname);
    if (!info.isDir())
        return;
    // A folder link may lead back to a folder that is being walked already;
    // following it would recurse without end. Such a link is neither listed
    // nor walked. Links to folders elsewhere are followed as before.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || ancestors.contains(canonical))
        return;

    addDir(dname);

    ancestors.insert(canonical);
    QDir dir(dname);
    const QFileInfoList entries = dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            addDirRecursive(entry.absoluteFilePath(), ancestors);
    }
    ancestors.remove(canonical);
}

bool WScanTool::removeDir(const QString &name)
{
    decodeLegacyList(dirs);
    bool removed = false;
    for (int i = 0; i < dirs.size(); ++i) {
        const QString &d = dirs.at(i);
        if (name == QDir::toNativeSeparators(d) || name == d
            || QDir::toNativeSeparators(name) == d) {
            dirs.removeAt(i);
            removed = true;
            break;
        }
    }
    saveSettings();
    return removed;
}

void WScanTool::resetAll()
{
    dirs.clear();
    preloadSizes.clear();
    saveSettings();
    rescanPending = true;
    showRescanButton();
}

void WScanTool::refreshList()
{
    missingCount = 0;
    // Plain code-unit order, the same on every machine and locale.
    std::sort(dirs.begin(), dirs.end());

    dirlist->clear();
    const QIcon folderIcon(QStringLiteral(":/scantool/images/folder.png"));
    for (const QString &d : qAsConst(dirs)) {
        auto *item = new QTreeWidgetItem(dirlist);
        item->setText(0, QDir::toNativeSeparators(d));
        item->setIcon(0, folderIcon);
        item->setSizeHint(0, QSize(-1, 24));
        const bool exists = QFileInfo(d).isDir();
        if (!exists)
            ++missingCount;
        const QBrush colour(exists ? Qt::black : Qt::red);
        item->setForeground(0, colour);
        item->setForeground(1, colour);
        const auto size = preloadSizes.constFind(d);
        if (size != preloadSizes.constEnd())
            item->setText(1, QString::number(*size));
    }
    if (QTreeWidgetItem *current = dirlist->currentItem()) {
        dirlist->clearSelection();
        current->setSelected(true);
    }
}

bool WScanTool::scanDirectory(QStringList &vols, QHash<QString, QVariant> &volsPreload, QString s_)
{
    QSet<QString> listed(vols.cbegin(), vols.cend());
    return addVolumes(vols, volsPreload, s_, volumeFilesIn(s_), listed);
}

QStringList WScanTool::volumeFilesIn(const QString &s_)
{
    QString p = QDir(s_).absolutePath();
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');

    // The listing already knows each entry's type, so files are told from
    // folders without a stat of their own; each candidate then costs one
    // open, one 376-byte read and one close, the same test as isVolumeFile().
    const QFileInfoList entries = QDir(p).entryInfoList();
    QStringList found;
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QString a = p + entry.fileName();
        VolumeHeader header;
        if (Platform::readFileHead(a, reinterpret_cast<char *>(&header), VolumeHeader::Size)
            != VolumeHeader::Size)
            continue;
        header.descramble();
        if (header.normalise())
            found.append(a);
    }
    return found;
}

bool WScanTool::addVolumes(QStringList &vols, QHash<QString, QVariant> &volsPreload,
                           const QString &s_, const QStringList &found,
                           QSet<QString> &listed) const
{
    const auto preload = preloadSizes.constFind(s_);
    bool added = false;
    for (const QString &a : found) {
        if (listed.contains(a))
            continue;
        listed.insert(a);
        vols.append(a);
        if (preload != preloadSizes.constEnd())
            volsPreload.insert(QDir::toNativeSeparators(a), *preload);
        added = true;
    }
    return added;
}

void WScanTool::rescan()
{
    refreshList();

    QStringList volumes;
    QHash<QString, QVariant> volumesPreload;
    decodeLegacyList(dirs);

    auto *dialog = new QProgressDialog(QStringLiteral("Rescanning directories..."), QString(), 0,
                                       dirs.size(), this);
    dialog->setMinimumDuration(500);
    dialog->setWindowModality(Qt::WindowModal);

    auto *worker = new ScanThread(this, &volumes, &volumesPreload);
    worker->start(QThread::InheritPriority);
    while (!worker->isFinished()) {
        QThread::msleep(10);
        dialog->setValue(worker->progress.loadRelaxed());
        QCoreApplication::processEvents();
    }
    worker->wait();
    dialog->setValue(dirs.size());

    {
        IniStore store(Stores::dirs());
        store.setValue(Keys::volumes(), volumes);
        store.setValue(Keys::volumesPreload(), volumesPreload);
    }

    rescanPending = false;
    if (missingCount == 0)
        btnRescan->hide();

    delete worker;
    delete dialog;

    {
        IniStore system(Stores::dirs(), QSettings::SystemScope);
        if (system.isWritable())
            system.setValue(Keys::volumes(), volumes);
    }
    Stores::UserStore legacy(Stores::legacyDirs(), QSettings::NativeFormat);
    legacy.setValue(Keys::volumes(), encodeLegacyList(volumes));
}

void WScanTool::on_btnRescan_clicked()
{
    IniStore store(Stores::dirs());
    QStringList before = Stores::readStringList(store, Keys::volumes());
    decodeLegacyList(before);

    rescan();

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

void WScanTool::showRescanButton()
{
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
        IniStore frontend(Stores::frontend());
        start = frontend.value(Keys::stDefaultDir()).toString();
    }
    const QString answer =
        Dialogs::getExistingDirectory(this, tr("Select folder to add..."), start);
    if (answer.isEmpty())
        return;
    {
        IniStore frontend(Stores::frontend());
        frontend.setValue(Keys::stDefaultDir(), answer);
    }
    addDirRecursive(answer);
    saveSettings();
    refreshList();
    rescanPending = true;
    showRescanButton();
}

void WScanTool::on_btnRemove_clicked()
{
    decodeLegacyList(dirs);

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
    QStringList kept;
    for (const QString &d : qAsConst(dirs)) {
        if (!texts.contains(QDir::toNativeSeparators(d)))
            kept.append(d);
    }
    dirs = kept;

    saveSettings();
    qDeleteAll(rows);
    if (QTreeWidgetItem *current = dirlist->currentItem()) {
        dirlist->clearSelection();
        current->setSelected(true);
    }
    rescanPending = true;
    showRescanButton();
}

void WScanTool::on_btnMore_toggled(bool)
{
    if (btnMore->isChecked()) {
        moreFrame->show();
        btnStretchFolder->setChecked(false);
        btnPreload->setChecked(false);
        moreFrame2->hide();
        moreFramePreload->hide();
    } else {
        moreFrame->hide();
    }
}

void WScanTool::on_btnStretchFolder_toggled(bool)
{
    if (btnStretchFolder->isChecked()) {
        moreFrame2->show();
        btnMore->setChecked(false);
        btnPreload->setChecked(false);
        moreFrame->hide();
        moreFramePreload->hide();
    } else {
        moreFrame2->hide();
    }
}

void WScanTool::on_btnPreload_toggled(bool)
{
    if (btnPreload->isChecked()) {
        moreFramePreload->show();
        btnMore->setChecked(false);
        btnStretchFolder->setChecked(false);
        moreFrame->hide();
        moreFrame2->hide();
    } else {
        moreFramePreload->hide();
    }
}

void WScanTool::formatFolderField(QLineEdit *field)
{
    const QString text = field->text().trimmed();
    field->setText(text);
    if (text.isEmpty())
        return;
    const QFileInfo folder(text);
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
    const QString answer = Dialogs::getExistingDirectory(
        this, tr("Select custom matrix folder..."), customDir->text());
    if (answer.isEmpty())
        return;
    customDir->setText(QDir::toNativeSeparators(answer));
    formatCustomDir();
}

void WScanTool::on_stretchBrowse_clicked()
{
    const QString answer = Dialogs::getExistingDirectory(
        this, tr("Select time stretch cache data folder..."), stretchDir->text());
    if (answer.isEmpty())
        return;
    stretchDir->setText(QDir::toNativeSeparators(answer));
    formatStretchDir();
}

void WScanTool::on_dirlist_clicked(QModelIndex idx)
{
    const int row = idx.row();
    if (row < 0 || row >= dirs.size()) {
        comboPreload->setEnabled(false);
        return;
    }
    const auto size = preloadSizes.constFind(dirs.at(row));
    if (size != preloadSizes.constEnd()) {
        const int item = comboPreload->findText(QString::number(*size), Qt::MatchExactly);
        if (item >= 0)
            comboPreload->setCurrentIndex(item);
    } else {
        comboPreload->setCurrentIndex(0);
    }
    comboPreload->setEnabled(true);
}

void WScanTool::on_comboPreload_activated(int idx)
{
    if (!dirlist->currentItem())
        return;
    const int size = comboPreload->itemText(idx).toInt();
    const QModelIndexList cells = dirlist->selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells) {
        const int row = cell.row();
        if (row < 0 || row >= dirs.size())
            continue;
        const QString d = dirs.at(row);
        if (d.isEmpty())
            continue;
        QTreeWidgetItem *item = dirlist->topLevelItem(row);
        if (idx != 0) {
            preloadSizes.insert(d, size);
            if (item)
                item->setText(1, QString::number(size));
        } else {
            preloadSizes.remove(d);
            if (item)
                item->setText(1, QString());
        }
    }
    saveSettings();
    rescanPending = true;
    showRescanButton();
}

void WScanTool::on_dirlist_dropped(QDropEvent *de)
{
    if (!de || !de->mimeData())
        return;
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
    setEnabled(false);

    QProgressDialog dialog(tr("Adding directories..."), tr("Cancel"), 0, sl.size(), this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();

    if (!sl.isEmpty()) {
        AddThread worker(this, &sl);
        worker.start(QThread::InheritPriority);
        while (!worker.isFinished()) {
            QThread::msleep(10);
            if (dialog.wasCanceled()) {
                worker.cancel.storeRelaxed(1);
            } else {
                dialog.setValue(worker.progress.loadRelaxed());
                QCoreApplication::processEvents();
            }
        }
        worker.wait();
        refreshList();
        rescanPending = true;
        showRescanButton();
    }

    saveSettings();
    setEnabled(true);
}

void WScanTool::on_presets_requestSave(PresetWidget *, PresetMap &data)
{
    data.insert(QStringLiteral("bankdirs"), dirs);
    QVariantHash sizes;
    for (const QString &d : qAsConst(dirs)) {
        const auto it = preloadSizes.constFind(d);
        if (it != preloadSizes.constEnd())
            sizes.insert(d, *it);
    }
    data.insert(QStringLiteral("preloadSizes"), sizes);
}

void WScanTool::on_presets_requestLoad(PresetWidget *, PresetMap &data)
{
    dirs = data.value(QStringLiteral("bankdirs")).toStringList();
    preloadSizes.clear();
    const QVariantHash sizes = data.value(QStringLiteral("preloadSizes")).toHash();
    for (const QString &d : qAsConst(dirs)) {
        const auto it = sizes.constFind(d);
        if (it != sizes.constEnd())
            preloadSizes.insert(d, it->toInt());
    }
    saveSettings();
    refreshList();
    rescanPending = true;
    showRescanButton();
}
