/*
 * Paints a grid of measurement tiles from a list of records. SetMeasData stores the records, feeds
 * a CPowerValue for each shown one and counts them; paintLayout later fits the fonts to that count
 * and lets paintTile draw one tile at a time, with number and unit text from tileTexts. Records
 * and formatters are parallel lists joined by index, so a record must have passed through
 * SetMeasData before it is painted. The fonts and their key are static and so shared between
 * instances.
 */
#include "CWidgetMulti.h"

#include "CColorRepository.h"
#include "CFontRepository.h"
#include "CWidgetBase.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QFont CWidgetMulti::s_cValueFont;
QFont CWidgetMulti::s_cSmallFont;
QFont CWidgetMulti::s_cUnitFont;
CTileGridBase::FontKey CWidgetMulti::s_cFontKey;
int CWidgetMulti::s_iFontFits = 0;

CWidgetMulti::CWidgetMulti(QWidget *pParent, Qt::WindowFlags eFlags)
    : CTileGridBase(pParent, eFlags)
{
}

CWidgetMulti::~CWidgetMulti() = default;

// Zeroing is tested first and so hides even a valid number. The formatter is used only for a real
// number; a NaN takes the fixed no-value text and the record's own unit string instead.
bool CWidgetMulti::tileTexts(const tMeasData &cRecord, CPowerValue &cValue, int iResIndex,
                             CPowerValue::E_UNIT eGridUnit, QString &sValue, QString &sUnit)
{
    if (cRecord.bZeroing) {
        sValue = QStringLiteral("Zeroing");
        sUnit.clear();
        return false;
    }
    if (std::isnan(cRecord.dValue)) {
        sValue = QString::fromLatin1(c_pszNoValue);
        sUnit = cRecord.sUnit;
        return true;
    }
    valueText(cValue, cRecord.bMath, cRecord.dValue, cRecord.sUnit, iResIndex, eGridUnit, sValue, sUnit);
    return true;
}

void CWidgetMulti::SetMeasData(QVector<tMeasData> &lstRecords)
{
    m_lstRecords = lstRecords;
    // The list only grows, so formatters keep their state between refreshes. After five records
    // and then three, five formatters remain and the last two rest.
    if (m_lstPowerValues.size() < m_lstRecords.size())
        m_lstPowerValues.resize(m_lstRecords.size());
    m_iShown = 0;
    for (int i = 0; i < m_lstRecords.size(); ++i) {
        const tMeasData &cRecord = m_lstRecords[i];
        // A hidden record keeps its index: with record 1 hidden, record 2 still uses formatter 2.
        // Its formatter is not fed and holds its former value.
        if (!cRecord.bShow)
            continue;
        m_lstPowerValues[i].setLowLimit(cRecord.bMath ? 0.0 : cRecord.dLowLimit);
        m_lstPowerValues[i].setValue(cRecord.dValue);
        ++m_iShown;
    }
}

// The empty body leaves the event accepted, so a press ends here; QWidget's own handler would pass
// it on to the parent.
void CWidgetMulti::mousePressEvent(QMouseEvent *)
{
}

void CWidgetMulti::paintLayout(QPainter &cPainter, const QRect &cArea, const Layout &cLayout)
{
    const int TW = cLayout.iTileWidth;
    const int TH = cLayout.iTileHeight;
    // Matching fonts is repeated only when the key reports a change. The widths must equal those
    // in paintTile: for TW = 192 the value gets 96 - 32 = 64, the name column 36 and the unit 32
    // pixels.
    if (s_cFontKey.update(cArea, m_iShown)) {
        s_cValueFont = CFontRepository::GetMatchingFont(8, TW / 2 - TW / 6, TH);
        s_cSmallFont = CFontRepository::GetMatchingFont(8, TW * 3 / 16, TH / 3);
        s_cUnitFont = CFontRepository::GetMatchingFont(4, TW / 6, TH);
        ++s_iFontFits;
    }

    cPainter.setPen(QPen(CColorRepository().GetColor(CColorRepository::AppLcdGrid, true), 1));
    paintTiles(cPainter, cLayout, m_lstRecords, [&](int i, QPoint cOrigin) {
        paintTile(cPainter, m_lstRecords[i], m_lstPowerValues[i], cOrigin, TW, TH);
    });
}

void CWidgetMulti::paintTile(QPainter &cPainter, const tMeasData &cRecord, CPowerValue &cValue, QPoint cOrigin, int TW,
                             int TH)
{
    const CColorRepository cColors;
    const QColor cFull = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    QColor cDimmed = cFull;
    cDimmed.setAlpha(120);
    const int tx = cOrigin.x();
    const int ty = cOrigin.y();
    // The columns add up to the tile width. With TW = 192: 36 for the names, 64 for the value, 32
    // for the unit and 60 for the information column at X = tx + 132.
    const int A = TW * 3 / 16;
    const int iValueWidth = TW / 2 - TW / 6;
    const QFontMetrics cValueMetrics(s_cValueFont);
    const QFontMetrics cUnitMetrics(s_cUnitFont);
    const QFontMetrics cSmallMetrics(s_cSmallFont);

    QString sValue;
    QString sUnit;
    const bool bUnit = tileTexts(cRecord, cValue, m_iResIndex, CPowerValue::E_UNIT(m_iUnit), sValue, sUnit);
    const int h = cValueMetrics.height();
    const int yValue = ty + TH / 2 - h / 2;
    cPainter.setPen(QPen(cFull, 1));
    cPainter.setFont(s_cValueFont);
    cPainter.drawText(QRect(tx + A, yValue, iValueWidth, h), Qt::AlignRight | Qt::AlignTop, sValue);
    if (bUnit) {
        cPainter.setFont(s_cUnitFont);
        // Lowering the unit by the difference of the ascents puts both texts on one baseline:
        // ascents of 40 and 15 shift it down by 25 pixels.
        cPainter.drawText(QRect(tx + A + iValueWidth, yValue + cValueMetrics.ascent() - cUnitMetrics.ascent(), TW / 6,
                                cUnitMetrics.height()),
                          Qt::AlignLeft | Qt::AlignTop, QLatin1Char(' ') + sUnit);
    }

    // The name is bottom-aligned in the top third, so yLamp + 14 lies on its baseline.
    const int yLamp = ty + TH / 3 - 14 - cSmallMetrics.descent();
    paintStatus(cPainter, tx + A, yLamp, tx + A + 22, cRecord.bZeroError, cRecord.bAvailable, cRecord.bSParam,
                cRecord.bDutyCycle, cRecord.bOffset);

    cPainter.setFont(s_cSmallFont);
    cPainter.drawText(QRect(tx, ty, A, TH / 3), Qt::AlignLeft | Qt::AlignBottom, cRecord.sName);
    bool bSimulated = false;
    const QString sType = typeLine(cRecord.sType, cRecord.sAlias, &bSimulated);
    // The pen depends on the flag that typeLine fills in, so that call has to come first. The pen
    // is dimmed again afterwards, or the simulation colour would run on into the texts below.
    cPainter.setPen(QPen(bSimulated ? cColors.GetColor(CColorRepository::PeakTrace, true) : cDimmed, 1));
    cPainter.drawText(QRect(tx, ty + TH / 3, A, TH / 3), Qt::AlignLeft | Qt::AlignVCenter, sType);
    cPainter.setPen(QPen(cDimmed, 1));
    // Doubling the rounded third keeps the rows joined: TH = 101 gives 66, where 2 * TH / 3 would
    // give 67.
    cPainter.drawText(QRect(tx, ty + 2 * (TH / 3), A, TH / 3), Qt::AlignLeft | Qt::AlignTop,
                      serialLine(cRecord.sSerial, cRecord.sAlias));

    const int X = tx + A + TW / 2;
    const int iLabelX = X + TW * 5 / 64;
    const int iLabelWidth = TW * 5 / 16 - TW * 5 / 64;
    const int iInfoWidth = TW * 5 / 16;
    // A count of 0 is still drawn. Label and count share the row: the label is left-aligned, the
    // count right-aligned, and both rectangles end at the same right edge.
    if (cRecord.iAvCount >= 0) {
        cPainter.drawText(QRect(iLabelX, ty, iLabelWidth, TH / 3), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Av"));
        cPainter.drawText(QRect(X, ty, iInfoWidth, TH / 3), Qt::AlignRight | Qt::AlignBottom,
                          averagingText(cRecord.iAvCount));
    }
    if (cRecord.dAperture >= 0.0) {
        cPainter.drawText(QRect(iLabelX, ty + TH / 3, iLabelWidth, TH / 3), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Aper"));
        cPainter.drawText(QRect(X, ty + TH / 3, iInfoWidth, TH / 3), Qt::AlignRight | Qt::AlignVCenter,
                          CWidgetBase::TimeToString(cRecord.dAperture));
    }
    // The comparison is false for NaN too, so an unknown frequency also ends up as a blank.
    const QString sFreq = cRecord.dFreq > 0.0 ? CWidgetBase::ValueToString(cRecord.dFreq, QStringLiteral("Hz"), 3, true)
                                              : QStringLiteral(" ");
    cPainter.drawText(QRect(X, ty + 2 * (TH / 3), iInfoWidth, TH / 3), Qt::AlignRight | Qt::AlignTop, sFreq);
}
