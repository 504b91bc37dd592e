/*
 * Gives tests read access to protected state of the charts and windows. Each struct derives from
 * the class it looks into, but only to be allowed to name the protected members; its static
 * functions take a reference to the real object, so no peek object is needed. They return copies,
 * so a test cannot change a window through them.
 */
#pragma once

#include "BaseDlg.h"
#include "CFqxDlg.h"
#include "CWidgetTimeslot.h"
#include "QtWidgetSpectrumEx.h"

// What the windows handed their charts and kept, read through the charts'
// and the windows' protected members without changing their types.
struct SpectrumPeek : QtWidgetSpectrumEx
{
    // Naming the member through the derived struct satisfies the protected access rule, while the
    // resulting pointer to member still applies to a plain base object, so no cast is needed.
    static QStringList info(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_pszInfoText); }
    static QString centre(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_sCenterText); }
    static int points(const QtWidgetSpectrumEx& c) { return (c.*(&SpectrumPeek::m_cSpectrum)).size(); }
    // Only the first reference curve is read, so the list must not be empty.
    static QList<double> hold(const QtWidgetSpectrumEx& c) { return (c.*(&SpectrumPeek::m_cRefCurves))[0]; }
    static double clock(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_dClockFreq); }
    static double marked(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_dMarkedRange); }
};

struct TimeslotPeek : CWidgetTimeslot
{
    static QStringList info(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::cInfoText); }
    static QString centre(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::sCenterText); }
    static QList<double> bars(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::cAvgLevels); }
    static bool shown(const CWidgetTimeslot& c) { return (c.*(&TimeslotPeek::iDataPresent)) != 0; }
    static double yMax(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYMax); }
    static double yMin(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYMin); }
    static double yDiv(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYDiv); }
};

struct WindowPeek : BaseDlg
{
    static double offset(const BaseDlg& c) { return c.*(&WindowPeek::m_dOffset); }
    static double frequency(const BaseDlg& c) { return c.*(&WindowPeek::m_dFreq); }
};

struct FqxDlgPeek : CFqxDlg
{
    static QString commands(const CFqxDlg& c) { return c.*(&FqxDlgPeek::m_sCommands); }
};
