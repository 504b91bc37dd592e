/*
 * Sets up the trace chart with its default view and two marker dialogs, and holds the setters
 * through which its state is changed. Setters that alter the time axis, the enabled traces or the
 * view mode also raise bRecompute; many others just store their value, and only a few request a
 * repaint. Marker edits arrive through MkrSettingsChanged, which SetOTAMode connects to one of the
 * two dialogs at a time.
 */
#include "CWidgetTrace.h"

#include <QAction>
#include <QCloseEvent>
#include <QHideEvent>

#include <algorithm>

CWidgetTrace::CWidgetTrace(QWidget *pParent, Qt::WindowFlags eFlags)
    : CWidgetBase(pParent, eFlags),
      bThickTraces(false),
      bReadingsHidden(false),
      pDlgMarkers(nullptr),
      pDlgOTAMarkers(nullptr),
      bContextEn(true),
      bLabelsEn(true),
      bZoomEn(true),
      bStarted(false),
      bViewPulseMeas(false),
      tPulseMeas(),
      tPulseSettings(),
      tFqxData(),
      dYMax(0.0),
      dYMin(0.0),
      dYLogMax(0.0),
      dYLogMin(0.0),
      dYLinMax(0.1),
      dYLinMin(0.0),
      dTrigLevdBm(0.0),
      dMinTrgLev(-40.0),
      dMaxTrgLev(20.0),
      dCsrH{0.0, 0.0},
      dOffsetdB(0.0),
      dOffsetFactor(1.0),
      bTrgLineDim(false),
      dTDiv(0.0),
      dTStart(0.0),
      dTrigT(0.0),
      dTrgOffset(0.0),
      dCsrV{0.0, 0.0},
      dHoldOff(0.0),
      dDropOut(0.0),
      bReadingsRight(false),
      iReadingsScroll(0),
      bLevelLabels(true),
      eViewMode(TRC_NORMAL),
      bTraceEnable{true, false, false},
      dGateAvg{0.0, 0.0, 0.0},
      dGatePeak{0.0, 0.0, 0.0},
      bGateValid(false),
      bMarkerDisplay(false),
      iDragMarker(-1),
      tMarker(),
      bTrigSymEn(true),
      iDragLine(0),
      bDragTrigLevel(false),
      bDragTrigTime(false),
      bCsrHEn(false),
      bCsrVEn(false),
      bModDepth(false),
      lInfoMeasTime(0),
      bInfoMeasTime(false),
      dtTrigWaitStart(QDateTime::currentDateTime()),
      dTrigWaitSecs(0.0),
      bTrigWaiting(false),
      dGrabLevel(0.0),
      dGrabTime(0.0),
      dZoomStackMin{},
      dZoomStackMax{},
      iZoomDepth(0),
      iPressX(0),
      iPressY(0),
      dZoomTime1(0.0),
      dZoomTime2(0.0),
      iMouseState(0),
      bOTAMode(false),
      dMinLogLevel(-100.0),
      bRecompute(true),
      iScanCounter(0),
      bRefTraceEnable{false, false, false},
      dRefTStart(0.0),
      dRefTSpan(0.0)
{
    cScanBuffer.maxScans = 256;

    // The dialogs must exist before SetOTAMode connects one of them and before updateConfig fills
    // them. The menu is built ahead of SetTraceName, which writes through the pActTrace pointers
    // that the initializer list leaves unset.
    pDlgMarkers = new CDlgMarkers(this);
    pDlgOTAMarkers = new CDlgOTAMarkers(this);
    buildContextMenu();

    // Without mouse tracking, Qt would deliver move events only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // This call makes the first settingsChanged connection; until then no dialog is connected to
    // the chart here.
    SetOTAMode(false);
    SetCenterText(QString());

    SetYMax(20.0);
    SetYMin(-60.0);

    m_bLinear = false;
    // dTDiv starts at 0.0, so this value passes the check for an unchanged setting. The start set
    // below lies five such divisions before time zero.
    SetTDiv(0.0001);
    dTStart = -0.0005;
    bRecompute = true;

    const QString asNames[3] = {QStringLiteral("Av"), QStringLiteral("Pk"), QStringLiteral("Rnd")};
    SetTraceName(asNames);

    SetInfoMeasTime(0, false);

    // tMarker is still value-initialized, so both dialogs begin with the markers disabled and the
    // delta markers related to the reference.
    pDlgMarkers->updateConfig(&tMarker);
    pDlgOTAMarkers->updateConfig(&tMarker);

    dCsrV[0] = -0.0002;
    dCsrV[1] = 0.0002;
    // The level cursors begin at the limits of the level axis, so this has to follow the SetYMax
    // and SetYMin calls above.
    dCsrH[0] = dYMax;
    dCsrH[1] = dYMin;

    ClearAll();
    ClearRef();
    bRecompute = true;
}

CWidgetTrace::~CWidgetTrace() = default;

void CWidgetTrace::SetOTAMode(bool bOTA)
{
    bOTAMode = bOTA;
    // Both dialogs are disconnected first, because a repeated call with the same mode would
    // otherwise add a second connection and run the slot twice for one edit.
    disconnect(pDlgMarkers, &CMarkerDialog::settingsChanged, this, &CWidgetTrace::MkrSettingsChanged);
    disconnect(pDlgOTAMarkers, &CMarkerDialog::settingsChanged, this, &CWidgetTrace::MkrSettingsChanged);
    // The cast gives the conditional expression a common type, as the two dialog classes are
    // different pointer types.
    CMarkerDialog *pInUse = bOTA ? static_cast<CMarkerDialog *>(pDlgOTAMarkers) : pDlgMarkers;
    connect(pInUse, &CMarkerDialog::settingsChanged, this, &CWidgetTrace::MkrSettingsChanged);
}

void CWidgetTrace::closeEvent(QCloseEvent *pEvent)
{
    pEvent->accept();
}

void CWidgetTrace::hideEvent(QHideEvent *pEvent)
{
    // The dialogs are windows of their own and would stay on screen after the chart is hidden, for
    // instance by a change of tab.
    pDlgMarkers->hide();
    pDlgOTAMarkers->hide();
    CWidgetBase::hideEvent(pEvent);
}

void CWidgetTrace::SetCenterText(const QString &sText)
{
    sCenterText = sText;
    update();
}

// These four only store the value; they neither raise bRecompute nor call update().
void CWidgetTrace::SetTrigLevdBm(double dLevel) { dTrigLevdBm = dLevel; }
void CWidgetTrace::SetTrgLineDim(bool bDim) { bTrgLineDim = bDim; }
void CWidgetTrace::SetHoldOff(double dTime) { dHoldOff = dTime; }
void CWidgetTrace::SetDropOut(double dTime) { dDropOut = dTime; }

void CWidgetTrace::SetTDiv(double dValue)
{
    // The negated comparison turns away NaN as well as zero and negative values. An unchanged
    // value returns early too, so a receiver of xrange_changed that sets the same value again
    // causes no endless exchange.
    if (!(dValue > 0.0) || dValue == dTDiv)
        return;
    dTDiv = dValue;
    bRecompute = true;
    emit xrange_changed(dValue);
}

// Takes negative starts, which show time before zero, and unlike SetTDiv sends no signal.
void CWidgetTrace::SetTStart(double dValue)
{
    dTStart = dValue;
    bRecompute = true;
}

void CWidgetTrace::SetTrigT(double dTime) { dTrigT = dTime; }
void CWidgetTrace::SetTrgOffset(double dTime) { dTrgOffset = dTime; }

void CWidgetTrace::SetCsrEn(bool bHorizontal, bool bVertical)
{
    bCsrHEn = bHorizontal;
    bCsrVEn = bVertical;
}

void CWidgetTrace::SetTraceEnable(const bool *pbEnable)
{
    // The caller has to pass an array of at least three entries.
    std::copy(pbEnable, pbEnable + 3, bTraceEnable);
    bRecompute = true;
}

void CWidgetTrace::SetTraceName(const QString *psNames)
{
    std::copy(psNames, psNames + 3, sTraceName);
    // The menu entries show the trace names, so their text is changed together with the stored
    // names.
    for (int k = 0; k < 3; ++k)
        pActTrace[k]->setText(sTraceName[k]);
}

void CWidgetTrace::SetViewMode(CWidgetTrace::TraceType eMode)
{
    eViewMode = eMode;
    bRecompute = true;
}

void CWidgetTrace::SetInfoMeasTime(long lMs, bool bShow)
{
    lInfoMeasTime = lMs;
    bInfoMeasTime = bShow;
    // Setting the measuring time also ends the waiting for a trigger, even when bShow is false.
    SetTrigWaiting(false, QDateTime::currentDateTime());
}

void CWidgetTrace::SetMarkerDisplayState(bool bShow) { bMarkerDisplay = bShow; }
void CWidgetTrace::SetViewPulseMeas(bool bShow) { bViewPulseMeas = bShow; }

// Drops the scans and the gate result but leaves the reference traces, which ClearRef switches
// off.
void CWidgetTrace::ClearAll()
{
    cScanBuffer.clear();
    bGateValid = false;
    update();
}

void CWidgetTrace::ClearRef()
{
    std::fill(bRefTraceEnable, bRefTraceEnable + 3, false);
    update();
}

// The setters from here on neither raise bRecompute nor call update(), so they do not by
// themselves bring a new value onto the screen.
void CWidgetTrace::setMinLogLevel(double dLevel) { dMinLogLevel = dLevel; }
void CWidgetTrace::SetMinTrgLev(double dLevel) { dMinTrgLev = dLevel; }
void CWidgetTrace::SetMaxTrgLev(double dLevel) { dMaxTrgLev = dLevel; }
void CWidgetTrace::SetTrigSymEn(bool bOn) { bTrigSymEn = bOn; }
void CWidgetTrace::SetPulseMeas(const TPulseMeasData &tData) { tPulseMeas = tData; }
void CWidgetTrace::SetPulseSettings(const TPulseSettings &tSettings) { tPulseSettings = tSettings; }
void CWidgetTrace::SetFqxData(const CFqxMeasData &tData) { tFqxData = tData; }
void CWidgetTrace::SetContextEn(bool bOn) { bContextEn = bOn; }
void CWidgetTrace::SetLabelsEn(bool bOn) { bLabelsEn = bOn; }
void CWidgetTrace::SetZoomEn(bool bOn) { bZoomEn = bOn; }
void CWidgetTrace::setStarted(bool bOn) { bStarted = bOn; }
