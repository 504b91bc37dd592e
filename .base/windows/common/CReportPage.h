#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>

// The frame of a window's printed report on one page: a painter set up with
// the printer font of 3 mm and a thin black pen, margins of 20 mm left and
// right and 15 mm top and bottom, rows of 1.5 line heights, a header row with
// a rule under it, text rows, a 4:3 chart box and the logo centred at the
// bottom. The page is given as its rectangle in device pixels and in mm.
class CReportPage
{
public:
    CReportPage(QPainter& cPainter, const QRect& cPagePixels, const QSizeF& cPageMm);

    // Left-aligned from the content's left edge, from the label column
    // (5 mm in) or from the value column (25 mm in); or right-aligned.
    enum Column { Left, Label, Value, Right };

    // Row 0: the title on the left, the right text on the right; a rule at row 1.
    void header(const QString& sTitle, const QString& sRight);
    void text(int iRow, Column eColumn, const QString& sText);
    // The 4:3 box as wide as the content from row iRow down, lower when the
    // page leaves less room.
    QRect chartBox(int iRow) const;
    // The image scaled into chartBox(iRow).
    void drawChart(int iRow, const QImage& cImage);
    // ":/new/prefix1/VK_Logo.png" in a square of 15 mm, centred at the bottom.
    void drawLogo();

    int rowHeight() const { return m_iRow; }
    QRect content() const { return QRect(m_iX, m_iY, m_iWidth, m_iBottom - m_iY); }
    double pixelsPerMmX() const { return m_dKx; }
    double pixelsPerMmY() const { return m_dKy; }

private:
    QPainter& m_cPainter;
    double m_dKx;
    double m_dKy;
    int m_iRow;
    int m_iX;
    int m_iY;
    int m_iWidth;
    int m_iBottom;
};
