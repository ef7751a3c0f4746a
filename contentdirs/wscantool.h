#ifndef WSCANTOOL_H
#define WSCANTOOL_H

#include <QDialog>
#include <QHash>
#include <QModelIndex>
#include <QStringList>
#include <QVariant>

#include "contentfolders.h"
#include "presetwidget.h"
#include "ui_wscantool.h"

class QDropEvent;
class QSettings;

// Registers the manager's icons (":/scantool/images/..."). The library is
// static, so its resources are only linked in when something calls this;
// WScanTool's constructor does, other users of the icons call it themselves.
void initContentDirsResources();

// Rescans folders under the manager's progress dialog (window-modal over
// parent, shown when the scan takes longer than half a second).
// Answers false when a store could not be written, or a rescan runs already.
bool rescanWithProgress(ContentFolders &folders, QWidget *parent);
// The manager window's title, which its progress dialogs carry too.
QString managerTitle();

// The content-folder manager's window: shows and edits a ContentFolders (the
// folder list, its stores and the rescan), keeps the custom data and
// time-stretch cache folders, and trims the cache when it goes. Shelfwarden
// shows it as its main window, the installer from its Manage button.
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

    // Read-only views of the model the window edits.
    const QStringList &folderList() const { return m_folders.folders(); }
    const QHash<QString, int> &folderPreloadSizes() const { return m_folders.preloadSizes(); }
    bool isRescanPending() const { return m_folders.isRescanPending(); }
    int missingFolderCount() const { return m_folders.missingCount(); }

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
    void markRescanPending();
    void toggleDrawer(QPushButton *button, QFrame *frame);
    void reportStoreError(const QString &error);
    void formatFolderField(QLineEdit *field);
    void browseFolderField(QLineEdit *field, const QString &title);
    void storeFolderField(QSettings &store, QLineEdit *field, const QString &initialText,
                          const QString &key, const QString &missingText,
                          const QString &defaultFolder);

    QString initialCustomText;
    QString initialStretchText;
    ContentFolders m_folders;
};

#endif // WSCANTOOL_H
