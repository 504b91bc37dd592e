/*
 * Runs the statistics dialog: it turns the controls into a sensor configuration for a CMeasCcdf
 * worker and shows the results on a plot. Changes of mode, points or AWGN reference end in
 * gui_settings_changed(), which sets the plot axes and then hands a StatConfig to the worker.
 * Results come back through meas_hasdata(), which gives the curve to the plot, reads the plot's
 * numeric results and sends them to the data sink. Both the axis limits and the sensor's reference
 * level are derived from m_dOffset. Plot and worker have to exist before the first settings pass.
 */
#include "StatisticsDlg.h"

#include "CFileDialogs.h"
#include "CGraphicsExport.h"
#include "CMeasCcdf.h"
#include "CWindowReport.h"
#include "CStatisticsPlot.h"
#include "CWidgetCcdf.h"
#include "SettingsPanel.h"
#include "Tracer.h"

#include <QGridLayout>
#include <QMenuBar>
#include <QSettings>
#include <QSignalMapper>

#include <iterator>

const char* const StatisticsDlg::_FEED_STATPAVW_ = "Statistics:Pav:W";

namespace {

// With an offset of 10 dB the axis runs from -20 to 30, and the sensor's reference level is -20.
constexpr double s_dRefBelowOffset = 30.0; // dB
// Equals 30 + 20, so the measured range ends at the right edge of the plot. Change the three
// constants together.
constexpr double s_dRange = 50.0;          // dB
constexpr double s_dXAboveOffset = 20.0;   // dB

// One distribution mode of the list, by its index.
struct Mode
{
    // Code sent to the sensor in StatConfig. It is not the list index: row 2 sends 3 and row 3
    // sends 2.
    int iFunction;
    CStatisticsPlot::Mode ePlot;
    double dXStep;
    // Selects the y axis in applyMode(): 0 to 1 without a unit if true, 1e-5 to 100 percent if
    // false.
    bool bLinear;
    bool bPkToAv;
    bool bRelative;
};

// The row order has to match the entries of cb_statmode, whose index picks the row. The first two
// rows measure the same function and differ only in the x axis.
const Mode s_acModes[] = {
    {0, CStatisticsPlot::CCDF, 5.0, false, true, false},
    {1, CStatisticsPlot::CCDF, 1.0, false, true, true},
    {3, CStatisticsPlot::PDF, 5.0, true, false, false},
    {2, CStatisticsPlot::CDF, 5.0, false, true, false},
};

} // namespace

StatisticsDlg::StatisticsDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CMeasDlg(CWindowIdentity::Statistics, pParent, eFlags), m_pPlot(nullptr)
{
    Ui_win_statistics::setupUi(this);
    QWidget* pSettings = newSettingsPanel<Ui_win_statistics_settings>(this, *this);
    pSettings->layout()->setAlignment(Qt::AlignTop);
    setSettingsWidget(pSettings);
    markSectionToggle(tb_function);
    markSectionToggle(tb_reference);
    le_points->setModeInteger(10000, 768000000, 1000000);
    le_points->setEnableSIPrefixPrint(true);

    auto* pMenuBar = new QMenuBar(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setObjectName(QStringLiteral("statisticsLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setMenuBar(pMenuBar);
    // The result is used without a check, so the factory has to deliver a widget by the time a
    // dialog is built.
    m_pPlot = CStatisticsPlot::factory()(this);
    pLayout->addWidget(m_pPlot, 0, 0);
    m_pPlot->configureMenuBar(pMenuBar);

    auto* pMeas = new CMeasCcdf(this, &device());
    setWorker(pMeas, false);
    setZeroControls(pb_zero, l_zero);
    connect(pMeas, &CMeasCcdf::data_available, this, &StatisticsDlg::meas_hasdata);
    connect(pMeas, &CMeasCcdf::reference_changed, this, &StatisticsDlg::meas_reference_changed);
    const auto changed = [this]() { gui_settings_changed(); };
    connect(le_points, &QtNumericEdit::valueUpdated, this, changed);
    connect(cb_statmode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(cb_awgnref, &QCheckBox::stateChanged, this, changed);
    connect(tb_function, &QToolButton::clicked, this, &StatisticsDlg::gui_show_function);
    connect(tb_reference, &QToolButton::clicked, this, &StatisticsDlg::gui_show_reference);
    m_pMapCapture = new QSignalMapper(this);
    m_pMapRemove = new QSignalMapper(this);
    QToolButton* const apCapture[] = {pb_capture_ref_1, pb_capture_ref_2, pb_capture_ref_3, pb_capture_ref_4};
    QToolButton* const apRemove[] = {pb_remove_ref_1, pb_remove_ref_2, pb_remove_ref_3, pb_remove_ref_4};
    for (int i = 0; i < 4; ++i) {
        connect(apCapture[i], &QToolButton::clicked, m_pMapCapture, QOverload<>::of(&QSignalMapper::map));
        // The mapped numbers start at 1, as the button names do: i = 2 maps pb_capture_ref_3 to
        // reference 3.
        m_pMapCapture->setMapping(apCapture[i], i + 1);
        connect(apRemove[i], &QToolButton::clicked, m_pMapRemove, QOverload<>::of(&QSignalMapper::map));
        m_pMapRemove->setMapping(apRemove[i], i + 1);
    }
    connect(m_pMapCapture, &QSignalMapper::mappedInt, this, &StatisticsDlg::gui_capture_ref);
    connect(m_pMapRemove, &QSignalMapper::mappedInt, this, &StatisticsDlg::gui_remove_ref);

    // Runs last because it needs the plot for the axes and the worker for the configuration.
    gui_settings_changed();
    m_pPlot->update();
}

// Deletes the worker here, while the members of this class still exist; they are gone once the
// base destructor runs.
StatisticsDlg::~StatisticsDlg()
{
    deleteWorker();
}

CMeasCcdf* StatisticsDlg::meas() const
{
    return workerAs<CMeasCcdf>();
}

QString StatisticsDlg::readingFeed(double dProbability)
{
    return QStringLiteral("Statistics:Reading@%1%:dB").arg(dProbability);
}

CMeasDlg::Texts StatisticsDlg::texts() const
{
    return {tr("Statistics measurement started."), tr("Statistics measurement stopped."),
            tr("Statistics measurement was forced to terminate.")};
}

void StatisticsDlg::prepareStart()
{
    m_pPlot->update();
}

// Simulation allows the dialog regardless of the sensor. Otherwise the sensor must offer
// statistics and must not be in the single OTA state.
bool StatisticsDlg::isEnabled()
{
    CDeviceVisa& cDevice = device();
    return cDevice.IsSimulation() || (cDevice.GetStatEnabled() && !cDevice.GetOTASingleEnabled());
}

void StatisticsDlg::req_datasink_channels()
{
    emit datasink_configure(QLatin1String(_FEED_STATPAVW_));
    bool bValid = false;
    double dProb = 0.0;
    double dValue = 0.0;
    // The loop ends when the plot has no reading with index i. bValid is ignored here, so a
    // channel is registered even if its reading has no value yet.
    for (int i = 0; m_pPlot->getNumericResult(i, &bValid, &dProb, &dValue); ++i)
        emit datasink_configure(readingFeed(dProb));
}

bool StatisticsDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    return selectSensor(sType, sSerial, sHost);
}

void StatisticsDlg::showSimulation(bool bSimulation)
{
    m_pPlot->setSimulation(bSimulation);
    m_pPlot->update();
}

// Sets up the plot for one row of s_acModes. The index is not checked here; gui_settings_changed()
// limits it first.
void StatisticsDlg::applyMode(int iMode)
{
    const Mode& cMode = s_acModes[iMode];
    m_pPlot->enableAwgnRefCurve(cb_awgnref->isChecked());
    m_pPlot->setMode(cMode.ePlot);
    m_pPlot->setXMin(m_dOffset - s_dRefBelowOffset);
    m_pPlot->setXMax(m_dOffset + s_dXAboveOffset);
    m_pPlot->setXStep(cMode.dXStep);
    if (cMode.bLinear) {
        m_pPlot->setYMin(0.0);
        m_pPlot->setYMax(1.0);
        m_pPlot->setYStep(0.1);
        m_pPlot->setYUnit(QString());
    } else {
        // Seven decades up to 100 percent. The lower limit stays above zero because zero has no
        // place on a logarithmic scale.
        m_pPlot->setYMin(1e-5);
        m_pPlot->setYMax(100.0);
        m_pPlot->setYStep(10.0);
        m_pPlot->setYUnit(QStringLiteral("%"));
    }
    m_pPlot->setYLin(cMode.bLinear);
    m_pPlot->enablePkToAvMeas(cMode.bPkToAv);
    m_pPlot->setXRelative(cMode.bRelative);
    if (cMode.bRelative)
        m_pPlot->setXRelMax(15.0);
    m_pPlot->update();
}

void StatisticsDlg::gui_settings_changed()
{
    // An empty selection gives index -1, which becomes 0; an index past the table becomes its last
    // row.
    const int iMode = qBound(0, cb_statmode->currentIndex(), int(std::size(s_acModes)) - 1);
    applyMode(iMode);
    CDeviceZrmZ::StatConfig cConfig;
    cConfig.dFreq = m_dFreq;
    cConfig.dOffset = m_dOffset;
    cConfig.lSamples = le_points->getLongValue();
    // Same value as the left edge set in applyMode(), so that sensor range and visible axis cover
    // the same levels.
    cConfig.dRefLevel = m_dOffset - s_dRefBelowOffset;
    cConfig.dRange = s_dRange;
    cConfig.iFunction = s_acModes[iMode].iFunction;
    cConfig.bGamma = m_bGammaEnable;
    cConfig.dGammaMag = m_dGammaMag;
    cConfig.dGammaPhase = m_dGammaPhase;
    cConfig.bSParam = m_bSParaEnable;
    cConfig.iSParamDevice = m_iSParaDevice;
    if (CMeasCcdf* pMeas = meas())
        pMeas->SetupStatistics(cConfig);
}

// Takes one result from the worker. The curve must go to the plot before the readings are fetched,
// since getNumericResult() takes them from the plot. All values of one result are sent with the
// same time.
void StatisticsDlg::meas_hasdata()
{
    CDeviceZrmZ::StatData cData;
    double dTime = 0.0;
    CMeasCcdf* pMeas = meas();
    if (!pMeas || !pMeas->getData(cData, &dTime))
        return;
    // An overranged result is dropped: the plot gets no new curve and the data sink no values. The
    // flag remembers that the warning is showing.
    if (cData.bOverrange) {
        m_pPlot->setCenterText(tr("! Level Overrange !"), true);
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrange = true;
        return;
    }
    m_pPlot->setData(cData.cValues, cData.cLevels, cData.dAvgPower);
    // Only the first good result after an overrange removes the warning; later ones leave the
    // centre text alone.
    if (m_bOverrange) {
        m_pPlot->setCenterText(QString(), false);
        m_bOverrange = false;
    }
    // An average the sensor did not give is no value.
    if (CWidgetCcdf::isAverage(cData.dAvgPower))
        emit datasink_send_data(QLatin1String(_FEED_STATPAVW_), cData.dAvgPower, dTime);
    bool bValid = false;
    double dProb = 0.0;
    double dValue = 0.0;
    for (int i = 0; m_pPlot->getNumericResult(i, &bValid, &dProb, &dValue); ++i) {
        // A reading the plot could not take from this curve is no value.
        if (bValid)
            emit datasink_send_data(readingFeed(dProb), dValue, dTime);
    }
    m_pPlot->update();
}

void StatisticsDlg::meas_reference_changed(double, double, double)
{
}

void StatisticsDlg::gui_show_function()
{
    w_function->setVisible(tb_function->isChecked());
}

void StatisticsDlg::gui_show_reference()
{
    w_reference->setVisible(tb_reference->isChecked());
}

void StatisticsDlg::gui_capture_ref(int iRef)
{
    m_pPlot->captureRefTrace(iRef);
    m_pPlot->update();
}

void StatisticsDlg::gui_remove_ref(int iRef)
{
    m_pPlot->removeRefTrace(iRef);
    m_pPlot->update();
}

void StatisticsDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Stat"));
    pSettings->setValue(QStringLiteral("stat.index.mode"), cb_statmode->currentIndex());
    // The field's upper limit of 768000000 fits into a 32-bit int, so the cast loses nothing.
    pSettings->setValue(QStringLiteral("stat.val.points"), int(le_points->getLongValue()));
    pSettings->setValue(QStringLiteral("stat.val.awgnref"), cb_awgnref->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("stat.func.vis"), tb_function->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("stat.ref.vis"), tb_reference->isChecked() ? 1 : 0);
    // The group is closed before the plot writes, so that the plot's keys do not land under
    // "Stat".
    pSettings->endGroup();
    m_pPlot->writeSettings(pSettings);
}

// Restores what writeSettings() stored, with the same keys and in the same group. Missing keys
// give mode 0, 1000000 points, no AWGN reference and both sections open.
void StatisticsDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Stat"));
    const int iMode = pSettings->value(QStringLiteral("stat.index.mode"), 0).toInt();
    // A stored index outside the list falls back to the first mode.
    cb_statmode->setCurrentIndex(iMode >= 0 && iMode < cb_statmode->count() ? iMode : 0);
    le_points->setVal(pSettings->value(QStringLiteral("stat.val.points"), 1000000).toDouble());
    cb_awgnref->setChecked(pSettings->value(QStringLiteral("stat.val.awgnref"), 0).toInt() != 0);
    tb_function->setChecked(pSettings->value(QStringLiteral("stat.func.vis"), 1).toInt() != 0);
    tb_reference->setChecked(pSettings->value(QStringLiteral("stat.ref.vis"), 1).toInt() != 0);
    pSettings->endGroup();
    // setChecked() does not emit clicked(), so the sections have to be shown or hidden by hand.
    gui_show_function();
    gui_show_reference();
    m_pPlot->readSettings(pSettings);
}

QImage StatisticsDlg::graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight)
{
    return CGraphicsExport::plotImage(*m_pPlot, bPrintColours, CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight));
}

void StatisticsDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    // The page is built in a callback that captures the arguments by reference, so it must run
    // before hardcopy() returns.
    CGraphicsExport::print(this, [&]() {
        CWindowReport cPage;
        cPage.sTitle = tr("Statistics Printout");
        // Whole thousands: 1000000 points print as "1000 k", and a remainder below 1000 is
        // dropped.
        cPage.lstRows << CWindowReport::sensorRows(QStringLiteral("Points:"),
                                                   QStringLiteral("%1 k").arg(le_points->getLongValue() / 1000),
                                                   reportSensor());
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}

void StatisticsDlg::savedata(QString sSeparator)
{
    const QString sFile = CFileDialogs::getSaveFileName(this, tr("Save data as"), QStringLiteral("/home/"),
                                                        QStringLiteral("*.csv"));
    // No name means that the user cancelled; nothing is written or reported.
    if (sFile.isEmpty())
        return;
    const QString sText = tr("Saving statistics data...");
    emit send_message(sText);
    Tracer::Info(sText);
    if (m_pPlot->save_data(sFile, sSeparator))
        Tracer::Info(tr("Done."));
    else
        Tracer::Error(tr("Failed."));
}

void StatisticsDlg::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    // The flag is turned round: bNoInvert true means that the image does not use the print
    // colours.
    sendToClipboard(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

void StatisticsDlg::savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    saveImageFile(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}
