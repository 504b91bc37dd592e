// Channel editing, the source selection, the feed announcements and the
// settings group "Monitor" of the limit monitor.
#include "MonitorDlg.h"

#include "MonitorSettingsFlags.h"

#include <QSettings>

namespace {

// Serves both as the first entry of cb_measurand and as the stored measurand of an unmapped
// channel, so the two must be spelled alike for findExact() to select it.
const QString s_sOff = QStringLiteral("OFF");
const QString s_sGroup = QStringLiteral("Monitor");

// Feed names have fields parted by colons: for "a:b:c" this gives "a" and measurandOf() gives "b
// /c".
QString measurementOf(const QString& sFeed)
{
    return sFeed.section(QLatin1Char(':'), 0, 0);
}

QString measurandOf(const QString& sFeed)
{
    return sFeed.section(QLatin1Char(':'), 1, 1) + QStringLiteral(" /") + sFeed.section(QLatin1Char(':'), 2, 2);
}

int findExact(const QComboBox* pCombo, const QString& sText)
{
    // Gives -1 when the text is not listed, and setCurrentIndex(-1) then leaves the combo box
    // without a selection.
    return pCombo->findText(sText, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

// Connects or cuts the signals of the edit widgets. Code that fills the widgets calls this with
// false before and true after; otherwise each setter would run readBack() and store a half-filled
// page in the channel.
void MonitorDlg::gui_setup_connections(bool bConnect)
{
    // The old connections are dropped also when connecting, so that repeated calls do not make one
    // edit arrive twice.
    for (const QMetaObject::Connection& cConnection : qAsConst(m_lstEditConnections))
        disconnect(cConnection);
    m_lstEditConnections.clear();
    if (!bConnect)
        return;
    const auto comboIndex = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto readInt = QOverload<int>::of(&MonitorDlg::gui_read_settings);
    // The measurement has a handler of its own because a new one needs another list of measurands;
    // the other widgets lead to readBack().
    m_lstEditConnections << connect(cb_measurement, comboIndex, this,
                                    [this](int iIndex) { selectMeasurement(cb_measurement->itemText(iIndex)); })
                         << connect(cb_measurand, comboIndex, this, readInt)
                         << connect(le_name, &QLineEdit::editingFinished, this,
                                    QOverload<>::of(&MonitorDlg::gui_read_settings))
                         << connect(cb_pwrunit, comboIndex, this, readInt);
    for (QCheckBox* pBox : {cb_warning, cb_error, cb_enable, cb_wrfile, cb_socket, cb_beep})
        m_lstEditConnections << connect(pBox, &QCheckBox::stateChanged, this, readInt);
    // Every entry, also one of the limit that the unit's range shows for a value beyond it.
    for (QtNumericEdit* pField : {le_warnmax, le_warnmin, le_errormax, le_errormin})
        m_lstEditConnections << connect(pField, &QtNumericEdit::askedUpdated, this,
                                        QOverload<double>::of(&MonitorDlg::gui_read_settings));
}

void MonitorDlg::slot_datasink_configure(QString sName)
{
    // The first item of the empty list becomes current and, while connected, selects its measurement.
    m_cFeeds.announce(cb_measurement, sName);
}

// Refills the measurand list with the feeds of sMeas. That leaves the list on its first entry, so
// a caller that wants the channel's own measurand shown calls gui_update_settings() afterwards.
void MonitorDlg::selectMeasurement(const QString& sMeas)
{
    gui_setup_connections(false);
    cb_measurand->clear();
    cb_measurand->addItem(s_sOff);
    QStringList lstMeasurands;
    for (const QString& sFeed : m_cFeeds.names()) {
        if (measurementOf(sFeed) == sMeas)
            lstMeasurands << measurandOf(sFeed);
    }
    // The combo box drops items beyond its maximum count, so this comes before they are added; the
    // extra one is for OFF. Three feeds give a maximum of 4.
    cb_measurand->setMaxCount(lstMeasurands.size() + 1);
    cb_measurand->addItems(lstMeasurands);
    // A mapping holds for one measurement only, so a new one sets all channels to OFF.
    // readSettings() sets m_sSourceMeas before it calls here, so the loaded mapping survives when
    // its measurement is the selected one.
    if (sMeas != m_sSourceMeas) {
        cb_measurand->setCurrentIndex(0);
        for (ChannelData& cChannel : m_vecChannels)
            cChannel.sMeasurand = s_sOff;
    }
    m_sSourceMeas = sMeas;
    gui_setup_connections(true);
}

// Shows the members in the widgets, the reverse of readBack(). The edit signals are cut
// throughout, since the widgets hold a mix of old and new values until the last one is set.
void MonitorDlg::gui_update_settings()
{
    if (m_iChannel < 0 || m_iChannel >= s_iChannels)
        return;
    const ChannelData& cChannel = m_vecChannels[m_iChannel];
    // m_iChannel counts from 0, the label from 1.
    l_feed->setText(tr("Ch %1").arg(m_iChannel + 1));
    gui_setup_connections(false);
    cb_measurand->setCurrentIndex(findExact(cb_measurand, cChannel.sMeasurand));
    le_name->setText(cChannel.sName);
    const QString sUnit = cChannel.unitText();
    cb_pwrunit->setCurrentIndex(cChannel.iPwrUnit);
    // Decibel limits get a range of -200 to 200 and no SI prefixes; other units get the wide range
    // with prefixes. Unit and range are set before the values below, so that each limit is shown
    // within the range of its own unit.
    const bool bDecibel = sUnit.contains(QLatin1String("dB"));
    for (QtNumericEdit* pField : {le_warnmax, le_warnmin, le_errormax, le_errormin}) {
        pField->setSuffix(sUnit);
        pField->setEnableSIPrefixPrint(!bDecibel);
        pField->setMinVal(bDecibel ? -200.0 : -1e9);
        pField->setMaxVal(bDecibel ? 200.0 : 1e9);
    }
    cb_warning->setChecked(cChannel.bWarn);
    le_warnmax->setVal(cChannel.dWarnUp);
    le_warnmin->setVal(cChannel.dWarnLo);
    cb_error->setChecked(cChannel.bErr);
    le_errormax->setVal(cChannel.dErrUp);
    le_errormin->setVal(cChannel.dErrLo);
    cb_enable->setChecked(m_bEnabled);
    cb_wrfile->setChecked(m_bWriteFile);
    cb_socket->setChecked(m_bTcpIp);
    m_pServerDlg->updateConfig();
    cb_beep->setChecked(m_bSound);
    gui_setup_connections(true);
    // Name, measurand and limits decide the rows, so the table is rebuilt after each change; its
    // status cells start again at "---".
    setupTable();
}

// Stores the whole page, whichever widget changed, so one handler serves all the edit signals. It
// relies on the page showing channel m_iChannel, which gui_update_settings() sees to after each
// change of channel.
void MonitorDlg::readBack()
{
    if (m_iChannel < 0 || m_iChannel >= s_iChannels)
        return;
    ChannelData& cChannel = m_vecChannels[m_iChannel];
    cChannel.sMeasurand = cb_measurand->currentText();
    cChannel.sName = le_name->text();
    cChannel.iPwrUnit = cb_pwrunit->currentIndex();
    // The limits as asked: a unit's range that shows one clamped does not change it.
    cChannel.bWarn = cb_warning->isChecked();
    cChannel.dWarnUp = le_warnmax->getAskedValue();
    cChannel.dWarnLo = le_warnmin->getAskedValue();
    cChannel.bErr = cb_error->isChecked();
    cChannel.dErrUp = le_errormax->getAskedValue();
    cChannel.dErrLo = le_errormin->getAskedValue();
    m_bEnabled = cb_enable->isChecked();
    m_bWriteFile = cb_wrfile->isChecked();
    m_bTcpIp = cb_socket->isChecked();
    m_bSound = cb_beep->isChecked();
    // A new unit changes the suffix and range of the limit fields, so the page is shown again.
    // This does not come back here, since the signals are cut while the widgets are filled.
    gui_update_settings();
}

// The overloads only fit the signatures of the different signals; the argument is ignored because
// readBack() asks the widgets.
void MonitorDlg::gui_read_settings() { readBack(); }
void MonitorDlg::gui_read_settings(int) { readBack(); }
void MonitorDlg::gui_read_settings(double) { readBack(); }
void MonitorDlg::gui_read_settings(bool) { readBack(); }

void MonitorDlg::gui_prev_channel()
{
    // Wraps around: from index 0, shown as Ch 1, to index 15, shown as Ch 16.
    m_iChannel = m_iChannel <= 0 ? s_iChannels - 1 : m_iChannel - 1;
    gui_update_settings();
}

void MonitorDlg::gui_next_channel()
{
    // From index 15 back to 0.
    m_iChannel = m_iChannel >= s_iChannels - 1 ? 0 : m_iChannel + 1;
    gui_update_settings();
}

void MonitorDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(s_sGroup);
    pSettings->setValue(QStringLiteral("mon.meas.val"), m_sSourceMeas);
    for (int i = 0; i < s_iChannels; ++i) {
        const ChannelData& cChannel = m_vecChannels[i];
        // The keys count from 1, so index 0 is stored under "ch1."; readSettings() must build the
        // same keys.
        const QString sPrefix = QStringLiteral("ch%1.").arg(i + 1);
        pSettings->setValue(sPrefix + QStringLiteral("measurand.val"), cChannel.sMeasurand);
        pSettings->setValue(sPrefix + QStringLiteral("name.val"), cChannel.sName);
        pSettings->setValue(sPrefix + QStringLiteral("warn.state"), monitorFlagValue(cChannel.bWarn));
        pSettings->setValue(sPrefix + QStringLiteral("warnup.val"), cChannel.dWarnUp);
        pSettings->setValue(sPrefix + QStringLiteral("warnlo.val"), cChannel.dWarnLo);
        pSettings->setValue(sPrefix + QStringLiteral("err.state"), monitorFlagValue(cChannel.bErr));
        pSettings->setValue(sPrefix + QStringLiteral("errup.val"), cChannel.dErrUp);
        pSettings->setValue(sPrefix + QStringLiteral("errlo.val"), cChannel.dErrLo);
        pSettings->setValue(sPrefix + QStringLiteral("pwrunit.val"), cChannel.iPwrUnit);
    }
    pSettings->setValue(QStringLiteral("mon.state.en"), monitorFlagValue(m_bEnabled));
    pSettings->setValue(QStringLiteral("mon.file.state"), monitorFlagValue(m_bWriteFile));
    pSettings->setValue(QStringLiteral("mon.beep.state"), monitorFlagValue(m_bSound));
    pSettings->setValue(QStringLiteral("mon.tcpip.state"), monitorFlagValue(m_bTcpIp));
    pSettings->setValue(QStringLiteral("mon.file.val"), m_cFileSettings.sFileName);
    // Called before endGroup(), so that the server's keys are written while the group is open;
    // readSettings() reads them at the same place.
    m_cServerSettings.write(pSettings);
    pSettings->endGroup();
}

// Loads all members before it touches a widget. An edit signal in between would run readBack() and
// overwrite loaded values with what the page still shows.
void MonitorDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(s_sGroup);
    m_sSourceMeas = pSettings->value(QStringLiteral("mon.meas.val")).toString();
    for (int i = 0; i < s_iChannels; ++i) {
        ChannelData& cChannel = m_vecChannels[i];
        const QString sPrefix = QStringLiteral("ch%1.").arg(i + 1);
        // A channel missing from the settings is unmapped, with both limit switches off and its
        // limits at 0.
        cChannel.sMeasurand = pSettings->value(sPrefix + QStringLiteral("measurand.val"), s_sOff).toString();
        cChannel.sName = pSettings->value(sPrefix + QStringLiteral("name.val")).toString();
        cChannel.bWarn = readMonitorFlag(pSettings, sPrefix + QStringLiteral("warn.state"), false);
        cChannel.dWarnUp = pSettings->value(sPrefix + QStringLiteral("warnup.val"), 0.0).toDouble();
        cChannel.dWarnLo = pSettings->value(sPrefix + QStringLiteral("warnlo.val"), 0.0).toDouble();
        cChannel.bErr = readMonitorFlag(pSettings, sPrefix + QStringLiteral("err.state"), false);
        cChannel.dErrUp = pSettings->value(sPrefix + QStringLiteral("errup.val"), 0.0).toDouble();
        cChannel.dErrLo = pSettings->value(sPrefix + QStringLiteral("errlo.val"), 0.0).toDouble();
        cChannel.iPwrUnit = pSettings->value(sPrefix + QStringLiteral("pwrunit.val"), 0).toInt();
    }
    m_bEnabled = readMonitorFlag(pSettings, QStringLiteral("mon.state.en"), false);
    // File and sound default to on, the monitor itself and the server to off, so with empty
    // settings a run opens no file until the monitor is enabled.
    m_bWriteFile = readMonitorFlag(pSettings, QStringLiteral("mon.file.state"), true);
    m_bSound = readMonitorFlag(pSettings, QStringLiteral("mon.beep.state"), true);
    m_bTcpIp = readMonitorFlag(pSettings, QStringLiteral("mon.tcpip.state"), false);
    m_cFileSettings.sFileName = pSettings->value(QStringLiteral("mon.file.val"), QStringLiteral("monitor.txt")).toString();
    m_cServerSettings.read(pSettings);
    pSettings->endGroup();

    gui_setup_connections(false);
    // Without a stored measurement the first listed one is taken, or none when the list is empty;
    // a stored one that is not listed leaves no selection.
    cb_measurement->setCurrentIndex(m_sSourceMeas.isEmpty() ? (cb_measurement->count() > 0 ? 0 : -1)
                                                            : findExact(cb_measurement, m_sSourceMeas));
    gui_setup_connections(true);
    // Called directly because setCurrentIndex() emits nothing when the index stays the same, and
    // its signal was cut anyway.
    selectMeasurement(cb_measurement->currentText());
    // Selects the channel's measurand in the list just refilled and shows the other loaded values.
    gui_update_settings();
}
