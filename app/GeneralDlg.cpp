/*
 * Runs the sensor selector, the frequency and offset fields and the status icons, and turns what
 * the user does there into signals. A scan has to call clearSensorList(), addSensor() for its
 * sensors and then scan_finished(), since the first disconnects the selector and the last connects
 * it again. The frequency is held twice: m_dRf is the one in use, m_dRfAsked the one wanted, from
 * which SetRfMinMax() starts again for a new range.
 */
#include "GeneralDlg.h"

#include "SensorSelection.h"
#include "ShellResources.h"
#include "Tracer.h"

#include <QPixmap>

void showStatusIcon(QLabel* pLabel, const QString& sResource)
{
    pLabel->setPixmap(QPixmap(sResource));
    pLabel->setProperty(GeneralDlg::s_pIconProperty, sResource);
}

GeneralDlg::GeneralDlg(QWidget* pParent)
    : QWidget(pParent),
      m_dRfMin(9e3),
      m_dRfMax(1.1e11),
      m_dRf(1e9),
      m_dRfAsked(1e9),
      m_bRunning(false),
      m_bDimSettings(false),
      m_bSelectionEnabled(true)
{
    initShellResources();
    setupUi(this);
    UpdateDimState();

    // The fields get their ranges and start values before they are connected, so nothing is
    // reported during construction.
    le_freq->setModeClock(m_dRfMin, m_dRfMax, m_dRf, 3);
    le_freq->setStepping(1e9);
    le_offset->setModedB(-120.0, 120.0, 0.0, 2);
    le_offset->setMaxPrecision(3);
    le_offset->setStepping(1.0);

    connectSelector(true);
    connectFreq(true);
    // connectFreq() leaves this connection alone; it switches only valueUpdated.
    connect(le_freq, &QtNumericEdit::askedUpdated, this, &GeneralDlg::slotRfAsked);
    connect(le_offset, &QtNumericEdit::valueUpdated, this, &GeneralDlg::rfofs_changed);
    connect(pb_menu, &QToolButton::clicked, this, &GeneralDlg::showCorrDlg);
    connect(pb_fqxsettings, &QToolButton::clicked, this, &GeneralDlg::showFQXDlg);
    connect(tb_manage, &QToolButton::clicked, this, &GeneralDlg::showVISAConn);

    SetRunLed(false);
    SetLogLed(false);
    l_gamma->setProperty(s_pIconProperty, QStringLiteral(":/22points/gamma-22-on.png"));
    l_spara->setProperty(s_pIconProperty, QStringLiteral(":/22points/sparam-22-on.png"));
    setFQX(false);
}

GeneralDlg::~GeneralDlg() = default;

// Qt::UniqueConnection makes a repeated connect harmless: scan_finished() without a
// clearSensorList() before it would otherwise have slotSensorSelected() run twice for one choice.
void GeneralDlg::connectSelector(bool bConnect)
{
    if (bConnect)
        connect(cb_sensor, qOverload<int>(&QComboBox::currentIndexChanged), this, &GeneralDlg::slotSensorSelected,
                Qt::UniqueConnection);
    else
        disconnect(cb_sensor, qOverload<int>(&QComboBox::currentIndexChanged), this,
                   &GeneralDlg::slotSensorSelected);
}

void GeneralDlg::connectFreq(bool bConnect)
{
    if (bConnect)
        connect(le_freq, &QtNumericEdit::valueUpdated, this, &GeneralDlg::rf_changed, Qt::UniqueConnection);
    else
        disconnect(le_freq, &QtNumericEdit::valueUpdated, this, &GeneralDlg::rf_changed);
}

void GeneralDlg::GetSensorSel(QString& sType, QString& sSerial, QString& sHost)
{
    const int iIndex = cb_sensor->currentIndex();
    if (iIndex < 0)
        return;
    sType = cb_sensor->itemData(iIndex, s_iRoleType).toString();
    sSerial = cb_sensor->itemData(iIndex, s_iRoleSerial).toString();
    sHost = cb_sensor->itemData(iIndex, s_iRoleHost).toString();
}

// Only stores the sensor; the selector follows at the next scan_finished().
void GeneralDlg::SetPrefSensor(const QString& sType, const QString& sSerial, const QString& sHost)
{
    m_sPrefType = sType;
    m_sPrefSerial = sSerial;
    m_sPrefHost = sHost;
}

void GeneralDlg::GetPrefSensor(QString& sType, QString& sSerial, QString& sHost)
{
    sType = m_sPrefType;
    sSerial = m_sPrefSerial;
    sHost = m_sPrefHost;
}

// With 5e9 asked, a maximum of 1e9 shows and reports 1e9; a later maximum of 1e10 brings 5e9 back.
void GeneralDlg::SetRfMinMax(double dMin, double dMax)
{
    m_dRfMin = dMin;
    m_dRfMax = dMax;
    // While the field is changed, rf_changed() must not run: it would store the limited value as
    // the one asked, and the user's frequency would be lost.
    connectFreq(false);
    le_freq->setMinVal(dMin);
    le_freq->setMaxVal(dMax);
    le_freq->setVal(m_dRfAsked);
    connectFreq(true);
    const double dShown = le_freq->getDoubleValue();
    showLimit();
    // Reports only a real change, and stores it first, so that a receiver calling getRf() gets the
    // new value.
    if (dShown != m_dRf) {
        m_dRf = dShown;
        emit rffreq_changed(dShown);
    }
}

void GeneralDlg::showLimit()
{
    // The field's tool tip says it too.
    if (!le_freq->isLimited()) {
        // Forgetting the text lets the same limit be logged again when it comes back after a
        // frequency within the range.
        m_sLimitTold.clear();
        return;
    }
    const QString sTold = tr("The frequency %1 is beyond the range of the selected sensor: %2 is used, and %1 is kept.")
                              .arg(le_freq->fmtValue(m_dRfAsked).trimmed(),
                                   le_freq->fmtValue(le_freq->getDoubleValue()).trimmed());
    // Repeated calls with the same asked and shown frequency write one line only.
    if (sTold != m_sLimitTold)
        Tracer::Info(sTold);
    m_sLimitTold = sTold;
}

void GeneralDlg::setRf(double dFreq)
{
    m_dRf = dFreq;
    le_freq->setVal(dFreq);
    // Set after setVal(): if the field reports a limited value, rf_changed() stores that as asked,
    // and this puts the given one back.
    m_dRfAsked = dFreq;
    showLimit();
}

// Leaves m_dRfAsked as it is: with 1e9 asked, updateRf(2e9) makes getRf() return 2e9, but the next
// SetRfMinMax() goes back to 1e9 if the range allows it.
void GeneralDlg::updateRf(double dFreq)
{
    m_dRf = dFreq;
    connectFreq(false);
    le_freq->setVal(dFreq);
    // Paints at once instead of waiting for the event loop.
    le_freq->repaint();
    connectFreq(true);
}

double GeneralDlg::getRf()
{
    return m_dRf;
}

// The connection stays on, unlike in updateRf(), so a change that the field reports goes out as
// rfofs_changed().
void GeneralDlg::setOfs(double dOfs)
{
    le_offset->setVal(dOfs);
}

double GeneralDlg::getOfs()
{
    return le_offset->getDoubleValue();
}

void GeneralDlg::SetRunLed(bool bRunning)
{
    m_bRunning = bRunning;
    showStatusIcon(l_runstatus, bRunning ? QStringLiteral(":/22points/running.png")
                                         : QStringLiteral(":/22points/stopped.png"));
}

bool GeneralDlg::GetRunLed()
{
    return m_bRunning;
}

void GeneralDlg::SetLogLed(bool bActive)
{
    showStatusIcon(l_logstatus, bActive ? QStringLiteral(":/22points/datalog_active.png")
                                        : QStringLiteral(":/22points/datalog_inactive.png"));
}

void GeneralDlg::setFQX(bool bShow)
{
    pb_fqxsettings->setVisible(bShow);
    l_fqxsettings->setVisible(bShow);
}

void GeneralDlg::EnableSensorSel(bool bEnable)
{
    m_bSelectionEnabled = bEnable;
    UpdateDimState();
}

void GeneralDlg::SetDimSettings(bool bDimSettings)
{
    m_bDimSettings = bDimSettings;
    UpdateDimState();
}

void GeneralDlg::UpdateDimState()
{
    le_freq->setEnabled(!m_bDimSettings);
    le_offset->setEnabled(!m_bDimSettings);
    // Two independent flags must both allow the selector: after SetDimSettings(true),
    // EnableSensorSel(true) leaves it disabled until SetDimSettings(false).
    cb_sensor->setEnabled(m_bSelectionEnabled && !m_bDimSettings);
}

void GeneralDlg::slotSParaChanged(int, bool bEnable)
{
    showStatusIcon(l_spara, bEnable ? QStringLiteral(":/22points/sparam-22-on.png")
                                    : QStringLiteral(":/22points/sparam-22-off.png"));
}

void GeneralDlg::slotGammaChanged(bool bGammaState, double, double)
{
    showStatusIcon(l_gamma, bGammaState ? QStringLiteral(":/22points/gamma-22-on.png")
                                        : QStringLiteral(":/22points/gamma-22-off.png"));
}

void GeneralDlg::clearSensorList()
{
    Tracer::Debug(QStringLiteral("GeneralDlg::clearSensorList()"));
    // Stays disconnected until scan_finished(). Otherwise the first entry added to the empty list
    // could become current and replace the preferred sensor before the scan is over.
    connectSelector(false);
    cb_sensor->clear();
}

void GeneralDlg::addSensor(const QString& sType, const QString& sSerial, const QString& sHost,
                           const QString& sAlias)
{
    cb_sensor->addItem(sensorSelectionName(sType, sSerial, sHost, sAlias));
    // addItem() appends, so the new entry is the last one. Its data follows only now, another
    // reason to keep the selector disconnected while the list is filled.
    const int iLast = cb_sensor->count() - 1;
    cb_sensor->setItemData(iLast, sHost, s_iRoleHost);
    cb_sensor->setItemData(iLast, sType, s_iRoleType);
    cb_sensor->setItemData(iLast, sSerial, s_iRoleSerial);
}

// Compares the data of the entries, not their text, which changes with the alias.
int GeneralDlg::findSensor(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    for (int i = 0; i < cb_sensor->count(); ++i) {
        if (sensorSelectionMatches(cb_sensor->itemData(i, s_iRoleType).toString(),
                                   cb_sensor->itemData(i, s_iRoleSerial).toString(),
                                   cb_sensor->itemData(i, s_iRoleHost).toString(), sType, sSerial, sHost))
            return i;
    }
    return -1;
}

void GeneralDlg::updateAlias(const QString& sType, const QString& sSerial, const QString& sHost,
                             const QString& sAlias)
{
    const int iIndex = findSensor(sType, sSerial, sHost);
    if (iIndex >= 0)
        cb_sensor->setItemText(iIndex, sensorSelectionName(sType, sSerial, sHost, sAlias));
}

void GeneralDlg::scan_finished()
{
    Tracer::Debug(QStringLiteral("GeneralDlg::scan_finished()"));
    const QString sType = m_sPrefType;
    const QString sSerial = m_sPrefSerial;
    const QString sHost = m_sPrefHost;
    const int iIndex = findSensor(sType, sSerial, sHost);
    if (iIndex >= 0) {
        cb_sensor->setCurrentIndex(iIndex);
        Tracer::Debug(QStringLiteral("  (preferred sensor %1,%2 found in list)").arg(sType, sSerial));
    } else {
        // On an empty list the index stays -1, and GetSensorSel() below then leaves the preferred
        // sensor for the next scan. Otherwise the first entry becomes the preferred one.
        cb_sensor->setCurrentIndex(0);
        Tracer::Debug(QStringLiteral("  (preferred sensor %1,%2 NOT found in list)").arg(sType, sSerial));
    }
    connectSelector(true);
    // Sent even if the index did not change, as the entries are new. During this first signal
    // GetPrefSensor() still gives the sensor wanted before the scan; during the second it gives
    // the selected one.
    emit sensor_changed();
    GetSensorSel(m_sPrefType, m_sPrefSerial, m_sPrefHost);
    emit sensor_changed();
}

void GeneralDlg::rf_changed(double dFreq)
{
    m_dRf = dFreq;
    m_dRfAsked = dFreq;
    showLimit();
    emit rffreq_changed(dFreq);
}

// Typing 2e11 while the field already stands at its limit of 1.1e11 changes no shown value; only
// the frequency asked moves, and rffreq_changed() is not sent from here.
void GeneralDlg::slotRfAsked(double dAsked)
{
    m_dRfAsked = dAsked;
    showLimit();
}

void GeneralDlg::sensor_info_receive(QString, QString) {}

void GeneralDlg::slotSensorSelected()
{
    // The user's choice becomes the preferred sensor before the signal, so the next scan looks for
    // it.
    GetSensorSel(m_sPrefType, m_sPrefSerial, m_sPrefHost);
    emit sensor_changed();
}
