#pragma once

#include "CPowerValue.h"
#include "CTileGridBase.h"

#include <QCoreApplication>
#include <QFont>
#include <QVector>

// The readout of the over-the-air multi-sensor window: the twin of the
// multi-sensor grid for three-antenna sensors, each tile with one row per
// antenna. A math channel's result takes the middle row.
//
// The window's records name some fields otherwise; they map as bEnabled ->
// bShow, bValid -> bAvailable, bError -> bZeroError, bSPara -> bSParam,
// iAvCnt -> iAvCount, iAntMask -> ucAntMask, dValue -> dAntValue.
class CWidgetOTAMulti : public CTileGridBase
{
    Q_OBJECT

public:
    struct COTAMeasData {
        COTAMeasData()
            : sAntName{QCoreApplication::translate("QFrame", "Ant 1"), QCoreApplication::translate("QFrame", "Ant 2"),
                       QCoreApplication::translate("QFrame", "Ant 3")},
              sUnit(QCoreApplication::translate("QFrame", "dBm"))
        {
        }

        bool bMath = false;
        bool bShow = false;
        bool bAvailable = false;     // green lamp, else yellow
        bool bZeroError = false;     // red lamp
        quint8 ucAntMask = 0xFF;     // bit k: antenna k + 1 has a value
        QString sAntName[3];
        double dAntValue[3] = {0.0, 0.0, 0.0}; // W (math: in sUnit); NaN: no value
        QString sUnit;
        double dLowLimit = 0.0;
        double dFreq = 0.0;          // not painted
        int iAvCount = 1;            // negative hides the "Av" line
        double dAperture = 0.01;     // not painted
        QString sName;
        QString sType;
        QString sSerial;
        QString sHost;               // not painted
        QString sAlias;
        bool bDutyCycle = false;
        bool bSParam = false;
        bool bOffset = false;
        bool bZeroing = false;       // "Zeroing" instead of the antenna rows
    };

    explicit CWidgetOTAMulti(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetOTAMulti() override;

    // Whether antenna k of a record has a value: not NaN and its mask bit set.
    static bool hasValue(const COTAMeasData &cRecord, int k);

    // What row k of a tile shows: the value text, the unit text (empty: no
    // unit drawn) and the antenna name (empty for a math channel); all three
    // empty while zeroing, when the middle row shows "Zeroing" alone.
    static void rowTexts(const COTAMeasData &cRecord, int k, CPowerValue &cValue, int iResIndex,
                         CPowerValue::E_UNIT eGridUnit, QString &sValue, QString &sUnit, QString &sName);

    void SetMeasData(QVector<COTAMeasData> &lstRecords);

protected:
    void paintLayout(QPainter &cPainter, const QRect &cArea, const Layout &cLayout) override;

private:
    friend struct CWidgetOTAMultiTestAccess;

    void paintTile(QPainter &cPainter, const COTAMeasData &cRecord, int iIndex, QPoint cOrigin, int TW, int TH);

    QVector<COTAMeasData> m_lstRecords;
    QVector<CPowerValue> m_lstPowerValues[3];

    // Shared by all grids of this class, with the area and count they fit.
    static QFont s_cValueFont;
    static QFont s_cSmallFont;
    static FontKey s_cFontKey;
};
