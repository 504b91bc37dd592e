/*
 * Paints a grid of tiles in which a record fills three antenna rows. SetMeasData stores the
 * records and feeds one formatter per antenna and record, addressed as [k][i]; paintLayout fits
 * the shared static fonts and calls paintTile, which gets the strings of a row from rowTexts. The
 * antenna mask is applied only when the texts are made, not when the formatters are fed. A tile
 * that is zeroing skips the rows and shows a single word.
 */
#include "CWidgetOTAMulti.h"

#include "CColorRepository.h"
#include "CFontRepository.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QFont CWidgetOTAMulti::s_cValueFont;
QFont CWidgetOTAMulti::s_cSmallFont;
CTileGridBase::FontKey CWidgetOTAMulti::s_cFontKey;

CWidgetOTAMulti::CWidgetOTAMulti(QWidget *pParent, Qt::WindowFlags eFlags)
    : CTileGridBase(pParent, eFlags)
{
}

CWidgetOTAMulti::~CWidgetOTAMulti() = default;

// Both conditions must hold: a number and a set mask bit. With mask 5, binary 101, index 1 has no
// value even if a number was delivered.
bool CWidgetOTAMulti::hasValue(const COTAMeasData &cRecord, int k)
{
    return !std::isnan(cRecord.dAntValue[k]) && ((cRecord.ucAntMask >> k) & 1);
}

void CWidgetOTAMulti::rowTexts(const COTAMeasData &cRecord, int k, CPowerValue &cValue, int iResIndex,
                               CPowerValue::E_UNIT eGridUnit, QString &sValue, QString &sUnit, QString &sName)
{
    // Clearing first lets the early returns leave empty strings, which paintTile takes as nothing
    // to draw.
    sValue.clear();
    sUnit.clear();
    sName.clear();
    if (cRecord.bZeroing)
        return;
    // Set before the value check, so an antenna without a value still shows its name, though no
    // unit.
    sName = cRecord.bMath ? QString() : cRecord.sAntName[k];
    if (!hasValue(cRecord, k)) {
        sValue = QString::fromLatin1(c_pszNoValue);
        return;
    }
    QString sUnitText;
    valueText(cValue, cRecord.bMath, cRecord.dAntValue[k], cRecord.sUnit, iResIndex, eGridUnit, sValue, sUnitText);
    // The leading blank separates unit and number, and it also makes sUnit non-empty whenever
    // there is a value.
    sUnit = QLatin1Char(' ') + sUnitText;
}

void CWidgetOTAMulti::SetMeasData(QVector<COTAMeasData> &lstRecords)
{
    m_lstRecords = lstRecords;
    // There is one list per antenna. The lists only grow, so a shorter record list does not
    // discard formatter state.
    for (QVector<CPowerValue> &lstValues : m_lstPowerValues) {
        if (lstValues.size() < m_lstRecords.size())
            lstValues.resize(m_lstRecords.size());
    }
    m_iShown = 0;
    for (int i = 0; i < m_lstRecords.size(); ++i) {
        const COTAMeasData &cRecord = m_lstRecords[i];
        if (!cRecord.bShow)
            continue;
        for (int k = 0; k < 3; ++k) {
            m_lstPowerValues[k][i].setLowLimit(cRecord.bMath ? 0.0 : cRecord.dLowLimit);
            // A NaN is passed on as well; hasValue later keeps it from being formatted.
            m_lstPowerValues[k][i].setValue(cRecord.dAntValue[k]);
        }
        ++m_iShown;
    }
}

void CWidgetOTAMulti::paintLayout(QPainter &cPainter, const QRect &cArea, const Layout &cLayout)
{
    const int TW = cLayout.iTileWidth;
    const int TH = cLayout.iTileHeight;
    // The fonts are fitted again only when the key reports a change. The value width must match V
    // in paintTile, and the height is a third of the tile because three rows are stacked.
    if (s_cFontKey.update(cArea, m_iShown)) {
        s_cValueFont = CFontRepository::GetMatchingFont(8, TW * 10 / 16 - TW * 10 / 48, TH / 3);
        s_cSmallFont = CFontRepository::GetMatchingFont(8, TW * 3 / 16, TH / 3);
    }

    cPainter.setPen(QPen(CColorRepository().GetColor(CColorRepository::AppLcdGrid, true), 1));
    paintTiles(cPainter, cLayout, m_lstRecords,
               [&](int i, QPoint cOrigin) { paintTile(cPainter, m_lstRecords[i], i, cOrigin, TW, TH); });
}

void CWidgetOTAMulti::paintTile(QPainter &cPainter, const COTAMeasData &cRecord, int iIndex, QPoint cOrigin, int TW,
                                int TH)
{
    const CColorRepository cColors;
    const QColor cFull = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    QColor cDimmed = cFull;
    cDimmed.setAlpha(120);
    const int tx = cOrigin.x();
    const int ty = cOrigin.y();
    const int A = TW * 3 / 16;
    // With TW = 192 the tile divides into 36 for the names, V = 120 - 40 = 80 for the value, 40
    // for the unit and 36 for the averaging column.
    const int V = TW * 10 / 16 - TW * 10 / 48;
    const int iRow = TH / 3;
    const int hA = QFontMetrics(s_cValueFont).height();
    const int hB = QFontMetrics(s_cSmallFont).height();

    if (cRecord.bZeroing) {
        cPainter.setPen(QPen(cFull, 1));
        cPainter.setFont(s_cValueFont);
        // The word stands in the middle one of the three rows.
        cPainter.drawText(QRect(tx + A, ty + iRow, V, hA), Qt::AlignRight | Qt::AlignTop, tr("Zeroing"));
    } else {
        for (int k = 0; k < 3; ++k) {
            const int y = ty + k * iRow;
            QString sValue;
            QString sUnit;
            QString sName;
            rowTexts(cRecord, k, m_lstPowerValues[k][iIndex], m_iResIndex, CPowerValue::E_UNIT(m_iUnit), sValue, sUnit,
                     sName);
            // Pen and font are set anew in each pass, since drawing the antenna name at the end of
            // the previous one changed both.
            cPainter.setPen(QPen(cFull, 1));
            cPainter.setFont(s_cValueFont);
            cPainter.drawText(QRect(tx + A, y, V, iRow), Qt::AlignRight | Qt::AlignTop, sValue);
            if (!sUnit.isEmpty())
                cPainter.drawText(QRect(tx + A + V, y, TW * 10 / 48, iRow), Qt::AlignLeft | Qt::AlignTop, sUnit);
            if (!sName.isEmpty()) {
                cPainter.setPen(QPen(cDimmed, 1));
                cPainter.setFont(s_cSmallFont);
                // The name shares the value's rectangle, left-aligned against the right-aligned
                // number, so a long name and a long number can meet.
                cPainter.drawText(QRect(tx + A, y, V, iRow), Qt::AlignLeft | Qt::AlignTop, sName);
            }
        }
    }

    cPainter.setPen(QPen(cFull, 1));
    cPainter.setFont(s_cSmallFont);
    cPainter.drawText(QRect(tx, ty, A, hB), Qt::AlignLeft | Qt::AlignBottom, cRecord.sName);
    bool bSimulated = false;
    QString sType = typeLine(cRecord.sType, cRecord.sAlias, &bSimulated);
    // For a simulated sensor only the flag from typeLine is used; its text gives way to the short
    // word.
    if (bSimulated)
        sType = tr("SIMUL");
    cPainter.setPen(QPen(bSimulated ? cColors.GetColor(CColorRepository::PeakTrace, true) : cDimmed, 1));
    cPainter.drawText(QRect(tx, ty + hB, A, hB), Qt::AlignLeft | Qt::AlignVCenter, sType);
    cPainter.setPen(QPen(cDimmed, 1));
    cPainter.drawText(QRect(tx, ty + 2 * hB, A, hB), Qt::AlignLeft | Qt::AlignTop,
                      serialLine(cRecord.sSerial, cRecord.sAlias));

    // This column is stacked by the height of the small font, not by the antenna rows. With hB =
    // 12, name, type and serial start at 0, 12 and 24, and the status follows half a line further
    // down at 42.
    paintStatus(cPainter, tx + 7, ty + 3 * hB + hB / 2, tx + 29, cRecord.bZeroError, cRecord.bAvailable,
                cRecord.bSParam, cRecord.bDutyCycle, cRecord.bOffset);

    if (cRecord.iAvCount >= 0) {
        const int X = tx + A + TW * 10 / 16;
        cPainter.setPen(QPen(cDimmed, 1));
        cPainter.setFont(s_cSmallFont);
        // Label and count share one row and end at the same right edge. With TW = 192 the label
        // starts 9 pixels in and is 27 wide, the count's rectangle is 36 wide.
        cPainter.drawText(QRect(X + TW * 3 / 64, ty, TW * 3 / 16 - TW * 3 / 64, hB), Qt::AlignLeft | Qt::AlignBottom,
                          tr("Av"));
        cPainter.drawText(QRect(X, ty, TW * 3 / 16, hB), Qt::AlignRight | Qt::AlignBottom,
                          averagingText(cRecord.iAvCount));
    }
}
