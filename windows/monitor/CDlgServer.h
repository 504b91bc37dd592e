#pragma once

#include "ui_DlgServer.h"

#include <QDialog>
#include <QString>

class QSettings;

// The modeless dialog "Server Settings": edits the limit monitor's TCP server
// record in place. It shows the record with updateConfig(), writes the form
// back with Apply or OK and announces that with settingsChanged(). The
// password field is always shown empty; a filled one replaces the stored form
// at Apply, an empty one keeps it. GUI thread only.
class CDlgServer : public QDialog, private Ui_DlgServer
{
    Q_OBJECT

public:
    struct ServerSettings
    {
        QString sHost = QStringLiteral("127.0.0.1");
        int iPort = 16000;
        bool bAuth = false;
        QString sLogin = QStringLiteral("kilo");
        // The stored one-way form (CMonitorPassword); empty while no password is set.
        QString sPassword;
        bool bDenyFirst = true;
        QString sDeny = QStringLiteral("all");
        QString sAllow = QStringLiteral("127.0.0.1");
        // A logged-in client that takes nothing of what waits for it for this
        // long is closed; 0 or less keeps it for as long as it stays connected. Set in the settings
        // file only ("mon.idle.val"); a value that is no number is the default.
        int iIdleSeconds = 600;

        // The keys of the group that pSettings has open. A plain password of an
        // older file is turned into its form; the form's key wins over it.
        void read(QSettings* pSettings);
        // Writes the form and removes a plain password of an older file.
        void write(QSettings* pSettings) const;
    };

    explicit CDlgServer(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

    void SetSettingsDataStruct(ServerSettings* pSettings);

signals:
    void settingsChanged();

public slots:
    void ok();
    void apply();
    void cancel();
    void updateConfig();

private:
    ServerSettings* m_pSettings;
};
