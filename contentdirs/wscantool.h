#ifndef WSCANTOOL_H
#define WSCANTOOL_H

#include <QDialog>
#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include "presetwidget.h"
#include "ui_wscantool.h"

class QDropEvent;
class QSettings;

// Registers the manager's icons (":/scantool/images/..."). The library is
// static, so its resources are only linked in when something calls this;
// WScanTool's constructor does, other users of the icons call it themselves.
void initContentDirsResources();

// The content-folder manager: the folder list with its preload sizes, the
// rescan that turns it into the stored volume lists, and the window that
// edits both. Used shown (Shelfwarden, the installer's Manage button) and
// hidden (command-line actions, the installer registering its folders).
class WScanTool : public QDialog, public Ui_WScanTool
{
    Q_OBJECT

public:
    explicit WScanTool(QWidget *parent = nullptr);
    ~WScanTool() override;

    void loadSettings();
    void saveSettings();
    bool addDir(const QString &dir);
    bool removeDir(const QString &name);

    // Read-only views for the programs that drive the window without showing it.
    const QStringList &folderList() const { return dirs; }
    const QHash<QString, int> &folderPreloadSizes() const { return preloadSizes; }
    bool isRescanPending() const { return rescanPending; }
    int missingFolderCount() const { return missingCount; }

public slots:
    void refreshList();
    void resetAll();
    bool scanDirectory(QStringList &vols, QHash<QString, QVariant> &volsPreload, QString s_);
    void rescan();
    void formatCustomDir();
    void formatStretchDir();
    void addDirRecursive(QString dname);
    void runUpdates(QStringList fileList);
    void on_btnClose_clicked();
    void on_btnRemove_clicked();
    void on_btnAdd_clicked();
    void on_btnRescan_clicked();
    void on_btnMore_toggled(bool);
    void on_btnStretchFolder_toggled(bool);
    void on_btnPreload_toggled(bool);
    void on_customDir_editingFinished();
    void on_customDir_returnPressed();
    void on_customBrowse_clicked();
    void on_stretchDir_editingFinished();
    void on_stretchDir_returnPressed();
    void on_stretchBrowse_clicked();
    void on_dirlist_dropped(QDropEvent *de);
    void on_presets_requestLoad(PresetWidget *, PresetMap &data);
    void on_presets_requestSave(PresetWidget *, PresetMap &data);
    void on_comboPreload_activated(int idx);
    void on_dirlist_clicked(QModelIndex idx);
    void processDrop(QStringList sl, QStringList updateFileList);

private:
    friend class ScanThread;

    void addDirRecursive(const QString &dname, QSet<QString> &ancestors);
    // The reading half of scanDirectory: the volume files of one folder, in
    // listing order. Touches no member, so several folders can be read at once.
    static QStringList volumeFilesIn(const QString &s_);
    // The recording half: appends what is not listed yet, with s_'s preload size.
    bool addVolumes(QStringList &vols, QHash<QString, QVariant> &volsPreload, const QString &s_,
                    const QStringList &found, QSet<QString> &listed) const;
    void showRescanButton();
    void formatFolderField(QLineEdit *field);
    void storeFolderField(QSettings &store, QLineEdit *field, const QString &initialText,
                          const QString &key, const QString &missingText,
                          const QString &defaultFolder);
    void trimStretchCache();

    QString initialCustomText;
    QString initialStretchText;
    QStringList dirs;
    QHash<QString, int> preloadSizes;
    bool rescanPending = true;
    int missingCount = 0;
};

#endif // WSCANTOOL_H
