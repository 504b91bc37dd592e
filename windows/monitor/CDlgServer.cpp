/*
 * Moves the server record between the settings store, the memory and the form. read() and write()
 * handle the store, while updateConfig() and apply() copy between the form and the record that
 * SetSettingsDataStruct() pointed to. Passwords typed in or found in plain pass through
 * CMonitorPassword::makeForm(), so the record holds only the resulting form. Without a record,
 * updateConfig() and apply() do nothing.
 */
#include "CDlgServer.h"

#include "CMonitorPassword.h"
#include "Tracer.h"

#include "MonitorSettingsFlags.h"

#include <QSettings>

namespace {

const QString s_sKeyHash = QStringLiteral("mon.passwd.hash");
const QString s_sKeyPlain = QStringLiteral("mon.passwd.val");

} // namespace

void CDlgServer::ServerSettings::read(QSettings* pSettings)
{
    iPort = pSettings->value(QStringLiteral("mon.port.val"), 16000).toInt();
    sHost = pSettings->value(QStringLiteral("mon.host.val"), QStringLiteral("127.0.0.1")).toString();
    bAuth = readMonitorFlag(pSettings, QStringLiteral("mon.auth.en"), false);
    sLogin = pSettings->value(QStringLiteral("mon.login.val"), QStringLiteral("kilo")).toString();
    sPassword.clear();
    // The key's presence decides, not its content: an empty or unreadable form leaves the password
    // empty, and the plain key is not consulted.
    if (pSettings->contains(s_sKeyHash)) {
        const QString sForm = pSettings->value(s_sKeyHash).toString();
        // The round count is the text between the first and second '$', so "a$5000$b" gives 5000.
        // It only selects the warning; text that is no number gives 0 and leads to the second one.
        const qint64 lRounds = sForm.section(QLatin1Char('$'), 1, 1).toLongLong();
        if (CMonitorPassword::isForm(sForm))
            sPassword = sForm;
        else if (lRounds > CMonitorPassword::s_iMaxIterations)
            Tracer::Warning(QStringLiteral("Limit monitor: the stored server password (key \"%1\") asks for %2 "
                                           "rounds, more than the %3 allowed; no password is set.")
                                .arg(s_sKeyHash)
                                .arg(lRounds)
                                .arg(CMonitorPassword::s_iMaxIterations));
        else if (!sForm.isEmpty())
            Tracer::Warning(QStringLiteral("Limit monitor: the stored server password (key \"%1\") cannot be read; "
                                           "no password is set.")
                                .arg(s_sKeyHash));
    } else {
        const QString sPlain = pSettings->value(s_sKeyPlain).toString();
        // The conversion happens in memory only; the store keeps the plain text until write()
        // removes it.
        if (!sPlain.isEmpty())
            sPassword = CMonitorPassword::makeForm(sPlain);
    }
    sAllow = pSettings->value(QStringLiteral("mon.conn.allow"), QStringLiteral("127.0.0.1")).toString();
    sDeny = pSettings->value(QStringLiteral("mon.conn.deny"), QStringLiteral("all")).toString();
    bDenyFirst = readMonitorFlag(pSettings, QStringLiteral("mon.conn.denyfirst"), true);
    bool bIdle = false;
    iIdleSeconds = pSettings->value(QStringLiteral("mon.idle.val")).toInt(&bIdle);
    // A missing key also fails the conversion, so it ends up with the default of 600 from the
    // member's initializer.
    if (!bIdle)
        iIdleSeconds = ServerSettings().iIdleSeconds;
}

void CDlgServer::ServerSettings::write(QSettings* pSettings) const
{
    pSettings->setValue(QStringLiteral("mon.port.val"), iPort);
    pSettings->setValue(QStringLiteral("mon.host.val"), sHost);
    pSettings->setValue(QStringLiteral("mon.auth.en"), monitorFlagValue(bAuth));
    pSettings->setValue(QStringLiteral("mon.login.val"), sLogin);
    // Were the plain key left behind while no form is set, the next read() would find no form key
    // and bring the old password back.
    pSettings->remove(s_sKeyPlain);
    if (sPassword.isEmpty())
        pSettings->remove(s_sKeyHash);
    else
        pSettings->setValue(s_sKeyHash, sPassword);
    pSettings->setValue(QStringLiteral("mon.conn.allow"), sAllow);
    pSettings->setValue(QStringLiteral("mon.conn.deny"), sDeny);
    pSettings->setValue(QStringLiteral("mon.conn.denyfirst"), monitorFlagValue(bDenyFirst));
    pSettings->setValue(QStringLiteral("mon.idle.val"), iIdleSeconds);
}

CDlgServer::CDlgServer(QWidget* pParent, Qt::WindowFlags eFlags) : QDialog(pParent, eFlags), m_pSettings(nullptr)
{
    setupUi(this);
    connect(pb_ok, &QPushButton::clicked, this, &CDlgServer::ok);
    connect(pb_apply, &QPushButton::clicked, this, &CDlgServer::apply);
    connect(pb_cancel, &QPushButton::clicked, this, &CDlgServer::cancel);
}

void CDlgServer::SetSettingsDataStruct(ServerSettings* pSettings)
{
    // Only the pointer is kept, so the record must outlive its use here. The form is not filled
    // until updateConfig() is called.
    m_pSettings = pSettings;
}

void CDlgServer::updateConfig()
{
    if (!m_pSettings)
        return;
    le_host->setText(m_pSettings->sHost);
    le_port->setText(QString::number(m_pSettings->iPort));
    le_login->setText(m_pSettings->sLogin);
    le_password->clear();
    cb_auth->setChecked(m_pSettings->bAuth);
    le_deny->setText(m_pSettings->sDeny);
    le_allow->setText(m_pSettings->sAllow);
    // Index 0 of the box means that deny comes first; apply() reads it back the same way.
    cb_order->setCurrentIndex(m_pSettings->bDenyFirst ? 0 : 1);
}

void CDlgServer::apply()
{
    if (!m_pSettings)
        return;
    m_pSettings->sHost = le_host->text();
    // Not a number: 0; the range is checked when the server starts.
    m_pSettings->iPort = le_port->text().toInt();
    m_pSettings->sLogin = le_login->text();
    // An empty field means unchanged, so a password that is set can't be removed through this
    // form.
    if (!le_password->text().isEmpty())
        m_pSettings->sPassword = CMonitorPassword::makeForm(le_password->text());
    le_password->clear();
    m_pSettings->bAuth = cb_auth->isChecked();
    m_pSettings->sAllow = le_allow->text();
    m_pSettings->sDeny = le_deny->text();
    m_pSettings->bDenyFirst = cb_order->currentIndex() == 0;
    // Emitted after the last field is stored, so that receivers find the whole record updated. It
    // is sent even when nothing differs.
    emit settingsChanged();
}

void CDlgServer::ok()
{
    apply();
    accept();
}

void CDlgServer::cancel()
{
    // Puts the record's values back into the form, so discarded edits don't show up the next time.
    // Changes already taken by Apply stay.
    updateConfig();
    reject();
}
