/*
 * Draws a number as a row of nixie tube images with a sign lamp in front and the unit behind.
 * paint fits the row into the area, asks tubeNames for the image names and the sign, and then
 * places the images from left to right. The sign is shown by the lamp alone, so tubeNames takes it
 * out of the text.
 */
#include "CNixieRow.h"

#include "CFontRepository.h"
#include "DisplayImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

const QChar c_cMinus(0x2212);
const int c_iTubeCount = 8;

QPixmap tubeImage(const QString &sName, int iWidth)
{
    const QPixmap cImage(QStringLiteral(":/Nixie/N_%1.png").arg(sName));
    if (cImage.isNull())
        return cImage;
    return cImage.scaledToWidth(iWidth, Qt::SmoothTransformation);
}

} // namespace

QStringList CNixieRow::tubeNames(const QString &sNumber, bool *pbNegative)
{
    QString sText = sNumber.simplified();
    QString sAscii = sText;
    sAscii.replace(c_cMinus, QLatin1Char('-'));
    bool bOk = false;
    const double dNumber = sAscii.toDouble(&bOk);
    // "-0.00" reads as negative zero, which is not below 0, so the lamp stays off.
    if (pbNegative)
        *pbNegative = bOk && dNumber < 0.0;

    sText.remove(QLatin1Char('-'));
    sText.remove(c_cMinus);
    // "-12.5" becomes four blanks, 1, 2, the dot and 5, as the dot takes a tube of its own. Longer
    // texts are not cut.
    while (sText.size() < c_iTubeCount)
        sText.prepend(QLatin1Char(' '));

    QStringList pszNames;
    for (const QChar cChar : sText) {
        if (cChar.isDigit() && cChar.unicode() < 128)
            pszNames << QString(cChar);
        else if (cChar == QLatin1Char(' '))
            pszNames << QStringLiteral("BLANK");
        else if (cChar == QLatin1Char('.'))
            pszNames << QStringLiteral("DOT_R");
    }
    return pszNames;
}

void CNixieRow::paint(QPainter &cPainter, int iWidth, int iHeight, const QString &sNumber, const QString &sUnit,
                      const QColor &cFrameColor, const QColor &cTextColor)
{
    initDisplayImages();
    const QImage cReference(QStringLiteral(":/Nixie/N_0.png"));
    if (cReference.height() <= 0 || iHeight <= 0)
        return;
    // The aspect of a row of nine tubes: the sign lamp and eight characters.
    const int iRatio = 9 * cReference.width() / cReference.height();
    if (iRatio == 0)
        return;
    int iTubeHeight = 2 * iHeight / 3;
    if (iTubeHeight == 0)
        return;
    const int iQuarterWidth = 3 * iWidth / 4;
    // The row may take three quarters of the width. For an area of 400 x 120 and a ratio of 5, the
    // height of 80 is too much, as 300 / 80 = 3, so it drops to 300 / 5 = 60 and the row is 300
    // wide.
    if (iRatio > iQuarterWidth / iTubeHeight)
        iTubeHeight = iQuarterWidth / iRatio;
    const int iRowWidth = iRatio * iTubeHeight;
    const int iTubeWidth = iRowWidth / 9;
    if (iTubeHeight <= 0 || iTubeWidth <= 0)
        return;
    const int x0 = (iWidth - iRowWidth) / 4;
    const int y0 = iHeight / 2 - iTubeHeight / 2;

    cPainter.save();
    cPainter.setPen(QPen(cFrameColor, 3));
    cPainter.setBrush(Qt::black);
    cPainter.drawRect(x0 - 3, y0 - 3, iRowWidth + 5, iTubeHeight + 5);

    bool bNegative = false;
    const QStringList pszTubes = tubeNames(sNumber, &bNegative);
    const QPixmap cLamp = tubeImage(bNegative ? QStringLiteral("GL_ON") : QStringLiteral("GL_OFF"), iTubeWidth);
    if (!cLamp.isNull())
        cPainter.drawPixmap(x0, iTubeHeight / 10 - cLamp.height() / 2 + iHeight / 2, cLamp);
    int x = x0 + iTubeWidth;
    for (const QString &sTube : pszTubes) {
        const QPixmap cTube = tubeImage(sTube, iTubeWidth);
        if (!cTube.isNull())
            cPainter.drawPixmap(x, y0, cTube);
        // Moves on even without an image, so the other tubes keep their places; after the loop x
        // is where the unit's area begins.
        x += iTubeWidth;
    }

    cPainter.setPen(QPen(cTextColor, 1));
    cPainter.setFont(CFontRepository::GetMatchingFont(4, iWidth - x, iTubeHeight / 4));
    cPainter.drawText(QRect(QPoint(x, 0), QPoint(iWidth - 1, iHeight - 1)), Qt::AlignCenter, sUnit);
    cPainter.restore();
}
