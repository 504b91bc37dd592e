#pragma once

#include "BaseDlg.h"
#include "CInstrConfig.h"
#include "CInstrModel.h"
#include "QtInstrumentScan.h"
#include "ui_DlgInstrMgm.h"

#include <QList>

class CListDelegate;

// The window "VISA Connections": the LAN and USB-TMC sensors that the sensor
// scan offers beside the legacy ones. The user adds them by hand or by a
// search, switches them on and off and comments them; every added sensor is
// identified over VISA first, and one that cannot be identified is listed
// switched off. The list is the main window's; this window alone changes it,
// in the GUI thread, and emits LANSensorsChanged() whenever entries come, go
// or are switched. The table shows a copy of it in CInstrModel.
class DlgVisaConnections : public BaseDlg, private Ui_DlgInstrMgm
{
    Q_OBJECT

public:
    // Entries read from one settings group at most; more would hold the GUI thread for long.
    static constexpr int s_iMaxStoredEntries = 1024;

    DlgVisaConnections(QWidget* pParent, Qt::WindowFlags eFlags, QList<CInstrConfig>* pcInstrList);
    ~DlgVisaConnections() override;

    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;

    // Identifies the sensor of the resource string and adds or replaces its entry; its row.
    int addInstrument(const QString& sResource, const QString& sComment, bool bEnabled);
    // Replaces the entry with the same resource string or appends; its row.
    int addListEntry(const CInstrConfig& cEntry);
    void setButtons(bool bEnabled);

signals:
    void send_message(QString sMessage);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);
    void LANSensorsChanged();

public slots:
    void start() override;
    void stop() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    // From a granted run to its end "Add" and "Search" wait: they open the
    // resource and send "*CLS", also to a sensor being measured.
    void start_req() override;
    void all_stopped() override;

private slots:
    void itemDoubleClicked(QModelIndex cModelIndex);
    void itemClicked(QModelIndex cModelIndex);
    void modelDataChanged(QModelIndex topLeft, QModelIndex bottomRight);
    void scanLanAndUSBTMC();
    void scanLanComplete();
    void clear();
    void removeInstrument();
    void addInstrumentManually();

private:
    // The model takes the whole list again and the detail rows span the view.
    void refreshTable();
    // The buttons for the search and the run under way.
    void updateButtons();
    // The row of a top-level index inside the list; -1 otherwise.
    int entryRow(const QModelIndex& cIndex) const;
    static QString addedComment();

    QList<CInstrConfig>* m_pcInstrList;
    QtInstrumentScan m_cInstrScan;
    QString m_sLastResource;
    bool m_bSearching = false;
    bool m_bRunActive = false;
    bool m_bSearchEndPending = false; // the LAN discovery ended during a run
    int m_iSelectedRow;
    CInstrModel m_cInstrModel;
    CListDelegate* m_pcDelegate;
};
