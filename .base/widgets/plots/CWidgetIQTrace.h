#pragma once

#include "CWidgetBase.h"
#include "ComplexSample.h"
#include "VkFileIO.h"

#include <QChar>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QTemporaryFile;
class QWheelEvent;

// The geometry of one horizontal band of the I/Q plot. Fractions are of the
// useful height; the paint frame fills the pixel fields at every pass.
struct YSection
{
    double dHeight = 0.0;
    double dTop = 0.0;
    int iHeight = 0;
    int iTopMargin = 0;
    int iBottomMargin = 0;
    int iYOffset = 0;
    double dYMax = 1.0; // top tick position on the band's normalised scale
    double dTStart = 0.0;
    double dTStop = 0.0;
    int iWidth = 0;
    int iLeftMargin = 0;
    int iRightMargin = 0;
    int iXOffset = 0;
    QPainter *pPainter = nullptr; // of the current paint pass, not owned
    int iLastHeight = 0;          // remembered by hasChanged; 0: nothing
    int iLastWidth = 0;
    QPixmap cPixmap; // cached trace drawing

    int usefulHeight() const { return iHeight - iTopMargin - iBottomMargin; }
    int usefulWidth() const { return iWidth - iLeftMargin - iRightMargin; }
    int width() const { return iWidth; }
    int height() const;
    int leftBorder() const { return iLeftMargin + iXOffset; }
    int rightBorder() const { return iWidth + iXOffset - iRightMargin; }
    // Bands below the first share their top row with the band above.
    int topBorder() const;
    int bottomBorder() const;
    bool contains(int iX, int iY) const;
    bool contains(const QPoint &cPos) const { return contains(cPos.x(), cPos.y()); }
    int getXFromTime(double dTime) const;
    double getTimeFromX(int iX) const;
    // dYMax lands 10 px below the band's top, 0 lands 10 px above its bottom.
    int scaleY(double dValue) const;
    // The inverse of scaleY for dYMax = 1.
    double getY(int iY) const;
    // Whether rows can be mapped: a positive scale top and span.
    bool hasScale() const { return dYMax > 0.0 && scaleSpan() > 0.0; }
    bool isValid() const { return pPainter != nullptr; }
    // True once per new size; clearing iLastHeight or iLastWidth forces true.
    bool hasChanged();

private:
    int scaleTop() const;
    double scaleSpan() const;
};

// A gate drawn over the plot; iId is reported by gateSelected.
struct CGate
{
    int iId = 0;
    double dStart = 0.0;
    double dStop = 0.0;
    int iColor = 0;
};

// A symbol drawn at a time.
struct CMark
{
    qint64 lReserved = 0; // not used by the plot
    double dTime = 0.0;
    QChar cSymbol;
};

// The I/Q time-domain plot: complex samples, a real-valued series or
// statistics records against time, reduced into 1024 columns before drawing
// so that any amount of data is drawn at a fixed cost. GUI thread only.
class CWidgetIQTrace : public CWidgetBase
{
    Q_OBJECT

public:
    enum eDspMode {
        DSP_IQ = 0,
        DSP_PHASE = 1,
        DSP_FREQ = 2,
        DSP_LEVEL = 3,
        DSP_LEVEL_AVG = 4,
        DSP_POWER = 5,
        DSP_POWER_AVG = 6,
        DSP_VOLTAGE = 7,
        DSP_VOLTAGE_AVG = 8,
        DSP_SERIES = 9,
        DSP_PDW = 10
    };
    enum eGrid { GRID_IQ = 0, GRID_MARKERS, GRID_LOG, GRID_PHASE, GRID_LINEAR, GRID_FREQ, GRID_SERIES };
    enum eTrace { TRACE_I = 0, TRACE_Q = 1 };
    enum E_LINE_TYPE { LINE_LEVEL = 0, LINE_TIMING = 1, LINE_MARKER = 2 };
    enum { SRC_IQ = 0, SRC_AM = 1, SRC_VOLTAGE = 2, SRC_STAT = 3 };

    static constexpr int s_iColumns = 1024;

    struct CStatData
    {
        double dMinI = 0.0;
        double dMaxI = 0.0;
        double dMinQ = 0.0;
        double dMaxQ = 0.0;
        double dMin = 0.0;
        double dMax = 0.0;
        double dAvg = 0.0;
    };

    // One reduction column; iCount 0 is an empty column.
    struct CColumnData
    {
        double dMinI, dMinQ;
        double dMaxI, dMaxQ;
        double dMinMag, dMaxMag;
        double dAvgMag;
        double dMinPhase, dMaxPhase; // of the samples with the smallest and largest |phase|
        double dMinStep, dMaxStep;   // phase steps from the previous sample, -pi..pi
        int iCount;
        unsigned char ucMkrSet;   // bits that were 1 in some sample
        unsigned char ucMkrClear; // bits that were 0 in some sample
    };

    struct CHorLine
    {
        int iColor = 0;
        double dLevel = 0.0;
        double dStart = 0.0;
        double dDuration = 0.0;
        QString sText;
        E_LINE_TYPE eType = LINE_LEVEL;
    };

    explicit CWidgetIQTrace(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetIQTrace() override;

    void setData(QVector<CStatData> cRecords);
    void setData(QList<complex> const &cSamples);
    void setData(QList<complex> const &cSamples, QList<unsigned char> const &cMarkers);
    void setData(QVector<complex> const &cSamples, QVector<unsigned char> const &cMarkers);
    void setData(QSharedPointer<QTemporaryFile> cFile);
    void addData(complex const &cSample);
    void setAmData(QList<double> const &cValues);
    void setAmData(QSharedPointer<QTemporaryFile> cFile);
    void setVoltageData(QList<double> const &cValues);

    void setTraceMode(eDspMode eMode);
    void enMkrArea(bool bOn);
    void enLegend(bool bOn);
    void enMkrBrackets(bool bOn);
    void enTrcBrackets(bool bOn);
    void enZoomCsr(bool bOn);
    void setMkrBracketFlags(unsigned char ucFlags);
    void setBracketTime(int iBracket, double dTime);
    void getBracketTime(double &dBr1, double &dBr2) const;
    void setZoomCsrTime(double dTime, bool bUpdateLen);
    void setSegmentEnabled(bool bOn);
    void setSegmentInfo(QVector<VkFileIO::CMSEGDef> const &cSegments);
    void setSuffix(QString sSuffix);
    void setDotMode(bool bOn);
    void showTiming(bool bOn);
    void showMarker(bool bOn);
    void showMouseInfo(bool bOn);
    void showTimeDelta(bool bOn);
    void configMarkerLimits(QList<double> cLimits);
    void setHorLine(int iId, QString const &sText, double dLevel, double dStart, double dDuration,
                    E_LINE_TYPE eType, int iColor);
    void clrHorLine(int iId);
    void setFreqRange(double dRange);
    void setSampleRate(double dRate);
    void setLinMagAutoY(bool bOn);
    void setLinMagMax(double dMax);
    void setLinMagDivs(int iDivs);
    void setFmtUseG(bool bOn);
    void setMagYRel(bool bRel, double dRef);
    void setYLabel(QString sLabel);
    void setYRefLog(double dRef);
    void setYDivLog(double dDiv);
    void setYLines(int iLines);
    void setAbsStartSample(long long lSample);
    void setAbsStartTime(double dTime);
    void setAbsStopTime(double dTime);
    void setXUseTime(bool bOn);
    void setMarker8Bits(bool bOn);
    void setGatesList(QList<CGate> const &cGates);
    void setGatesEnable(bool bOn);
    void setMarksList(QList<CMark> const &cMarks);
    void setMarksEnable(bool bOn);

    bool validTimeEntries() const;
    // The magnitude of the samples at a time, linearly interpolated; 0.0
    // without samples or outside the view.
    double getDataAtTime(double dTime) const;
    // The value that row iY of band iSection stands for on the scale of grid
    // kind iGrid; 0.0 for a band that does not exist.
    double getY(int iY, int iGrid, int iSection) const;
    // The fraction of a band's scale at which a level of the grid kind lies.
    double levelFraction(double dLevel, eGrid eKind) const;
    // Gates, reference and horizontal lines, marker limits, frame, grid with
    // labels, divisions and division text of one band; sets its dYMax.
    void plotSectionGrid(YSection &cBand, CWidgetIQTrace::eGrid eKind);
    // The zoom cursor and the brackets that lie in the view, in this order,
    // with their colours and the directions of their serifs (+1, -1 or 0).
    void buildCsrConfig(QList<double> &cTimes, QList<QColor> &cColors, QList<double> &cDirections, bool bZoomCsr,
                        bool bBrackets) const;
    // The serif length of a cursor direction: 3 px right, 3 px left or none.
    static int serif(double dDirection);
    // Marks and cursors over one trace band.
    void plotCursors(YSection &cBand);
    // The marker bits as digital traces in lanes of the marker band.
    void plotMkrTraces(YSection &cBand);
    // The trace painters of the display modes: the column envelope of one
    // band from its cached image, the legend and the cursors.
    void plotIQTrace(YSection &cBand, CWidgetIQTrace::eTrace eTrace);
    void plotPhaseTrace(YSection &cBand);
    void plotFreqTrace(YSection &cBand);
    void plotMagTrace(YSection &cBand, CWidgetIQTrace::eDspMode eMode);
    void plotVoltageTrace(YSection &cBand);
    void plotPdwTrace(YSection &cBand);
    // A magnitude as a level in dB within ten divisions below the reference.
    double getLogMag(double dMag) const;
    // Paints the whole plot into cRect of another paint device.
    void PaintToObj(QPainter &cPainter, QRect &cRect);
    void autoScale();
    // Reduces the data into the columns when they changed; a pass that ends
    // early leaves them marked new, so that the next call tries again.
    void computeTrace();

signals:
    void mouseLeftPress(int iSample);
    void mouseRightPress(int iSample);
    void mouseZoomSet(double dTime);
    void bracketChanged();
    void zoom_in();
    void zoom_out();
    void mouseCsrData(long long lSample, complex cData, double dFreq);
    void gateSelected(int iGate);

public slots:
    void clear(bool bUpdate);
    void clear();

private slots:
    void slotCenterCursor();
    void slotCenterBr1();
    void slotCenterBr2();

protected:
    bool event(QEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    // The paint pass over the widget, or over *pRect of another device.
    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);
    // Gives every band the geometry and painter of a pass over cArea.
    void layoutBands(const QRect &cArea, QPainter *pPainter);
    void plotSegments();
    void plotMeasuring(QPainter &cPainter);

    // One envelope of a trace band: its colour and the fractions of the
    // band's scale at which a column's upper and lower edge lie.
    struct COutline
    {
        QColor cColor;
        std::function<double(const CColumnData &)> fnUpper;
        std::function<double(const CColumnData &)> fnLower;
    };
    // The common course of the trace painters; an empty legend draws none.
    void plotTraceBand(YSection &cBand, const QVector<COutline> &cOutlines, const QString &sLegend,
                       bool bLegendFont, bool bPhaseMask);
    void buildOutline(YSection &cBand, const QVector<int> &cX, const COutline &cOutline,
                      QVector<QPoint> &cPoints) const;
    void drawOutline(QPainter &cPainter, const QVector<QPoint> &cPoints, const QColor &cColor) const;
    void drawBandLegend(YSection &cBand, const QString &sText, const QColor &cColor, bool bLegendFont);
    // The pixel columns of the reduction columns in use.
    QVector<int> columnPositions(const YSection &cBand, double *pdEndTime = nullptr) const;
    // The start and stop of a gate as fractions of the view, limited to
    // 0..1; false when the gate lies wholly before or after the view.
    bool gateInView(const CGate &cGate, double &dStart, double &dStop) const;
    // The gate with the given count among the gates in the view; null for none.
    const CGate *gateOfCount(int iCount) const;
    // What the band images depend on besides size and data: scales, view,
    // mode, drawing switches and trace colours.
    QVector<double> imageKey() const;
    // The time under a pixel column of band 0, moved onto the sample grid.
    double sampleTimeAt(int iX) const;

    // Half-span of the frequency scale: fs/2 when no positive range is set.
    double freqRange() const;
    // The factor from a phase step to the frequency scale's half-span.
    double freqStepScale() const;
    // Values count as equal within 1e-12 of the smaller magnitude.
    static bool nearlyEqual(double dA, double dB);
    void storeBracket(double &dBracket, double dTime);
    void dropTempFile();
    void markNewData(int iSource, bool bAutoScale);
    void zeroColumns();
    void reduceRecords();
    // False when a temporary file ends before its size said.
    bool reduceSamples();
    bool openTempFile();

    QMenu *m_pContextMenu;
    QString m_sYLabel;
    QString m_sSuffix;
    bool m_bShowTimeDelta;
    bool m_bNewData;
    QVector<complex> m_cData;
    QVector<CStatData> m_cStatData;
    QVector<unsigned char> m_cMarkers;
    QSharedPointer<QTemporaryFile> m_cTempFile;
    int m_iSource;
    long long m_lSamples;
    std::array<CColumnData, s_iColumns> m_cColumns;
    QList<YSection> m_cSections;
    bool m_bMkrArea;
    eDspMode m_eDspMode;
    bool m_bSinglePoints;
    unsigned char m_ucMkrBracketFlags;
    bool m_bLegend;
    bool m_bMkrBrackets;
    bool m_bTrcBrackets;
    double m_dBracket1;
    double m_dBracket2;
    bool m_bZoomCsr;
    double m_dZoomCsrTime;
    double m_dSampleRate;
    double m_dFreqRange;
    double m_dYRefLog;
    double m_dYDivLog;
    int m_iYLines;
    bool m_bLinMagAutoY;
    double m_dLinMagMax;
    double m_dLinMagMin;
    int m_iLinMagDivs;
    bool m_bFmtUseG;
    bool m_bMagYRel;
    double m_dMagYRelRef;
    long long m_lAbsStartSample;
    double m_dAbsStartTime;
    double m_dAbsStopTime;
    bool m_bXUseTime;
    bool m_bGatesEnable;
    QList<CGate> m_cGates;
    int m_iSelGate;
    bool m_bMarksEnable;
    QList<CMark> m_cMarks;
    bool m_bShowMouseInfo;
    bool m_bDotMode;
    bool m_bShowTiming;
    bool m_bShowMarker;
    QMap<int, CHorLine> m_cHorLines;
    QList<double> m_cMarkerLimits;
    bool m_bMarker8Bits;
    bool m_bSegments;
    QVector<VkFileIO::CMSEGDef> m_cSegments;
    bool m_bRedraw;
    bool m_bStaleImages;        // the image key changed since the images were drawn
    QVector<double> m_cImageKey; // of the last paint pass
    QVector<QPoint> m_cTracePoints;
    QPoint m_cPressPos; // start of the measuring line
    QPoint m_cMovePos;  // its end, the pointer position
    double m_dPressTime;
    double m_dDeltaTime; // on the sample grid
    bool m_bDragZoomCsr;
    bool m_bDragBr1;
    bool m_bDragBr2;
    bool m_bMeasuring;
};
