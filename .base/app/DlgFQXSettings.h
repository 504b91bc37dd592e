#pragma once

#include "ui_DlgFQXSettings.h"

#include <QList>
#include <QWidget>

struct CFqxSettings;
class QSettings;

// The settings panel of the frequency-selective sensor. It edits the one
// record that the main window owns: every user change of a control rewrites
// the whole record and emits fqxSettingsChanged(); loading the settings or
// showing the record changes no record and emits nothing. With a null record
// every operation does nothing. GUI thread only.
class DlgFQXSettings : public QWidget, private Ui_DlgFQXSettings
{
    Q_OBJECT

public:
    DlgFQXSettings(QWidget* pParent, Qt::WindowFlags eFlags, CFqxSettings* pSettings);
    ~DlgFQXSettings() override;

signals:
    void fqxSettingsChanged();

public slots:
    // Reads group "FQX" into the record, unchecked, then shows it.
    void readSettings(QSettings* pSettings);
    void writeSettings(QSettings* pSettings);
    void scan_finished();
    void sensor_info_receive(QString sKey, QString sValue);

private slots:
    void updateFromUI();
    void updateUI();

private:
    void connectControls(bool bConnect);

    CFqxSettings* m_pSettings;
    QList<QMetaObject::Connection> m_lstConnections;
};
