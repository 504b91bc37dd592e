/*
 * Gives the window tests read access to protected state of the charts and windows. Each struct
 * derives from the class it looks into and forms its member pointers through its own name, which
 * is what C++ access rules ask of a derived class. Such a pointer still belongs to the base class
 * that declares the member, so it applies to an ordinary chart or window without a cast, and no
 * peek object has to exist. The values come back as copies, so a later update of the chart does
 * not change what a test has kept.
 */
#pragma once

#include "BaseDlg.h"
#include "CFqxDlg.h"
#include "CWidgetConstellation.h"
#include "CWidgetIQTrace.h"
#include "CWidgetTimeslot.h"
#include "QtWidgetSpectrumEx.h"

// What the windows handed their charts and kept, read through the charts'
// and the windows' protected members without changing their types.
struct SpectrumPeek : QtWidgetSpectrumEx
{
    // The parentheses around the member pointer are needed: &SpectrumPeek::member names the
    // member, and .* then applies it to the chart passed in.
    static QStringList info(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_pszInfoText); }
    static QString centre(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_sCenterText); }
    // Counts the list that spectrum() returns, the levels handed to the view, and not the spectra
    // in the history.
    static int points(const QtWidgetSpectrumEx& c) { return (c.*(&SpectrumPeek::m_cSpectrum)).size(); }
    // The levels of the spectrum as handed to the view, in dB.
    static QList<double> spectrum(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_cSpectrum); }
    // Copies the first reference curve; further curves are not looked at.
    static QList<double> hold(const QtWidgetSpectrumEx& c) { return (c.*(&SpectrumPeek::m_cRefCurves))[0]; }
    static double clock(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_dClockFreq); }
    static double marked(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_dMarkedRange); }
    // The enumeration comes back as int, so a test casts the constant it compares with, as in
    // int(SMODE_SPECTRUM).
    static int mode(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_eMode); }
    static int history(const QtWidgetSpectrumEx& c) { return (c.*(&SpectrumPeek::m_cHistory)).size(); }
    static int bufferLength(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_iBufferLength); }
    static double levelRange(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumPeek::m_dLevelRange); }
    // The levels of the newest spectrum computed from samples; empty for none.
    static QList<double> newest(const QtWidgetSpectrumEx& c)
    {
        // Bound by reference so that only the last list is copied and not the whole history. New
        // spectra stand at the end, and last() must not be called on an empty list, hence the
        // test.
        const QList<QList<double>>& cHistory = c.*(&SpectrumPeek::m_cHistory);
        return cHistory.isEmpty() ? QList<double>() : cHistory.last();
    }
};

struct TimeslotPeek : CWidgetTimeslot
{
    static QStringList info(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::cInfoText); }
    static QString centre(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::sCenterText); }
    static QList<double> bars(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::cAvgLevels); }
    // The member is a number; any value but 0 counts as shown.
    static bool shown(const CWidgetTimeslot& c) { return (c.*(&TimeslotPeek::iDataPresent)) != 0; }
    static double yMax(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYMax); }
    static double yMin(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYMin); }
    static double yDiv(const CWidgetTimeslot& c) { return c.*(&TimeslotPeek::dYDiv); }
};

// Built on BaseDlg, so it serves each window derived from it.
struct WindowPeek : BaseDlg
{
    static double offset(const BaseDlg& c) { return c.*(&WindowPeek::m_dOffset); }
    static double frequency(const BaseDlg& c) { return c.*(&WindowPeek::m_dFreq); }
};

struct FqxDlgPeek : CFqxDlg
{
    static QString commands(const CFqxDlg& c) { return c.*(&FqxDlgPeek::m_sCommands); }
};

struct IQTracePeek : CWidgetIQTrace
{
    static int mode(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_eDspMode); }
    static QString yLabel(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_sYLabel); }
    static int samples(const CWidgetIQTrace& c) { return (c.*(&IQTracePeek::m_cData)).size(); }
    static QVector<complex> data(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_cData); }
    static double freqRange(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_dFreqRange); }
    static double stopTime(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_dAbsStopTime); }
    static double linMax(const CWidgetIQTrace& c) { return c.*(&IQTracePeek::m_dLinMagMax); }
};

struct ConstellationPeek : CWidgetConstellation
{
    static QVector<complex> points(const CWidgetConstellation& c) { return c.*(&ConstellationPeek::m_cPoints); }
    static double maxVoltage(const CWidgetConstellation& c) { return c.*(&ConstellationPeek::m_dMaxVoltage); }
    // The share of the density cells that the samples reach.
    static double coverage(CWidgetConstellation& c)
    {
        // The cells are filled from the points only by this call, so it has to come before the
        // count. It changes the widget, which is why this method takes a non-const reference.
        c.computeDensityPlot();
        int iLit = 0;
        // Each comparison adds 0 or 1, so a cell counts once however many samples fell into it.
        for (int i = 0; i < s_iCells; ++i)
            for (int j = 0; j < s_iCells; ++j)
                iLit += (c.*(&ConstellationPeek::m_pdDensity))[i][j] > 0.0;
        // The cast keeps the division from being an integer one. The result runs from 0.0 to 1.0;
        // a quarter of the cells lit gives 0.25.
        return double(iLit) / (s_iCells * s_iCells);
    }
};
