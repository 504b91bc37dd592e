/*
 * Runs a spectrum view on a capture worker. The constructor builds both, gui_settings_changed
 * composes a fixed capture set-up and passes it to the worker, and the worker's data_available
 * signal leads to meas_hasdata, which fetches a capture. The capture sets the view's clock
 * frequency, info lines and marked range before its spectrum is handed over, and then feeds the
 * maximum hold.
 */
#include "CDlgFQXSpectrum.h"

#include "CFQXSpectrumMeas.h"
#include "FqxInfoLines.h"
#include "QtWidgetSpectrumEx.h"
#include "SettingsPanel.h"

#include <QGridLayout>
#include <QSettings>

#include <cmath>

namespace {

const char s_szGroup[] = "FQXSigCheck";
constexpr double s_dRecordLength = 512.0;
constexpr double s_dStartClock = 2e8; // Hz, until a result brings the sample rate

// Converts a level in dB to a linear amplitude: 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
double amplitude(double dLevel)
{
    return std::pow(10.0, dLevel / 20.0);
}

} // namespace

CDlgFQXSpectrum::CDlgFQXSpectrum(QWidget* pParent, Qt::WindowFlags eFlags)
    : CFqxDlg(CWindowIdentity::FQXSpectrum, QStringLiteral("fqxsigcheck"), pParent, eFlags)
{
    Ui_win_dlgfqxspectrum::setupUi(this);
    setSettingsWidget(newSettingsPanel<Ui_win_fqxspectrumsettings>(this, *this));

    m_pView = new QtWidgetSpectrumEx(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pView, 0, 0);
    m_pView->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pView->setLevRange(150.0);
    m_pView->setViewMode(QtWidgetSpectrumEx::SMODE_SPECTRUM);
    m_pView->setEnableLegend(false);
    m_pView->setShowReading(true);
    m_pView->setClockFreq(s_dStartClock);

    auto* pMeas = new CFQXSpectrumMeas(this, &device());
    setWorker(pMeas, true);
    connect(pMeas, &CFQXSpectrumMeas::data_available, this, &CDlgFQXSpectrum::meas_hasdata);

    // Set only now that the view and the worker exist, because gui_settings_changed returns early
    // until then. The call below gives the worker its first configuration.
    m_bInitialised = true;
    gui_settings_changed();
}

CDlgFQXSpectrum::~CDlgFQXSpectrum()
{
    deleteWorker();
}

CFQXSpectrumMeas* CDlgFQXSpectrum::meas() const
{
    return workerAs<CFQXSpectrumMeas>();
}

CMeasDlg::Texts CDlgFQXSpectrum::texts() const
{
    return {tr("FQX signal check started."), tr("FQX signal check stopped."),
            tr("FQX signal check was forced to terminate.")};
}

CWidgetBase* CDlgFQXSpectrum::display() const
{
    return m_pView;
}

void CDlgFQXSpectrum::req_datasink_channels()
{
}

void CDlgFQXSpectrum::setURate(int iMSec)
{
    // Only stored here; the worker receives it with the next gui_settings_changed.
    m_iURate = iMSec;
}

void CDlgFQXSpectrum::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QLatin1String(s_szGroup));
    pSettings->endGroup();
}

void CDlgFQXSpectrum::readSettings(QSettings* pSettings)
{
    changeSettings([&]() {
        pSettings->beginGroup(QLatin1String(s_szGroup));
        pSettings->endGroup();
    });
}

void CDlgFQXSpectrum::gui_settings_changed()
{
    if (!m_bInitialised)
        return;
    FqxSigCheckConfig cConfig;
    // Filled first, so that the capture and trigger values assigned below have the last word.
    fillCommon(cConfig);
    cConfig.recordLength = s_dRecordLength;
    cConfig.iqData = false;
    cConfig.triggerEnabled = false;
    cConfig.triggerMode = 4;
    cConfig.triggerSource = 0;
    cConfig.triggerSlope = 1;
    cConfig.triggerDelay = 0.0;
    cConfig.triggerDropoutTime = 0.0;
    cConfig.triggerHoldoff = 0.0;
    cConfig.triggerHysteresis = 1.0;
    cConfig.triggerLevel = -30.0;
    if (CFQXSpectrumMeas* pMeas = meas())
        pMeas->SetupTrace(cConfig, m_iURate, m_pFqxSettings);
    applyDrawingSwitches();
}

void CDlgFQXSpectrum::meas_hasdata()
{
    FqxSigCheckData cData;
    CFqxMeasData cState;
    CFQXSpectrumMeas* pMeas = meas();
    if (!pMeas || !takeCapture(*pMeas, *m_pView, cData, cState))
        return;
    m_pView->setClockFreq(cData.sampleRate);
    m_pView->SetInfoText(FqxInfoLines::lines(cState, true));
    // Half the resolution bandwidth is passed: 1e7 gives 5e6.
    m_pView->setMarkedFreqRange(cState.resBandwidth / 2.0);
    m_pView->setSpectrumData(cData.spectrum);
    holdMaximum(cData.spectrum);
}

void CDlgFQXSpectrum::holdMaximum(const QVector<double>& cSpectrum)
{
    // The first spectrum after a start, or one with another number of points, replaces the hold
    // and sets no reference curve yet. After that each point keeps the larger amplitude: with 0.1
    // held, a level of -10 dB (about 0.316) replaces it and one of -30 dB (about 0.032) does not.
    if (m_cMaxHold.size() != cSpectrum.size()) {
        m_cMaxHold.resize(cSpectrum.size());
        for (int i = 0; i < cSpectrum.size(); ++i)
            m_cMaxHold[i] = amplitude(cSpectrum[i]);
        return;
    }
    for (int i = 0; i < cSpectrum.size(); ++i)
        m_cMaxHold[i] = std::max(m_cMaxHold[i], amplitude(cSpectrum[i]));
    m_pView->setRefCurve(m_cMaxHold, 1);
}

void CDlgFQXSpectrum::showStarted()
{
    // Emptying the hold makes its size differ from the next spectrum's, which is what makes
    // holdMaximum start over.
    m_cMaxHold.clear();
    m_pView->update();
}

void CDlgFQXSpectrum::showStopped()
{
    m_pView->update();
}

void CDlgFQXSpectrum::clearDisplay()
{
    m_pView->clear();
    m_pView->update();
}
