/*
 * Shows the continuous average and peak as a number, a bar and a trend, and passes them on to data
 * sinks. Each result goes from the worker's queue through meas_hasdata() to takeResult(), which
 * stores it in watts and forms the ratios to the reference; meas_update() and showValues() then
 * convert it to the chosen unit. Unit and relative mode therefore act on stored values and need no
 * new measurement. setSensor() and InitValues() bring the window back to absolute mode and start
 * values when the sensor changes.
 */
#include "ContAvDlg.h"

#include "CMeasContAv.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBar.h"
#include "CWidgetNumeric.h"
#include "CWidgetTrend.h"
#include "PowerVoltage.h"
#include "QArguments.h"
#include "SingleSensorResources.h"
#include "Tracer.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <cmath>

// The same strings announce the channels in req_datasink_channels() and tag the values in
// sendFeeds(), so a change here keeps both in step.
const char* const ContAvDlg::_FEED_CONTAVPAVW_ = "Continuous:Pav:W";
const char* const ContAvDlg::_FEED_CONTAVPPKW_ = "Continuous:Ppk:W";
const char* const ContAvDlg::_FEED_CONTAVREL_ = "Continuous:Pav,rel:1";
const char* const ContAvDlg::_FEED_CONTAVRELPERCENT_ = "Continuous:Pav,rel:%";
const char* const ContAvDlg::_FEED_CONTAVAVERCNT_ = "Continuous:Average:1";

namespace {

constexpr double s_dNoRatio = 9999.99;     // a ratio to a zero reference
constexpr double s_dNoRatioDbuv = 9999.9;
const char* const s_pszClassic = "--CLASSIC-LM";

double voltageRatio(double dRatio)
{
    return std::sqrt(std::fabs(dRatio));
}

} // namespace

ContAvDlg::ContAvDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CSingleSensorDlg(pParent, eFlags, QStringLiteral("Continuous")),
      m_pTrend(nullptr),
      m_pBar(nullptr),
      m_pReadout(nullptr),
      m_dAverage(0.001),
      m_dPeak(0.001),
      m_dRelAverage(1.0),
      m_dRelPeak(1.0),
      m_bRefValid(false),
      m_dRefAverage(0.001),
      m_dRefPeak(0.001),
      m_bRelative(false)
{
    initSingleSensorResources();
    Ui_win_contav::setupUi(this);
    buildSettingsPanel<Ui_win_contav_settings>(*this);
    setupUnitsAndFields(cb_unit, le_win, le_dutycycle);
    markSectionToggle(tb_averaging);
    markSectionToggle(tb_other);
    pb_zero->setEnabled(false);
    l_zero->setEnabled(false);

    // The three readouts are created before the controls are connected and before InitValues(),
    // because meas_update() writes to the numeric readout without a null check.
    m_pReadout = new CWidgetNumeric(w_numeric);
    hostReadout(w_numeric, m_pReadout);
    m_pBar = new CWidgetBar(w_bar);
    hostReadout(w_bar, m_pBar);
    m_pTrend = new CWidgetTrend(w_trend);
    hostReadout(w_trend, m_pTrend);

    initAvCntComboBox();

    attachWorker(new CMeasContAv(this, &device()), l_zero, pb_zero);
    connectControls();
    m_cChoices.attach(panel(), this);

    // The unit list shows the readout's unit from the start.
    cb_unit->setCurrentIndex(cb_unit->findData(m_iUnit));

    InitValues();
    m_pReadout->SetLevelWarning(false);
    m_pReadout->SetHold(false);
    pb_ref->setEnabled(false);
    pb_rel->setEnabled(false);

    const bool bClassic = QArguments::contains(QLatin1String(s_pszClassic));
    pb_analog->setVisible(!bClassic);
    pb_trendstat->setVisible(!bClassic);
    meas_update();
}

void ContAvDlg::connectControls()
{
    // The settings that concern the measurement share one handler, and the lambda drops the
    // differing signal arguments. Reference, relative mode and unit have handlers of their own,
    // which work on the results already held.
    const auto changed = [this]() { gui_settings_changed(); };
    connect(cb_filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(cb_avcnt, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(le_dutycycle, &QtNumericEdit::valueUpdated, this, changed);
    connect(le_win, &QtNumericEdit::valueUpdated, this, changed);
    connect(cb_dutycycle, &QCheckBox::clicked, this, changed);
    connect(cb_winmanual, &QCheckBox::clicked, this, changed);
    connect(cb_smoothing, &QCheckBox::clicked, this, changed);
    connect(pb_ref, &QPushButton::clicked, this, &ContAvDlg::gui_save_refpos);
    connect(pb_rel, &QPushButton::clicked, this, &ContAvDlg::gui_set_rel_abs);
    connect(cb_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ContAvDlg::gui_set_unit);
    connect(pb_trendstat, &QPushButton::toggled, this, &ContAvDlg::gui_trendSetVisible);
    connect(pb_analog, &QPushButton::toggled, this, &ContAvDlg::gui_barSetVisible);
    connect(tb_averaging, &QToolButton::clicked, this, &ContAvDlg::gui_show_averaging);
    connect(tb_other, &QToolButton::clicked, this, &ContAvDlg::gui_show_other);
}

bool ContAvDlg::isEnabled()
{
    // A three-antenna sensor belongs to the over-the-air window.
    return device().IsSimulation() || !device().GetOTASingleEnabled();
}

QString ContAvDlg::getMyName()
{
    return QStringLiteral("Continuous");
}

QPixmap ContAvDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_contav.png"));
}

void ContAvDlg::req_datasink_channels()
{
    // All five channels are announced, also those that sendFeeds() fills only in relative mode or
    // with a sensor that has the auxiliary values.
    for (const char* pszFeed : {_FEED_CONTAVPAVW_, _FEED_CONTAVPPKW_, _FEED_CONTAVREL_, _FEED_CONTAVRELPERCENT_,
                                _FEED_CONTAVAVERCNT_})
        emit datasink_configure(QLatin1String(pszFeed));
}

void ContAvDlg::prepareRun()
{
    m_pReadout->setValid(false);
    // A reference belongs to one run. Once it is invalid, the next switch to relative mode takes a
    // new one from the latest result.
    m_bRefValid = false;
}

void ContAvDlg::showRunState(bool bRunning)
{
    // Reference and relative mode build on the latest result, so they can be operated only during
    // a run.
    pb_ref->setEnabled(bRunning);
    pb_rel->setEnabled(bRunning);
}

void ContAvDlg::holdReadout()
{
    m_pReadout->SetHold(true);
}

void ContAvDlg::meas_hasdata()
{
    m_pBar->setUnitdBW(m_iUnit == CPowerValue::UNIT_DBW);
    CDeviceZrmZ::ContData cData;
    CFqxMeasData cFqx;
    int iCount = 0;
    CMeasContAv* pMeas = workerAs<CMeasContAv>();
    // Each call of the lambda takes one result and returns false when the queue is empty or there
    // is no worker. Every result taken is stored and sent to the sinks; only the drawing is
    // thinned out by m_cRefresh, so fast measurements lose no feed values.
    m_cDrain.batch([&] {
        if (!pMeas || !pMeas->getData(cData, cFqx, m_dMeasTime, iCount))
            return false;
        // Judged by the time of the measurement, which getData() has just written to m_dMeasTime,
        // not by the time of drawing.
        const bool bRefresh = m_cRefresh.pass(m_dMeasTime);
        takeResult(cData, cFqx);
        if (bRefresh) {
            m_pReadout->setValid(true);
            m_pReadout->SetHold(false);
            meas_update();
            // Bar and trend get plain ratios in relative mode and watts otherwise, which is why
            // gui_set_rel_abs() changes their scales along with the mode.
            const double dAverage = m_bRelative ? m_dRelAverage : m_dAverage;
            const double dPeak = m_bRelative ? m_dRelPeak : m_dPeak;
            m_pTrend->AddDataPoint(dAverage, dPeak);
            m_pBar->SetData(dAverage, dPeak);
            m_pTrend->update();
            m_pBar->update();
        }
        sendFeeds();
        return true;
    });
}

void ContAvDlg::takeResult(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqx)
{
    m_dAverage = cData.dAvg;
    m_dPeak = cData.dPeak;
    m_lCount = cData.iAvgCount;
    m_dAperture = cData.dAperture;
    m_bLevelWarning = cData.bOverrange;
    m_cFqxData = cFqx;
    // The ratios are linear power ratios: 2 mW against a reference of 1 mW gives 2.0. A zero
    // reference gives the fixed value instead of a division by zero. Without a valid reference the
    // ratios stay as they are, 1.0 after InitValues().
    if (m_bRefValid) {
        m_dRelAverage = m_dRefAverage == 0.0 ? s_dNoRatio : m_dAverage / m_dRefAverage;
        m_dRelPeak = m_dRefPeak == 0.0 ? s_dNoRatio : m_dPeak / m_dRefPeak;
    }
}

void ContAvDlg::sendFeeds()
{
    // The sinks get watts whatever unit the window shows.
    emit datasink_send_data(QLatin1String(_FEED_CONTAVPAVW_), m_dAverage, m_dMeasTime);
    if (device().GetContAvAuxEnabled())
        emit datasink_send_data(QLatin1String(_FEED_CONTAVPPKW_), m_dPeak, m_dMeasTime);
    if (m_bRelative) {
        emit datasink_send_data(QLatin1String(_FEED_CONTAVREL_), m_dRelAverage, m_dMeasTime);
        // Sent as the deviation from the reference: a ratio of 1.25 becomes 25 %, and a ratio of 1
        // becomes 0 %.
        emit datasink_send_data(QLatin1String(_FEED_CONTAVRELPERCENT_), (m_dRelAverage - 1.0) * 100.0, m_dMeasTime);
    }
    emit datasink_send_data(QLatin1String(_FEED_CONTAVAVERCNT_), double(m_lCount), m_dMeasTime);
}

void ContAvDlg::meas_update()
{
    m_cSound.update(m_bLevelWarning);
    const bool bAux = device().GetContAvAuxEnabled();
    m_pReadout->SetFqxData(m_cFqxData);
    m_pReadout->SetLevelWarning(m_bLevelWarning);
    // Set before showValues(), which may then switch the peak off again when it lies below the
    // gate.
    m_pReadout->EnablePeak(bAux);
    // The gate judges the peak without the level offset.
    const bool bPeakGate = m_dPeak / std::pow(10.0, m_dOffset / 10.0) >= _MIN_LEV_PK_W_;
    showValues(bAux, bPeakGate);
    m_pReadout->SetAveraging(long(m_lCount));
    m_pReadout->SetAperture(m_dAperture);
    m_pReadout->update();
}

// Picks the readout call by unit and mode. Relative dBuV goes the way of volts, with the reference
// as a voltage and the root of the power ratio, while dBm and dBW pass power ratios on. Units
// without a case of their own are shown in watts.
void ContAvDlg::showValues(bool bAux, bool bPeakGate)
{
    const auto gateBoth = [&]() {
        m_pReadout->EnablePeak(bPeakGate);
        m_pBar->SetEnPeak(bPeakGate);
    };
    const auto eUnit = CPowerValue::E_UNIT(m_iUnit);
    switch (m_iUnit) {
    case CPowerValue::UNIT_DBM:
    case CPowerValue::UNIT_DBW:
    case CPowerValue::UNIT_DBUV:
        if (m_bRelative && m_iUnit == CPowerValue::UNIT_DBUV) {
            m_pReadout->SetVoltageRel(voltageOf(m_dRefAverage), voltageRatio(m_dRelAverage));
            if (bAux) {
                gateBoth();
                m_pReadout->SetVoltagePkRel(voltageOf(m_dRefPeak), voltageRatio(m_dRelPeak));
            }
        } else if (m_bRelative) {
            m_pReadout->EnablePeak(bPeakGate);
            m_pReadout->SetLogValueRel(m_dRelAverage, m_dRefAverage, eUnit);
            m_pReadout->SetLogPkValuesRel(m_dRefPeak, m_dRelPeak, eUnit);
        } else {
            m_pReadout->SetLogValue(m_dAverage, eUnit);
            if (bAux) {
                const double dNone = m_iUnit == CPowerValue::UNIT_DBUV ? s_dNoRatioDbuv : s_dNoRatio;
                // The peak is passed with its ratio to the average, 4 mW over 1 mW giving 4. A
                // zero average, which would divide by zero, gets the fixed value of the unit.
                const double dRatio = m_dAverage == 0.0 ? dNone : m_dPeak / m_dAverage;
                gateBoth();
                m_pReadout->SetLogPkValues(m_dPeak, dRatio, eUnit);
            }
        }
        break;
    case CPowerValue::UNIT_V:
        if (m_bRelative) {
            m_pReadout->SetVoltageRel(voltageOf(m_dRefAverage), voltageRatio(m_dRelAverage));
            if (bAux) {
                gateBoth();
                m_pReadout->SetVoltagePkRel(voltageOf(m_dRefPeak), voltageRatio(m_dRelPeak));
            }
        } else {
            m_pReadout->SetVoltage(voltageOf(m_dAverage));
            if (bAux) {
                gateBoth();
                // Unlike the logarithmic call, this one takes peak and average as two voltages,
                // not as a ratio.
                m_pReadout->SetVoltagePk(voltageOf(m_dPeak), voltageOf(m_dAverage));
            }
        }
        break;
    default:
        if (m_bRelative) {
            m_pReadout->SetWattsRel(m_dRefAverage, m_dRelAverage);
            if (bAux) {
                gateBoth();
                m_pReadout->SetWattsPkRel(m_dRefPeak, m_dRelPeak);
            }
        } else {
            m_pReadout->SetWatts(m_dAverage);
            if (bAux) {
                gateBoth();
                m_pReadout->SetWattsPk(m_dPeak, m_dAverage);
            }
        }
        break;
    }
}

void ContAvDlg::InitValues()
{
    // 0.001 W is 0 dBm. Values and references start equal, which fits the ratios of 1.0.
    m_dAverage = m_dPeak = 0.001;
    m_lCount = 1;
    m_dAperture = 0.01;
    m_dRelAverage = m_dRelPeak = 1.0;
    m_bRefValid = false;
    m_dRefAverage = m_dRefPeak = 0.001;
    m_bRelative = false;
    m_cSound.reset();
    m_bLevelWarning = false;
    m_pReadout->setValid(false);
    m_pReadout->SetHold(false);
    meas_update();
}

void ContAvDlg::meas_error()
{
    // With the classic argument the error stops here and does not reach the handling of the base
    // class.
    if (!QArguments::contains(QLatin1String(s_pszClassic)))
        CSingleSensorDlg::meas_error();
}

void ContAvDlg::meas_range_changed(double dMin, double dMax)
{
    Tracer::Info(getMyName() + QStringLiteral(" using new power range [%1 dBm ... %2 dBm]").arg(dMin).arg(dMax));
    // The relative scale is fixed, so a new range is not applied now; gui_set_rel_abs() calls this
    // again with the cached levels on the way back to absolute mode.
    if (m_bRelative)
        return;
    // The scale ends on whole tens around the range: -67 to 23 dBm gives -70 to 30. A lower end
    // whose whole part is already a multiple of ten gets another ten below it, so -60 also gives
    // -70.
    double dLow = std::floor(dMin / 10.0) * 10.0;
    if (std::fmod(std::trunc(dMin), 10.0) == 0.0)
        dLow -= 10.0;
    const double dHigh = std::ceil(dMax / 10.0) * 10.0;
    m_pTrend->SetMin(dLow);
    m_pTrend->SetMax(dHigh);
    m_pBar->SetMin(dLow);
    m_pBar->SetMax(dHigh);
    m_pBar->SetLimitMax(dMax);
    // Converts dBm to watts: 30 dBm is 1 W, and -70 dBm is 1e-10 W.
    m_pReadout->setMinLevel(std::pow(10.0, (dMin - 30.0) / 10.0));
}

void ContAvDlg::gui_save_refpos()
{
    // Only the reference changes here; the ratios to it are formed in takeResult() with the next
    // result.
    m_dRefAverage = m_dAverage;
    m_dRefPeak = m_dPeak;
    m_bRefValid = true;
    meas_update();
}

void ContAvDlg::gui_set_rel_abs()
{
    m_bRelative = pb_rel->isChecked();
    if (m_bRelative) {
        // A reference saved earlier in the run is kept, so switching between the modes does not
        // move it.
        if (!m_bRefValid)
            gui_save_refpos();
        m_pBar->SetMin(-10.0);
        m_pBar->SetMax(10.0);
        m_pBar->SetStep(2.0);
        m_pBar->SetEnLimit(false);
        m_pBar->SetEnCentered(true);
        m_pTrend->SetMin(-10.0);
        m_pTrend->SetMax(10.0);
        m_pTrend->SetStep(2.0);
        m_pTrend->SetRelative(true);
    } else {
        // Works only because m_bRelative is already false here; otherwise the call would return
        // before setting the scales.
        meas_range_changed(device().getCacheMinLevel(), device().getCacheMaxLevel());
        m_pBar->SetStep(10.0);
        m_pBar->SetEnLimit(true);
        m_pBar->SetEnCentered(false);
        m_pTrend->SetStep(10.0);
        m_pTrend->SetRelative(false);
    }
    // The old points were watts and the new ones are ratios, or the other way round, and cannot
    // share one curve.
    m_pTrend->Clear();
    meas_update();
}

void ContAvDlg::gui_set_unit(int)
{
    // The unit comes from the item's data, not from its index, so the order of the list does not
    // matter.
    m_iUnit = cb_unit->currentData().toInt();
    meas_update();
}

void ContAvDlg::gui_trendSetVisible(bool bVisible)
{
    setRowVisible(w_xtrend, 2, bVisible);
}

void ContAvDlg::gui_barSetVisible(bool bVisible)
{
    setRowVisible(w_xbar, 1, bVisible);
}

// Shows or hides a splitter row and, if a shown row is below its minimum height, enlarges the
// window by what is missing, so that the other rows keep their heights. A row of 0 with a minimum
// of 120 makes the window 120 higher. Outside an MDI subwindow nothing is enlarged, and the row
// takes its space from the others.
void ContAvDlg::setRowVisible(QWidget* pRow, int iRow, bool bVisible)
{
    pRow->setVisible(bVisible);
    // Lets the layout settle first, so that the sizes read next already include the change of
    // visibility.
    QApplication::processEvents();
    QList<int> lstSizes = sp_main->sizes();
    if (!bVisible || lstSizes.size() < 3 || lstSizes[iRow] >= pRow->minimumHeight())
        return;
    const int d = pRow->minimumHeight() - lstSizes[iRow];
    lstSizes[iRow] = pRow->minimumHeight();
    if (auto* pSub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        pSub->resize(pSub->width(), pSub->height() + d);
        // The splitter must have its new height before setSizes(), which fits the given sizes into
        // the height it has at that moment.
        QApplication::processEvents();
    }
    sp_main->setSizes(lstSizes);
}

bool ContAvDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    // A refused sensor leaves the readouts and choices below untouched.
    if (!takeSensor(sType, sSerial, sHost))
        return false;
    const bool bAux = device().GetContAvAuxEnabled();
    m_pTrend->SetEnPeak(bAux);
    m_pTrend->SetStep(10.0);
    m_pTrend->Clear();
    m_pTrend->update();
    m_pBar->SetStep(10.0);
    m_pBar->SetEnPeak(bAux);
    m_pBar->SetEnLimit(true);
    m_pBar->SetEnCentered(false);
    m_pBar->update();

    m_pReadout->SetLevelWarning(false);
    m_pReadout->SetSimulation(!device().IsDeviceSupported());
    m_pReadout->SetFqxData(CFqxMeasData());
    // setChecked() does not emit clicked(), so gui_set_rel_abs() does not run. The absolute scale
    // settings are therefore made by hand above, and InitValues() resets m_bRelative.
    pb_rel->setChecked(false);
    InitValues();

    // A frequency-selective sensor averages by a fixed count; the mode
    // chosen for other sensors is kept for them.
    const bool bFqx = device().IsFreqSelective();
    m_cChoices.applySensor(panel(), bFqx, device().GetMaxAvCntCav(), device().GetContAvMinAperT(),
                           device().GetContAvMaxAperT());
    // Smoothing and duty cycle are only hidden by this loop for a frequency-selective sensor and
    // come back with the next sensor of another kind.
    for (QWidget* pWidget : {static_cast<QWidget*>(cb_smoothing), static_cast<QWidget*>(l_smoothing),
                             static_cast<QWidget*>(cb_dutycycle), static_cast<QWidget*>(le_dutycycle),
                             static_cast<QWidget*>(l_dutycycle)})
        pWidget->setVisible(!bFqx);
    m_pReadout->setToolTip(sType + QLatin1Char(' ') + sSerial);
    return true;
}

void ContAvDlg::setDisableLCD(bool bDisable)
{
    // One sheet serves the three frames that host the readouts, so they switch their look
    // together.
    const QString sSheet = CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame"), bDisable);
    for (QWidget* pWidget : {w_bar, w_trend, w_numeric})
        pWidget->setStyleSheet(sSheet);
}
