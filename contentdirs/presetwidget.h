#ifndef PRESETWIDGET_H
#define PRESETWIDGET_H

#include <QMap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QMenu;

// One saved state of the owner window; the keys belong to the owner.
typedef QMap<QString, QVariant> PresetMap;

// A "Presets" button whose menu saves the owner's state under a name, loads a
// saved state back and deletes saved states. The owner fills and applies the
// maps through requestSave and requestLoad; the widget only keeps them, all
// together in one value of the "appPresets" store under the key ident().
// Names beginning with a full stop are kept and loadable by name but never offered.
class PresetWidget : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString ident READ ident WRITE setIdent DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit PresetWidget(QWidget *parent = nullptr);

    // The stored form: upper-case hex of a version-12 (Qt 4.8) data stream of
    // the whole map. Decoding is forgiving of bad digits and never trusts a
    // count: a damaged value gives an empty map.
    static QString encodePresets(const QMap<QString, PresetMap> &presets);
    static QMap<QString, PresetMap> decodePresets(const QString &hex);

signals:
    void requestLoad(PresetWidget *widget, PresetMap &data);
    void requestSave(PresetWidget *widget, PresetMap &data);

public slots:
    virtual void setIdent(QString ident);
    virtual QString ident();
    virtual void button_clicked();
    virtual void savePreset(QString name);
    virtual void loadPreset(QString name);

protected slots:
    virtual void savePreset();
    virtual void updateMenus();
    virtual void loadPreset(int p);
    virtual void deletePreset(int p);
    virtual void presetMenu_triggered(QAction *a);
    virtual void presetMenu2_triggered(QAction *a);

private:
    void storePresets();

    QMap<QString, PresetMap> presets;
    QStringList names;
    QMenu *mainMenu;
    QMenu *loadMenu;
    QMenu *deleteMenu;
    QString m_ident;
};

#endif // PRESETWIDGET_H
