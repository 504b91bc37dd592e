#pragma once

#include "CPowerValue.h"
#include "CTileGridBase.h"

#include <QFont>
#include <QVector>

// The readout of the multi-sensor continuous-average window: one tile per
// shown channel (sensor channels, then math channels) with name, type and
// serial number, a status lamp with correction icons, the value with its
// unit, and averaging, aperture and frequency. The window's LCD style sheet
// gives background and frame; the grid paints only its content.
//
// The window's records name some fields otherwise; they map as bEnabled ->
// bShow, bValid -> bAvailable, bError -> bZeroError, bSPara -> bSParam,
// iAvCnt -> iAvCount.
class CWidgetMulti : public CTileGridBase
{
    Q_OBJECT

public:
    struct tMeasData {
        bool bMath = false;          // math channel: low limit 0, sUnit decides the text
        double dValue = 0.0;         // W (math: in sUnit); NaN: no value
        double dLowLimit = 0.0;      // W, for a sensor channel's formatting
        double dFreq = 0.0;          // Hz; 0 or less shows nothing
        QString sUnit;               // math: "W", "PREL" or any text shown unchanged
        int iAvCount = 0;            // negative hides the "Av" line
        double dAperture = 0.0;      // s; negative hides the "Aper" line
        QString sName;
        QString sType;
        QString sSerial;             // "000000" is not shown
        QString sHost;               // not painted
        QString sAlias;              // replaces type and serial when not empty
        bool bShow = false;
        bool bAvailable = false;     // green lamp, else yellow
        bool bDutyCycle = false;
        bool bSParam = false;
        bool bOffset = false;
        bool bZeroing = false;       // "Zeroing" instead of the value
        bool bZeroError = false;     // red lamp
    };

    explicit CWidgetMulti(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetMulti() override;

    // The value and unit text of a tile; false when no unit is drawn (zeroing).
    static bool tileTexts(const tMeasData &cRecord, CPowerValue &cValue, int iResIndex, CPowerValue::E_UNIT eGridUnit,
                          QString &sValue, QString &sUnit);

    void SetMeasData(QVector<tMeasData> &lstRecords);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintLayout(QPainter &cPainter, const QRect &cArea, const Layout &cLayout) override;

private:
    friend struct CWidgetMultiTestAccess;

    void paintTile(QPainter &cPainter, const tMeasData &cRecord, CPowerValue &cValue, QPoint cOrigin, int TW, int TH);

    QVector<tMeasData> m_lstRecords;
    QVector<CPowerValue> m_lstPowerValues;

    // Shared by all grids of this class, with the area and count they fit.
    static QFont s_cValueFont;
    static QFont s_cSmallFont;
    static QFont s_cUnitFont;
    static FontKey s_cFontKey;
    static int s_iFontFits;
};
