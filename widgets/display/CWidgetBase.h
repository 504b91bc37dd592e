#pragma once

#include "CColorRepository.h"

#include <QFont>
#include <QList>
#include <QSizePolicy>
#include <QStringList>
#include <QWidget>

class QFontMetrics;
class QMenuBar;
class QPainter;

// Common base of the painted chart widgets: fonts, plot margins, the widget's
// own colour accessor with hard-copy colours, the display flags that the
// hosting window sets, the conversion of power values to the displayed scale
// and a set of drawing operations. The rounding and formatting helpers are
// static, so that readouts that do not derive from it use them too.
class CWidgetBase : public QWidget
{
    Q_OBJECT

public:
    // The shape drawn by drawArrow(); other values draw nothing.
    enum ArrowType : int {
        ArrowUp = 0,
        ArrowDown = 1,
        ArrowRight = 2,
        ArrowLeft = 3,
        ArrowUpDown = 4,
        ArrowLeftRight = 5,
        ArrowDiamond = 6
    };

    explicit CWidgetBase(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetBase() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Switches to hard-copy colours around drawing for a report or an image.
    virtual void SetHardcopyColors(bool bOn);
    virtual bool IsLinearMode() const;
    // Marks the chart as showing a simulated sensor's values.
    void setSimulation(bool bOn)
    {
        m_bSimulation = bOn;
        update();
    }
    // A hosting window hands its menu bar so that a chart can add its menus.
    virtual void configureMenuBar(QMenuBar *pMenuBar);
    // Expanding in both directions; not applied to the widget itself.
    virtual QSizePolicy sizePolicy() const;
    // A power level in watts as dBm (dB when bRelative), or linearly in W.
    virtual QString LevelToString(double dValue, bool bRelative, int iDecimals, bool bTrim) const;
    // Power values in W to dBm; a magnitude of 1e-12 or less takes the last
    // valid value before it, which is also written back into pIn. False, with
    // nothing written, when no value is valid. Linear mode copies.
    virtual bool ConvertToTargetScale(double *pOut, double *pIn, int iCount) const;
    // A power value in W to dBm (-99.99 for a magnitude of 1e-12 or less).
    virtual double ConvertToTargetScale(double dValue) const;

    // Two vertical cursors with number tags at the bottom of the plot.
    virtual void drawVertCsrLines(QPainter &cPainter, int iX1, int iX2, int iXMin, int iXMax, int iYTop,
                                  int iYBottom, const QColor &cColor, bool bShowSpan) const;
    // Two horizontal cursors with number tags at the right and at most one label.
    virtual void drawHorCsrLines(QPainter &cPainter, int iY1, int iY2, int iXLeft, int iXRight, int iYMin,
                                 int iYMax, const QColor &cColor, bool bShowSpan, bool bShowLabel1,
                                 bool bShowLabel2, const QString &sLabel1, const QString &sLabel2) const;
    // Legend chips from right to left; stops at the shorter list, skips empty names.
    virtual void drawLegend(QPainter &cPainter, const QList<QString> &pszNames, const QList<QColor> &cColors,
                            int iTop, int iHeight, int iRight) const;
    // The box of the legend chip of sName whose right edge is iRight, iHeight
    // high from iTop; drawLegend() draws the chip within it but a pixel at
    // top and bottom.
    static QRect legendChip(const QFontMetrics &cMetrics, const QString &sName, int iRight, int iTop, int iHeight);
    // A length or half-width of 0 takes the line height of the painter's font.
    virtual void drawArrow(QPainter &cPainter, int iX, int iY, CWidgetBase::ArrowType eShape,
                           const QColor &cColor, bool bShifted, int iLength, int iHalfWidth,
                           bool bPanelFill) const;
    // A 150 x 65 box with a title and three lines, each split at "|" into a
    // left and a right part; nothing when it would end right of iRightLimit.
    virtual void drawBox(QPainter &cPainter, int iTop, int iLeft, const QString &sLine1, const QString &sLine2,
                         const QString &sLine3, const QString &sLine4, int iRightLimit) const;
    // The same box with a title and one large value.
    virtual void drawBoxJumbo(QPainter &cPainter, int iTop, int iLeft, const QString &sTitle,
                              const QString &sValue, int iRightLimit) const;
    // A titled table of name and value rows in a fitted font; iMaxChars -1
    // fits the longest row. Nothing when the lists differ in length.
    virtual void drawTable(QPainter &cPainter, int iTop, int iLeft, const QString &sTitle,
                           const QStringList &pszNames, const QStringList &pszValues, int iWidth, int iHeight,
                           int iMaxChars) const;
    // A titled table with square corners in the widget's own fonts.
    virtual void drawTableEx(QPainter &cPainter, int iTop, int iLeft, QString sTitle, QStringList pszNames,
                             QStringList pszValues, int iWidth, int iHeight) const;
    // A notice in a rounded box centred in the area (x1, y1) to (x2, y2).
    virtual void drawCenterMessage(QPainter &cPainter, const QString &sText, int iX1, int iX2, int iY1, int iY2,
                                   const QColor &cColor) const;

    // 1-2-5 rounding; a magnitude of 1e-12 or less counts as zero.
    static double RoundUp125(double dValue);
    static double RoundDn125(double dValue);
    static double RoundToNearest125(double dValue);

    static QString PercentageToString(double dValue, int iPrecision);
    static QString TimeToString(double dSeconds);
    // The value with an SI prefix and the unit; units containing "s" get no
    // G, M or k.
    static QString ValueToString(double dValue, const QString &sUnit, int iDecimals, bool bTrim);
    // A number with an optional SI prefix letter and unit ("7mW"); false when
    // the number part does not convert, and the value is then 0.
    static bool StringToValue(const QString &sText, double &dValue);
    // A time with 12 decimals in groups of three ("1.500 000 000 000 s").
    static QString ValueToTOA(double dSeconds);

    // Written by the hosting window.
    bool m_bSimulation;      // the selected sensor is not a real one
    bool m_bNoTransparency;  // cursor operations draw opaque colours
    bool m_bNoAntiAliasing;  // read by the derived charts' painting

protected:
    // The left edge of the "SIMULATION" mark in the top band, 18 px high.
    static const int c_iSimulationMarkLeft = 115;
    // The level step dStep as the top band shows it, "<level>/div".
    QString levelPerDivision(double dStep) const;
    // The least width at which the simulation mark stays clear of sCentred,
    // centred in the top band between the margins iLeft and iRight; also
    // while no simulation is shown, so that a window's use size stays the
    // same when the sensor changes.
    int widthBesideSimulationMark(const QString &sCentred, int iLeft, int iRight) const;

    int m_iTopMargin;
    int m_iBottomMargin;
    int m_iLeftMargin;
    int m_iRightMargin;
    int m_iSmallFontHeight;
    int m_iLargeFontHeight;
    int m_iBaseMargin;
    QFont m_cSmallFont;
    QFont m_cMediumFont;
    QFont m_cLargeFont;
    bool m_bLinear;   // power values shown in watts instead of dBm
    bool m_bHardcopy; // drawing for a printed report or an exported image
    CColorRepository m_cColors;

    // A colour role as this widget paints it (print colours when set).
    QColor color(CColorRepository::ColorId eId) const;
    // Grid lines and scale labels: see-through unless transparency is off.
    QColor gridShade(const QColor &cColor) const;
    // Fills and highlights over the plot: see-through unless transparency is off.
    QColor translucent(const QColor &cColor) const;

private:
    void drawCursorTag(QPainter &cPainter, const QRect &cTag, const QString &sNumber, const QColor &cColor) const;
    void drawTriangle(QPainter &cPainter, int iX, int iY, int iShape, bool bShifted, int iLength,
                      int iHalfWidth) const;
    void drawBoxFrame(QPainter &cPainter, int iTop, int iLeft) const;
    void drawSplitLine(QPainter &cPainter, const QRect &cRect, const QString &sLine) const;
};
