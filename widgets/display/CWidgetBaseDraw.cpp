// The drawing operations of CWidgetBase.

#include "CWidgetBase.h"

#include "CFontRepository.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Square caps carry a line half the pen width past its end points, which shows on the 3 px span
// lines.
QPen solidPen(const QColor &cColor, int iWidth)
{
    return QPen(QBrush(cColor), iWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Turns anti-aliasing on for its lifetime and restores the hint it found.
class CAntiAliased
{
public:
    // The hint is read before the body changes it, so nested guards unwind to the caller's
    // setting. The painter is held by reference and must outlive the guard.
    explicit CAntiAliased(QPainter &cPainter)
        : m_cPainter(cPainter), m_bWasOn(cPainter.testRenderHint(QPainter::Antialiasing))
    {
        m_cPainter.setRenderHint(QPainter::Antialiasing, true);
    }
    ~CAntiAliased() { m_cPainter.setRenderHint(QPainter::Antialiasing, m_bWasOn); }
    // A copy would restore the hint a second time, at the end of its own scope.
    CAntiAliased(const CAntiAliased &) = delete;
    CAntiAliased &operator=(const CAntiAliased &) = delete;

private:
    QPainter &m_cPainter;
    bool m_bWasOn;
};

// Restores the painter's font when it goes out of scope.
class CFontKeeper
{
public:
    // Keeps a copy of the font, because the painter's own is replaced by the next setFont().
    explicit CFontKeeper(QPainter &cPainter) : m_cPainter(cPainter), m_cFont(cPainter.font()) {}
    ~CFontKeeper() { m_cPainter.setFont(m_cFont); }
    CFontKeeper(const CFontKeeper &) = delete;
    CFontKeeper &operator=(const CFontKeeper &) = delete;

private:
    QPainter &m_cPainter;
    QFont m_cFont;
};

// The bounding box of one letter rather than the font's line height. The cursor tags take their
// size from it, so they follow the font the caller has set on the painter.
QRect letterM(const QPainter &cPainter)
{
    return cPainter.fontMetrics().boundingRect(QStringLiteral("M"));
}

// The frame and the tests against iRightLimit share this size. The text offsets in drawBox() and
// drawBoxJumbo() are fixed numbers laid out for it, so they have to change along with it.
const int c_iBoxWidth = 150;
const int c_iBoxHeight = 65;

} // namespace

QColor CWidgetBase::color(CColorRepository::ColorId eId) const
{
    return m_cColors.GetColor(eId, true);
}

// An alpha of 100 out of 255 covers about 39 % of what lies beneath. With transparency off the
// colour keeps the alpha it came with.
QColor CWidgetBase::gridShade(const QColor &cColor) const
{
    QColor c = cColor;
    if (!m_bNoTransparency)
        c.setAlpha(100);
    return c;
}

// Denser than gridShade(): 180 out of 255 covers about 71 %.
QColor CWidgetBase::translucent(const QColor &cColor) const
{
    QColor c = cColor;
    if (!m_bNoTransparency)
        c.setAlpha(180);
    return c;
}

// The tag is filled and outlined with the brush and pen the caller has set, so both must hold the
// cursor colour beforehand. The number is then written in the panel background colour to stand out
// from that fill.
void CWidgetBase::drawCursorTag(QPainter &cPainter, const QRect &cTag, const QString &sNumber,
                                const QColor &cColor) const
{
    const int iRadius = cTag.height() / 3;
    {
        CAntiAliased cAA(cPainter);
        cPainter.drawRoundedRect(cTag, iRadius, iRadius);
    }
    cPainter.setPen(solidPen(m_cColors.GetColor(CColorRepository::PanelBackground, true), 1));
    cPainter.drawText(cTag, Qt::AlignCenter, sNumber);
    // The callers go on drawing after a tag, with the next cursor line or the label, and rely on
    // the pen being back in the cursor colour.
    cPainter.setPen(solidPen(cColor, 1));
}

void CWidgetBase::drawVertCsrLines(QPainter &cPainter, int iX1, int iX2, int iXMin, int iXMax, int iYTop,
                                   int iYBottom, const QColor &cColor, bool bShowSpan) const
{
    const QRect cM = letterM(cPainter);
    const int w = cM.width();
    const int h = cM.height();
    // Clamping keeps the span visible up to the plot edge when a cursor lies outside: in a range
    // of 50 to 450, cursors at 20 and 200 give a span from 50 to 200. It is drawn before the tags
    // so that they cover it.
    if (bShowSpan) {
        cPainter.setPen(solidPen(translucent(cColor), 3));
        cPainter.drawLine(qBound(iXMin, iX1, iXMax), iYBottom - 1, qBound(iXMin, iX2, iXMax), iYBottom - 1);
    }

    cPainter.setPen(solidPen(cColor, 1));
    cPainter.setBrush(cColor);
    const int aX[] = { iX1, iX2 };
    for (int i = 0; i < 2; ++i) {
        const int x = aX[i];
        // A cursor outside the plot is left out, not clamped to the edge, and the other one keeps
        // its own number.
        if (x < iXMin || x > iXMax)
            continue;
        // The line ends at the upper edge of the tag, which stands on the bottom of the plot.
        cPainter.drawLine(x, iYTop, x, iYBottom - h);
        drawCursorTag(cPainter, QRect(x - w, iYBottom - h, 2 * w, h), QString::number(i + 1), cColor);
    }
}

void CWidgetBase::drawHorCsrLines(QPainter &cPainter, int iY1, int iY2, int iXLeft, int iXRight, int iYMin,
                                  int iYMax, const QColor &cColor, bool bShowSpan, bool bShowLabel1,
                                  bool bShowLabel2, const QString &sLabel1, const QString &sLabel2) const
{
    const QRect cM = letterM(cPainter);
    const int w = cM.width();
    const int h = cM.height();
    if (bShowSpan) {
        cPainter.setPen(solidPen(translucent(cColor), 3));
        cPainter.drawLine(iXRight - 1, qBound(iYMin, iY1, iYMax), iXRight - 1, qBound(iYMin, iY2, iYMax));
    }

    cPainter.setPen(solidPen(cColor, 1));
    cPainter.setBrush(cColor);
    const int aY[] = { iY1, iY2 };
    // Both lines are drawn before either tag, so that with cursors close together the second line
    // does not cross the first tag.
    for (int y : aY) {
        if (y >= iYMin && y <= iYMax)
            cPainter.drawLine(iXLeft, y, iXRight, y);
    }
    for (int i = 0; i < 2; ++i) {
        const int y = aY[i];
        if (y >= iYMin && y <= iYMax)
            drawCursorTag(cPainter, QRect(iXRight - 2 * w, y - h / 2, 2 * w, h), QString::number(i + 1), cColor);
    }

    if (!bShowLabel1 && !bShowLabel2)
        return;
    // When both labels are requested, the first one wins and the second is not drawn.
    const QString &sLabel = bShowLabel1 ? sLabel1 : sLabel2;
    const int y = bShowLabel1 ? iY1 : iY2;
    // The added 4 px leave 2 px around the text. The box is centred between the plot edges and
    // stands on its cursor line: for edges 50 and 450 and a width of 60 it starts at 220.
    const QSize cSize = cPainter.fontMetrics().boundingRect(sLabel).size() + QSize(4, 4);
    const QRect cBox(iXLeft + (iXRight - iXLeft) / 2 - cSize.width() / 2, y - cSize.height(), cSize.width(),
                     cSize.height());
    cPainter.setBrush(translucent(m_cColors.GetColor(CColorRepository::PanelBackground, true)));
    cPainter.drawRect(cBox);
    cPainter.drawText(cBox, Qt::AlignCenter, sLabel);
}

QRect CWidgetBase::legendChip(const QFontMetrics &cMetrics, const QString &sName, int iRight, int iTop, int iHeight)
{
    // The extra M leaves about half a letter free on either side of the centred name. An advance
    // of 40 with iRight at 400 gives a box 42 wide covering columns 359 to 400, so iRight is its
    // last column.
    const int tw = cMetrics.horizontalAdvance(sName + QLatin1Char('M'));
    return QRect(iRight - tw - 1, iTop, tw + 2, iHeight);
}

void CWidgetBase::drawLegend(QPainter &cPainter, const QList<QString> &pszNames, const QList<QColor> &cColors,
                             int iTop, int iHeight, int iRight) const
{
    CAntiAliased cAA(cPainter);
    const QColor cText = m_cColors.GetColor(CColorRepository::PanelBackground, true);
    // Half the height of the chip as drawn, which is iHeight less a row at top and bottom, so the
    // ends become half circles.
    const qreal dRadius = (iHeight - 2) / 2.0;
    const int iCount = qMin(pszNames.size(), cColors.size());
    int r = iRight;
    for (int i = 0; i < iCount; ++i) {
        const QString &sName = pszNames.at(i);
        // An empty name takes no room, and later names still pair with their own colours because
        // the index runs on.
        if (sName.isEmpty())
            continue;
        const QRect cChip = legendChip(cPainter.fontMetrics(), sName, r, iTop, iHeight);
        cPainter.setPen(solidPen(cColors.at(i).lighter(130), 1));
        cPainter.setBrush(cColors.at(i));
        cPainter.drawRoundedRect(cChip.adjusted(0, 1, 0, -1), dRadius, dRadius);
        cPainter.setPen(solidPen(cText, 1));
        cPainter.drawText(cChip.adjusted(1, 0, -1, 0), Qt::AlignCenter, sName);
        // Keeps two columns free between the boxes: after one covering 359 to 400, the next ends
        // at 356.
        r -= cChip.width() + 2;
    }
}

// Unshifted, the tip lies on (iX, iY) and the body trails behind it. Shifted, the triangle moves
// forward by its own length, so that the middle of its base lies on the point. For ArrowUp at y
// 100 with length 10, tip and base are at 100 and 110, or at 90 and 100 when shifted. Combined
// shapes reach the default branch and draw nothing, so drawArrow() has to split them up.
void CWidgetBase::drawTriangle(QPainter &cPainter, int iX, int iY, int iShape, bool bShifted, int iLength,
                               int iHalfWidth) const
{
    const int d = bShifted ? iLength : 0;
    QPolygon cTriangle;
    switch (iShape) {
    case ArrowUp:
        cTriangle << QPoint(iX, iY - d) << QPoint(iX - iHalfWidth, iY - d + iLength)
                  << QPoint(iX + iHalfWidth, iY - d + iLength);
        break;
    case ArrowDown:
        cTriangle << QPoint(iX, iY + d) << QPoint(iX - iHalfWidth, iY + d - iLength)
                  << QPoint(iX + iHalfWidth, iY + d - iLength);
        break;
    case ArrowRight:
        cTriangle << QPoint(iX + d, iY) << QPoint(iX + d - iLength, iY - iHalfWidth)
                  << QPoint(iX + d - iLength, iY + iHalfWidth);
        break;
    case ArrowLeft:
        cTriangle << QPoint(iX - d, iY) << QPoint(iX - d + iLength, iY - iHalfWidth)
                  << QPoint(iX - d + iLength, iY + iHalfWidth);
        break;
    default:
        return;
    }
    cPainter.drawPolygon(cTriangle);
}

void CWidgetBase::drawArrow(QPainter &cPainter, int iX, int iY, CWidgetBase::ArrowType eShape,
                            const QColor &cColor, bool bShifted, int iLength, int iHalfWidth,
                            bool bPanelFill) const
{
    if (eShape < ArrowUp || eShape > ArrowDiamond)
        return;
    // One zero replaces both sizes, including the one that was given.
    if (iLength == 0 || iHalfWidth == 0)
        iLength = iHalfWidth = cPainter.fontMetrics().height();

    CAntiAliased cAA(cPainter);
    cPainter.setPen(solidPen(cColor.lighter(120), 1));
    cPainter.setBrush(bPanelFill ? m_cColors.GetColor(CColorRepository::PanelBackground, true) : cColor);
    switch (eShape) {
    // The 2 px offsets separate the halves: when shifted, the two bases lie 4 px apart and the
    // tips point outwards.
    case ArrowUpDown:
        drawTriangle(cPainter, iX, iY - 2, ArrowUp, bShifted, iLength, iHalfWidth);
        drawTriangle(cPainter, iX, iY + 2, ArrowDown, bShifted, iLength, iHalfWidth);
        break;
    case ArrowLeftRight:
        drawTriangle(cPainter, iX - 2, iY, ArrowLeft, bShifted, iLength, iHalfWidth);
        drawTriangle(cPainter, iX + 2, iY, ArrowRight, bShifted, iLength, iHalfWidth);
        break;
    // The diamond is centred on the point and extends iLength sideways and iHalfWidth up and down.
    // It ignores bShifted, and its faint fill replaces the brush chosen by bPanelFill.
    case ArrowDiamond: {
        QColor cFill = cColor;
        cFill.setAlpha(80);
        cPainter.setBrush(cFill);
        cPainter.drawPolygon(QPolygon() << QPoint(iX - iLength, iY) << QPoint(iX, iY - iHalfWidth)
                                        << QPoint(iX + iLength, iY) << QPoint(iX, iY + iHalfWidth));
        break;
    }
    default:
        drawTriangle(cPainter, iX, iY, eShape, bShifted, iLength, iHalfWidth);
        break;
    }
}

// The title strip is painted over the top of the filled box with the same width and corner radius;
// at 15 px high, a radius of 7.5 rounds its ends completely. On return anti-aliasing is as the
// caller had it, while pen and brush stay changed.
void CWidgetBase::drawBoxFrame(QPainter &cPainter, int iTop, int iLeft) const
{
    const QColor cFrame = m_cColors.GetColor(CColorRepository::TextboxBackgroundFr, true);
    CAntiAliased cAA(cPainter);
    cPainter.setPen(solidPen(cFrame, 2));
    cPainter.setBrush(m_cColors.GetColor(CColorRepository::TextboxBackground, true));
    cPainter.drawRoundedRect(QRectF(iLeft, iTop, c_iBoxWidth, c_iBoxHeight), 7.5, 7.5);
    cPainter.setBrush(cFrame);
    cPainter.drawRoundedRect(QRectF(iLeft, iTop, c_iBoxWidth, 15), 7.5, 7.5);
}

void CWidgetBase::drawSplitLine(QPainter &cPainter, const QRect &cRect, const QString &sLine) const
{
    if (sLine.isEmpty())
        return;
    // The first bar alone splits the line: "a|b|c" puts "a" at the left and "b|c" at the right.
    // Without a bar the whole line goes to the left.
    const int iBar = sLine.indexOf(QLatin1Char('|'));
    cPainter.drawText(cRect, Qt::AlignLeft | Qt::AlignVCenter, iBar < 0 ? sLine : sLine.left(iBar));
    if (iBar >= 0)
        cPainter.drawText(cRect, Qt::AlignRight | Qt::AlignVCenter, sLine.mid(iBar + 1));
}

void CWidgetBase::drawBox(QPainter &cPainter, int iTop, int iLeft, const QString &sLine1, const QString &sLine2,
                          const QString &sLine3, const QString &sLine4, int iRightLimit) const
{
    // A box that ends exactly at the limit is still drawn: with a limit of 400, iLeft 250 passes
    // and 251 does not.
    if (iLeft + c_iBoxWidth > iRightLimit)
        return;
    // Saved by hand because the text is drawn with anti-aliasing off, whereas CAntiAliased can
    // only turn it on.
    const bool bWasAntiAliased = cPainter.testRenderHint(QPainter::Antialiasing);
    CFontKeeper cFontKeeper(cPainter);
    drawBoxFrame(cPainter, iTop, iLeft);
    cPainter.setRenderHint(QPainter::Antialiasing, false);

    cPainter.setPen(solidPen(m_cColors.GetColor(CColorRepository::Text, true), 1));
    cPainter.setFont(CFontRepository::GetExactFont(15));
    drawSplitLine(cPainter, QRect(iLeft + 5, iTop, 140, 15), sLine1);
    cPainter.setFont(CFontRepository::GetMatchingFont(15, 146, 16));
    // One font serves all three rows. They start 16 px apart below the title strip and end 64 px
    // down, within the box height of 65.
    drawSplitLine(cPainter, QRect(iLeft + 5, iTop + 16, 140, 16), sLine2);
    drawSplitLine(cPainter, QRect(iLeft + 5, iTop + 32, 140, 16), sLine3);
    drawSplitLine(cPainter, QRect(iLeft + 5, iTop + 48, 140, 16), sLine4);
    cPainter.setRenderHint(QPainter::Antialiasing, bWasAntiAliased);
}

void CWidgetBase::drawBoxJumbo(QPainter &cPainter, int iTop, int iLeft, const QString &sTitle,
                               const QString &sValue, int iRightLimit) const
{
    if (iLeft + c_iBoxWidth > iRightLimit)
        return;
    CFontKeeper cFontKeeper(cPainter);
    drawBoxFrame(cPainter, iTop, iLeft);

    cPainter.setPen(solidPen(m_cColors.GetColor(CColorRepository::Text, true), 1));
    cPainter.setFont(CFontRepository::GetExactFont(15));
    drawSplitLine(cPainter, QRect(iLeft + 5, iTop, 140, 15), sTitle);
    // The value gets the 50 px that remain under the 15 px title strip. An empty one leaves the
    // titled frame standing alone.
    if (!sValue.isEmpty()) {
        cPainter.setFont(CFontRepository::GetMatchingFont(12, 146, 50));
        cPainter.drawText(QRect(iLeft + 5, iTop + 15, 140, 50), Qt::AlignRight | Qt::AlignVCenter, sValue);
    }
}

void CWidgetBase::drawTable(QPainter &cPainter, int iTop, int iLeft, const QString &sTitle,
                            const QStringList &pszNames, const QStringList &pszValues, int iWidth, int iHeight,
                            int iMaxChars) const
{
    if (pszNames.size() != pszValues.size())
        return;
    const int iRows = pszNames.size();
    // Shares the height under the 18 px title strip among the rows; the test avoids a division by
    // zero for an empty table. A height of 118 with 5 rows gives 20.
    const int iPitch = iRows > 0 ? (iHeight - 18) / iRows : iHeight - 18;

    int iChars = iMaxChars;
    if (iChars == -1) {
        iChars = 1;
        // Trimming affects the measurement alone; the rows are later drawn with their texts as
        // given.
        for (int i = 0; i < iRows; ++i)
            iChars = qMax(iChars, pszNames.at(i).trimmed().size() + pszValues.at(i).trimmed().size());
    }

    CFontKeeper cFontKeeper(cPainter);
    // The character count is scaled down to five sixths for the font request, so a longest row of
    // 24 asks for 20.
    const QFont cRowFont = CFontRepository::GetMatchingFont((5 * iChars) / 6, iWidth, iPitch);
    const int iRowHeight = QFontMetrics(cRowFont).height();

    const QColor cFrame = m_cColors.GetColor(CColorRepository::TextboxBackgroundFr, true);
    cPainter.setPen(solidPen(cFrame, 2));
    {
        // The block ends the guard before the texts, which are drawn with the hint the caller had
        // set.
        CAntiAliased cAA(cPainter);
        cPainter.setBrush(m_cColors.GetColor(CColorRepository::TextboxBackground, true));
        cPainter.drawRoundedRect(QRect(iLeft, iTop, iWidth, iHeight), 9, 9);
        cPainter.setBrush(cFrame);
        cPainter.drawRoundedRect(QRect(iLeft, iTop, iWidth, 18), 9, 9);
    }

    cPainter.setPen(solidPen(m_cColors.GetColor(CColorRepository::Text, true), 1));
    cPainter.setFont(CFontRepository::GetExactFont(18));
    cPainter.drawText(QRect(iLeft + 5, iTop, iWidth - 10, 18), Qt::AlignLeft | Qt::AlignVCenter, sTitle);

    cPainter.setFont(cRowFont);
    int iRowTop = iTop + 18;
    // Rows advance by the height of the font obtained, not by iPitch, and stop before one would
    // cross the bottom edge. With iTop 0, a height of 118 and rows of 22, the tops are 18, 40, 62
    // and 84; a fifth at 106 would exceed 96 and is left out.
    for (int i = 0; i < iRows && iRowTop <= iTop + iHeight - iRowHeight; ++i) {
        const QRect cRow(iLeft + 2, iRowTop, iWidth - 4, iRowHeight);
        cPainter.drawText(cRow, Qt::AlignLeft | Qt::AlignVCenter, pszNames.at(i));
        cPainter.drawText(cRow, Qt::AlignRight | Qt::AlignVCenter, pszValues.at(i));
        iRowTop += iRowHeight;
    }
}

void CWidgetBase::drawTableEx(QPainter &cPainter, int iTop, int iLeft, QString sTitle, QStringList pszNames,
                              QStringList pszValues, int iWidth, int iHeight) const
{
    // The frame keeps screen colours also in a hard copy.
    const CColorRepository cScreenColors;
    const QColor cFrame = cScreenColors.GetColor(CColorRepository::TextboxBackgroundFr, true);
    const QColor cFill = cScreenColors.GetColor(CColorRepository::TextboxBackground, true);

    CFontKeeper cFontKeeper(cPainter);
    cPainter.setPen(solidPen(cFrame, 2));
    cPainter.setFont(m_cLargeFont);
    const int iTitleHeight = (3 * QFontMetrics(m_cLargeFont).height()) / 2;
    cPainter.setBrush(cFrame);
    cPainter.drawRect(iLeft, iTop, iWidth, iTitleHeight);
    cPainter.setBrush(cFill);
    cPainter.drawRect(iLeft, iTop + iTitleHeight, iWidth, iHeight - iTitleHeight);

    // Unlike the frame, the texts take their colour from m_cColors and so follow the hard-copy
    // setting.
    cPainter.setPen(solidPen(m_cColors.GetColor(CColorRepository::Text, true), 1));
    cPainter.drawText(QRect(iLeft + 5, iTop, iWidth - 10, iTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, sTitle);

    cPainter.setFont(m_cMediumFont);
    const int iPitch = (3 * QFontMetrics(m_cMediumFont).height()) / 2;
    // Rows that only one list has are left out.
    const int iRows = qMin(pszNames.size(), pszValues.size());
    int iRowTop = iTop + iTitleHeight;
    // A row is drawn only if its fixed 25 px cell still fits, whatever the pitch. With iTop 0, a
    // height of 120, a title of 30 and a pitch of 24, rows start at 30, 54 and 78; 102 is past the
    // last possible top of 95.
    for (int i = 0; i < iRows && iRowTop <= iTop + iHeight - 25; ++i) {
        const QRect cRow(iLeft + 5, iRowTop, iWidth - 10, 25);
        cPainter.drawText(cRow, Qt::AlignLeft | Qt::AlignTop, pszNames.at(i));
        cPainter.drawText(cRow, Qt::AlignRight | Qt::AlignTop, pszValues.at(i));
        iRowTop += iPitch;
    }
}

void CWidgetBase::drawCenterMessage(QPainter &cPainter, const QString &sText, int iX1, int iX2, int iY1, int iY2,
                                    const QColor &cColor) const
{
    if (sText.isEmpty() || iX2 - iX1 <= 0 || iY2 - iY1 <= 0)
        return;
    cPainter.setFont(CFontRepository::GetExactFont(16));
    // A QRect built from two points includes both, hence the -1 to make the area iX2 - iX1 wide.
    const QRect cArea(QPoint(iX1, iY1), QPoint(iX2 - 1, iY2 - 1));
    // No word wrap is requested, so a text wider than the area widens the box, which stays
    // centred. In an area of 100 to 500 by 50 to 250, a text of 88 x 14 gives a box of 100 x 20 at
    // (250, 140).
    const QSize cSize = cPainter.fontMetrics().boundingRect(cArea, Qt::AlignCenter, sText).size() + QSize(12, 6);
    const QRect cBox(iX1 + (iX2 - iX1) / 2 - cSize.width() / 2, iY1 + (iY2 - iY1) / 2 - cSize.height() / 2,
                     cSize.width(), cSize.height());

    cPainter.setPen(solidPen(cColor, 2));
    cPainter.setBrush(m_cColors.GetColor(CColorRepository::PanelBackground, true));
    {
        // Smooths the rounded frame alone; the text after the block uses the caller's hint and the
        // frame's pen colour.
        CAntiAliased cAA(cPainter);
        cPainter.drawRoundedRect(cBox, 10, 10);
    }
    cPainter.drawText(cBox, Qt::AlignCenter, sText);
}
