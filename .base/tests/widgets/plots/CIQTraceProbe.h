/*
 * Provides two test aids for the I/Q plot: a subclass that exposes the plot's state, and a
 * temporary file that can be told to fail. The subclass can also lay out the bands without
 * painting and can plant ready-made columns, so drawing can be tested apart from the reduction of
 * samples. The file class writes float records and then limits what a later reader gets, which
 * lets a test imitate a file that cannot be opened or ends too soon.
 */
#pragma once

#include "CWidgetIQTrace.h"

#include <QRect>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

// The I/Q plot with its state readable by the tests, and its bands laid out
// over an area the way the paint frame does before it draws.
class CIQTraceProbe : public CWidgetIQTrace
{
public:
    // layoutBands() without an argument uses this size, so band positions are repeatable as long
    // as a test does not resize the plot.
    CIQTraceProbe() { resize(640, 400); }

    using CWidgetIQTrace::buildCsrConfig;
    using CWidgetIQTrace::m_bDotMode;
    using CWidgetIQTrace::m_bDragBr1;
    using CWidgetIQTrace::m_bDragBr2;
    using CWidgetIQTrace::m_bDragZoomCsr;
    using CWidgetIQTrace::m_bMeasuring;
    using CWidgetIQTrace::m_bMkrArea;
    using CWidgetIQTrace::m_bNewData;
    using CWidgetIQTrace::m_bRedraw;
    using CWidgetIQTrace::m_bSegments;
    using CWidgetIQTrace::m_bShowMouseInfo;
    using CWidgetIQTrace::m_bShowTimeDelta;
    using CWidgetIQTrace::m_cMovePos;
    using CWidgetIQTrace::m_cPressPos;
    using CWidgetIQTrace::m_cSegments;
    using CWidgetIQTrace::m_dDeltaTime;
    using CWidgetIQTrace::m_dLinMagMax;
    using CWidgetIQTrace::m_dYDivLog;
    using CWidgetIQTrace::m_pContextMenu;
    using CWidgetIQTrace::m_bGatesEnable;
    using CWidgetIQTrace::m_bLegend;
    using CWidgetIQTrace::m_bMagYRel;
    using CWidgetIQTrace::m_bMarker8Bits;
    using CWidgetIQTrace::m_bMarksEnable;
    using CWidgetIQTrace::m_bMkrBrackets;
    using CWidgetIQTrace::m_bSinglePoints;
    using CWidgetIQTrace::m_bTrcBrackets;
    using CWidgetIQTrace::m_bXUseTime;
    using CWidgetIQTrace::m_bZoomCsr;
    using CWidgetIQTrace::m_cColumns;
    using CWidgetIQTrace::m_cGates;
    using CWidgetIQTrace::m_cHorLines;
    using CWidgetIQTrace::m_cMarks;
    using CWidgetIQTrace::m_dAbsStartTime;
    using CWidgetIQTrace::m_dAbsStopTime;
    using CWidgetIQTrace::m_dBracket1;
    using CWidgetIQTrace::m_dBracket2;
    using CWidgetIQTrace::m_dFreqRange;
    using CWidgetIQTrace::m_dMagYRelRef;
    using CWidgetIQTrace::m_dSampleRate;
    using CWidgetIQTrace::m_dYRefLog;
    using CWidgetIQTrace::m_dZoomCsrTime;
    using CWidgetIQTrace::m_eDspMode;
    using CWidgetIQTrace::m_iSelGate;
    using CWidgetIQTrace::m_iYLines;
    using CWidgetIQTrace::m_lAbsStartSample;
    using CWidgetIQTrace::m_lSamples;
    using CWidgetIQTrace::m_sYLabel;
    using CWidgetIQTrace::m_ucMkrBracketFlags;
    using CWidgetIQTrace::plotCursors;
    using CWidgetIQTrace::plotMkrTraces;
    using CWidgetIQTrace::plotSectionGrid;
    using CWidgetIQTrace::zeroColumns;

    // Columns made by hand: iColumns copies of cColumn as if reduced from
    // lSamples samples; the next paint draws them without reducing.
    void setColumns(const CColumnData &cColumn, int iColumns, long long lSamples)
    {
        m_cData = QVector<complex>(1); // a paint draws traces only with data
        // This must come before the loop, since it would wipe the copies. Columns from iColumns
        // upwards stay as zeroColumns() leaves them, and iColumns must not exceed the number of
        // entries in m_cColumns.
        zeroColumns();
        for (int i = 0; i < iColumns; ++i)
            m_cColumns[i] = cColumn;
        m_lSamples = lSamples;
        m_bSinglePoints = false;
        // Cleared last on purpose for the test: with the flag set, the next paint would reduce
        // m_cData, a single default sample here, and overwrite the planted columns.
        m_bNewData = false;
    }

    // The overloads declared here hide the base class function of the same name, so the call has
    // to be qualified to reach it. No painter is involved; a null pointer is passed in its place.
    void layoutBands(const QRect &cArea) { CWidgetIQTrace::layoutBands(cArea, nullptr); }
    void layoutBands() { layoutBands(rect()); }

    QList<YSection> &bands() { return m_cSections; }
    const QList<YSection> &bands() const { return m_cSections; }
    const CColumnData &column(int i) const { return m_cColumns[i]; }
    const QString &suffix() const { return m_sSuffix; }
    bool newData() const { return m_bNewData; }
    bool singlePoints() const { return m_bSinglePoints; }
    long long samples() const { return m_lSamples; }
    int source() const { return m_iSource; }
    int sampleCount() const { return m_cData.size(); }
    int recordCount() const { return m_cStatData.size(); }
    int markerCount() const { return m_cMarkers.size(); }
    bool hasTempFile() const { return !m_cTempFile.isNull(); }
    double linMagMax() const { return m_dLinMagMax; }
    double linMagMin() const { return m_dLinMagMin; }
    int linMagDivs() const { return m_iLinMagDivs; }
    double magYRelRef() const { return m_dMagYRelRef; }
    const QMap<int, CHorLine> &horLines() const { return m_cHorLines; }
    const QFont &chartFont() const { return m_cSmallFont; }
    QColor colour(int iId) const { return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true); }
    // Writes the two limits directly and requests no repaint or new reduction, so a test has to
    // trigger whatever should follow.
    void setLinScale(double dMin, double dMax)
    {
        m_dLinMagMin = dMin;
        m_dLinMagMax = dMax;
    }
};

// A temporary file that can refuse to open and can end early, as a file
// that another process truncated would.
class CTestTempFile : public QTemporaryFile
{
public:
    bool bRefuseOpen = false;
    qint64 lReadLimit = -1; // bytes readable after opening; -1: all

    using QTemporaryFile::open;
    // The open() without arguments ends up here too, through the virtual call, so bRefuseOpen also
    // makes writeFloats() fail. Each attempt resets the byte count, which gives every new opening
    // the full read limit.
    bool open(OpenMode eMode) override
    {
        m_lRead = 0;
        return !bRefuseOpen && QTemporaryFile::open(eMode);
    }

    // Writes records of 4-byte little-endian floats and closes the file.
    bool writeFloats(const QVector<float> &cValues)
    {
        if (!open())
            return false;
        for (float f : cValues) {
            char pBytes[4];
            // The bytes are copied in the order of the host, so the file is little-endian when the
            // test runs on a little-endian machine.
            std::memcpy(pBytes, &f, 4);
            if (write(pBytes, 4) != 4)
                return false;
        }
        // Closing flushes the buffered data and lets the next open() start at the beginning. The
        // file itself stays on disk until the object is destroyed.
        close();
        return true;
    }

protected:
    qint64 readData(char *pData, qint64 lMax) override
    {
        // The limit counts bytes over the whole opening, and seeking back does not refund them.
        // With a limit of 10, a request for 16 is cut to 10 and the next one to 0, which is
        // answered with 0 bytes and not with an error.
        if (lReadLimit >= 0)
            lMax = std::min(lMax, lReadLimit - m_lRead);
        const qint64 lGot = lMax <= 0 ? 0 : QTemporaryFile::readData(pData, lMax);
        // A failed read returns -1. Without the max() it would lower the count and allow one byte
        // too many later.
        m_lRead += std::max<qint64>(lGot, 0);
        return lGot;
    }

private:
    qint64 m_lRead = 0;
};
