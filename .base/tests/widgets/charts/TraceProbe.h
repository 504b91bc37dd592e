/*
 * Gives tests three levels of access to the trace chart: its protected state and margins, a
 * variant that counts paint events instead of drawing, and a count of the connections to a signal.
 * The first variant keeps the chart's real painting; the second replaces it, so state that
 * painting would update stays as it was. Use the counting variant for questions about repainting
 * and the plain one where the drawn result matters.
 */
#pragma once

#include "CWidgetTrace.h"

#include <QObject>

// Opens the chart's state to the tests.
class CTraceAccess : public CWidgetTrace
{
public:
    using CWidgetTrace::CWidgetTrace;
    using CWidgetTrace::bCsrVEn;
    using CWidgetTrace::m_cBackdrop;
    using CWidgetTrace::bGateValid;
    using CWidgetTrace::bOTAMode;
    using CWidgetTrace::bRecompute;
    using CWidgetTrace::bRefTraceEnable;
    using CWidgetTrace::bTraceEnable;
    using CWidgetTrace::bTrigWaiting;
    using CWidgetTrace::cRefScan;
    using CWidgetTrace::cScanBuffer;
    using CWidgetTrace::dCsrH;
    using CWidgetTrace::dCsrV;
    using CWidgetTrace::dGateAvg;
    using CWidgetTrace::dGatePeak;
    using CWidgetTrace::dMinLogLevel;
    using CWidgetTrace::dOffsetFactor;
    using CWidgetTrace::dOffsetdB;
    using CWidgetTrace::dRefTSpan;
    using CWidgetTrace::dRefTStart;
    using CWidgetTrace::dTDiv;
    using CWidgetTrace::dTStart;
    using CWidgetTrace::dTrigWaitSecs;
    using CWidgetTrace::dYLinMax;
    using CWidgetTrace::dYLinMin;
    using CWidgetTrace::dYLogMax;
    using CWidgetTrace::dYLogMin;
    using CWidgetTrace::dYMax;
    using CWidgetTrace::dYMin;
    using CWidgetTrace::eViewMode;
    using CWidgetTrace::iScanCounter;
    using CWidgetTrace::pDlgMarkers;
    using CWidgetTrace::pDlgOTAMarkers;
    using CWidgetTrace::sTraceName;
    using CWidgetTrace::tMarker;
    using CWidgetTrace::tTrigWaitTimer;
    using CWidgetTrace::m_bLinear;
    using CWidgetTrace::bDragTrigLevel;
    using CWidgetTrace::tPulseSettings;
    using CWidgetTrace::tPulseMeas;
    using CWidgetTrace::tFqxData;
    using CWidgetTrace::sCenterText;
    using CWidgetTrace::lInfoMeasTime;
    using CWidgetTrace::iReadingsScroll;
    using CWidgetTrace::iMouseState;
    using CWidgetTrace::iDragLine;
    using CWidgetTrace::dZoomTime2;
    using CWidgetTrace::dZoomTime1;
    using CWidgetTrace::dGrabTime;
    using CWidgetTrace::dGrabLevel;
    using CWidgetTrace::dTrigLevdBm;
    using CWidgetTrace::dTrigT;
    using CWidgetTrace::dTrgOffset;
    using CWidgetTrace::dHoldOff;
    using CWidgetTrace::bViewPulseMeas;
    using CWidgetTrace::bTrigSymEn;
    using CWidgetTrace::bTrgLineDim;
    using CWidgetTrace::bStarted;
    using CWidgetTrace::bReadingsRight;
    using CWidgetTrace::bModDepth;
    using CWidgetTrace::bMarkerDisplay;
    using CWidgetTrace::bLabelsEn;
    using CWidgetTrace::bInfoMeasTime;
    using CWidgetTrace::bCsrHEn;
    using CWidgetTrace::iZoomDepth;
    using CWidgetTrace::dMinTrgLev;
    using CWidgetTrace::dMaxTrgLev;
    using CWidgetTrace::bDragTrigTime;
    using CWidgetTrace::iDragMarker;
    using CWidgetTrace::lTimeHistStart;
    using CWidgetTrace::lTimeHistStop;
    using CWidgetTrace::pContextMenu;
    using CWidgetTrace::pActShowStatus;
    using CWidgetTrace::pActRightSide;
    using CWidgetTrace::pActTrace;
    using CWidgetTrace::pActLevelLines;
    using CWidgetTrace::pActLLinesToWin;
    using CWidgetTrace::pActModDepth;
    using CWidgetTrace::pActTimeGate;
    using CWidgetTrace::pActTLinesToWin;
    using CWidgetTrace::pActView;
    using CWidgetTrace::pActClearPersistence;
    using CWidgetTrace::pActLog;
    using CWidgetTrace::pActLin;
    using CWidgetTrace::pActToRef;
    using CWidgetTrace::pActClearRef;
    using CWidgetTrace::_HandleMouseEvent;

    // Writes the members directly and requests no repaint, so a test that needs the new layout has
    // to trigger the painting itself.
    void setMargins(int iLeft, int iTop, int iRight, int iBottom)
    {
        m_iLeftMargin = iLeft;
        m_iTopMargin = iTop;
        m_iRightMargin = iRight;
        m_iBottomMargin = iBottom;
    }

    // The rectangle is just a carrier for four numbers: read x(), y(), width() and height() as
    // left, top, right and bottom margin. With margins 10, 20, 30 and 40, width() is 30, while
    // right() would give 10 + 30 - 1 = 39.
    QRect margins() const { return QRect(m_iLeftMargin, m_iTopMargin, m_iRightMargin, m_iBottomMargin); }
};

// Counts the paints that the chart's repaint requests cause.
class CTraceProbe : public CTraceAccess
{
public:
    using CTraceAccess::CTraceAccess;

    // Counts delivered events, not requests: Qt merges several update() calls into one paint
    // event, and delivers it only once the event loop runs and the widget is visible.
    int iPaints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++iPaints; }
};

// How many connections a signal of an object has; QObject::receivers is
// protected, but a pointer to it may be taken through a derived class.
struct CReceivers : QObject
{
    // pszSignal has to be in the form that the SIGNAL() macro produces, and pObject must not be
    // null.
    static int count(const QObject *pObject, const char *pszSignal)
    {
        // The member is declared in QObject, so the pointer has QObject's type and works on an
        // object that is no CReceivers.
        int (QObject::*pfnReceivers)(const char *) const = &CReceivers::receivers;
        return (pObject->*pfnReceivers)(pszSignal);
    }
};
