/*
 * Paints the static surroundings of the trace plot: background, level and time texts, simulation
 * note and legend. paintBackdrop first collects what is to be shown in a Backdrop record and then
 * has drawBackdrop draw from it, either through the kept picture in m_cBackdrop or straight onto
 * the painter. The record also yields the key that goes with the kept picture, so formatting and
 * choices belong in the collecting step.
 */
#include "CWidgetTrace.h"

#include <QDataStream>
#include <QPainter>

// What the backdrop shows; two equal records draw the same pixels.
struct CWidgetTrace::Backdrop
{
    QColor cPanel, cText, cSimulation;
    bool bSimulation = false;
    bool bTimes = false;
    QString sTop, sScale, sTEnd, sTStart; // empty where not shown
    QList<QString> cNames;
    QList<QColor> cColors;

    // Whatever changes the pixels has to be part of the key, or an outdated picture could be
    // shown; a new field in the record belongs here as well. Font and render hints count because
    // they alter how the same text looks.
    QByteArray key(const PaintContext &c) const
    {
        QByteArray cKey;
        // QDataStream writes lengths along with strings and lists, so the names "ab", "c" and "a",
        // "bc" give different keys.
        QDataStream cOut(&cKey, QIODevice::WriteOnly);
        cOut << QRect(c.x0, c.y0, c.W, c.H) << QRect(c.plotLeft, c.plotTop, c.plotWidth, c.plotHeight)
             << c.p.font().key() << int(c.p.renderHints()) << cPanel.rgba() << cText.rgba() << cSimulation.rgba()
             << bSimulation << bTimes << sTop << sScale << sTEnd << sTStart << cNames;
        for (const QColor &cColor : cColors)
            cOut << cColor.rgba();
        return cKey;
    }
};

void CWidgetTrace::paintBackdrop(PaintContext &c)
{
    Backdrop b;
    b.cPanel = color(CColorRepository::PanelBackground);
    b.cText = color(CColorRepository::Text);
    b.bSimulation = m_bSimulation;
    // The colour is fetched only when the note is shown, so changing it otherwise leaves the key
    // as it is.
    if (m_bSimulation)
        b.cSimulation = color(CColorRepository::CursorLine);
    b.sTop = LevelToString(c.Ymax, false, 3, true);
    // The scale text shares the top row with the simulation note and therefore needs more width
    // beside it: at 500 pixels it is left out with the note and shown without.
    if (bLabelsEn && c.plotWidth > (m_bSimulation ? 500 : 200))
        b.sScale = LevelToString(c.Ydiv, true, 3, true) + "/div" + "  " + ValueToString(dTDiv, "s", 3, true) + "/div";
    b.bTimes = bLabelsEn;
    if (bLabelsEn) {
        b.sTEnd = ValueToString(c.TEnd, "s", 3, true);
        b.sTStart = ValueToString(dTStart, "s", 3, true);
    }
    for (int k = 0; k < 3; ++k) {
        if (bTraceEnable[k]) {
            b.cNames << sTraceName[k];
            // Names and colours are appended together, so equal positions belong to the same
            // trace. The colour ids of the three traces have to be consecutive from AverageTrace.
            b.cColors << color(CColorRepository::ColorId(CColorRepository::AverageTrace + k));
        }
    }
    const auto fnDraw = [this, &c, &b](QPainter &p) { drawBackdrop(p, c, b); };
    // A translucent background blends with what lies below it, which a kept
    // picture cannot.
    if (b.cPanel.alpha() == 255)
        m_cBackdrop.paint(c.p, QRect(c.x0, c.y0, c.W, c.H), b.key(c), fnDraw);
    else
        fnDraw(c.p);
    // A kept picture may be painted without drawBackdrop touching this painter, so pen and brush
    // are set here for whatever is drawn next.
    c.p.setPen(QPen(b.cText, 1));
    c.p.setBrush(Qt::NoBrush);
}

// Takes texts and colours from the record rather than from the widget, which keeps the drawing in
// line with the key.
void CWidgetTrace::drawBackdrop(QPainter &p, const PaintContext &c, const Backdrop &b) const
{
    p.fillRect(QRect(c.x0, c.y0, c.W, c.H), b.cPanel);
    p.fillRect(QRect(c.plotLeft, c.plotTop, c.plotWidth, c.plotHeight), b.cPanel);
    const QFontMetrics cMetrics(p.font());
    if (b.bSimulation) {
        const QString sSim = QStringLiteral("SIMULATION");
        p.setPen(b.cSimulation);
        // The rectangle is exactly as wide as the text, so the centred note starts 115 pixels from
        // the left edge.
        p.drawText(QRect(c.x0 + 115, c.y0, cMetrics.horizontalAdvance(sSim), 18), Qt::AlignCenter, sSim);
    }
    p.setPen(QPen(b.cText, 1));
    p.drawText(QRect(c.plotLeft, c.y0, cMetrics.horizontalAdvance(b.sTop), 18), Qt::AlignCenter, b.sTop);
    if (!b.sScale.isEmpty())
        p.drawText(QRect(c.plotLeft, c.y0, c.plotWidth, 18), Qt::AlignCenter, b.sScale);
    if (b.bTimes) {
        const QRect cTimes(c.plotLeft, c.plotBottom + 2, c.plotWidth, 18);
        p.drawText(cTimes, Qt::AlignRight | Qt::AlignVCenter, b.sTEnd);
        p.drawText(cTimes, Qt::AlignLeft | Qt::AlignVCenter, b.sTStart);
    }
    drawLegend(p, b.cNames, b.cColors, c.y0, 18, c.plotRight);
}
