#pragma once

#include "BaseDlg.h"
#include "ui_win_channelassign.h"

class CSensorDb;
class QTreeWidgetItem;

// The window "Channel Assignment": every remembered sensor with its alias
// and whether the latest scan found it. The user renames a sensor by editing
// its alias line and forgets it with "Delete". The tree holds no state of its
// own: it is rebuilt from the table whenever the table changes. Measures
// nothing and takes part in no run. GUI thread only.
class ChannelAssignDlg : public BaseDlg, private Ui_win_channelassign
{
    Q_OBJECT

public:
    ChannelAssignDlg(QWidget* pParent, Qt::WindowFlags eFlags, CSensorDb* pSensorDb);
    ~ChannelAssignDlg() override;

    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;

signals:
    void send_message(QString sMessage);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    void CreateTreeFromDb();
    void wait_for_stop_and_terminate(int iMSec) override;
    void readSettings(QSettings* pSettings) override;

private slots:
    void delete_sensor();
    void SensorsItemChanged(QTreeWidgetItem* pItem, int iColumn);

private:
    void connectItemChanged(bool bConnect);
    // Index of the first occupied entry shown as sText; -1 for none.
    int findEntry(const QString& sText);

    CSensorDb* m_pSensorDb;
    // Set while an edit is being reported: a rebuild then waits until the
    // notification has returned, as it deletes the item reported.
    bool m_bInItemChanged = false;
    bool m_bRebuildQueued = false;
};
