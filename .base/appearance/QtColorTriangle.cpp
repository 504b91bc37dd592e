/*
 * Turns mouse positions into an HSV colour and paints the ring and triangle that show it. Hue,
 * saturation and value are the working state, and m_cColor is the RGB colour made from them or
 * given to setColor(). Painting and picking both start from geometry(), computed afresh from
 * widget size and hue, while weights() expresses a point as shares of the hue, white and black
 * corners. A press fixes the drag mode and moves follow it; updateFromPick() has to run before
 * emitPick() so that the signal carries the new colour.
 */
#include "QtColorTriangle.h"

#include "CClock.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Compared with differences of CClock readings, so the limit follows a scaled or manual clock.
const quint64 s_uDragEmitNs = 100000000ull;  // 100 ms
const double s_dPi = 3.14159265358979323846;
const int s_iMargin = 2;

double toRad(double dDegrees)
{
    return dDegrees * s_dPi / 180.0;
}

// A point at angle (degrees, counter-clockwise on screen) and distance from the centre.
QPointF polar(const QPointF& cCentre, double dDegrees, double dRadius)
{
    // Screen y grows downwards, so the sine is negated: 90 degrees lies above the centre.
    return cCentre + QPointF(dRadius * std::cos(toRad(dDegrees)), -dRadius * std::sin(toRad(dDegrees)));
}

double wrapHue(double dHue)
{
    // fmod keeps the sign of its argument, so -90 needs a full turn added to become 270, while 480
    // becomes 120 directly.
    dHue = std::fmod(dHue, 360.0);
    return dHue < 0.0 ? dHue + 360.0 : dHue;
}

} // namespace

// The three HSV numbers match the red in m_cColor. The triangle hue of -1 lies outside the hue
// range, so it matches no real hue.
QtColorTriangle::QtColorTriangle(QWidget* pParent)
    : QWidget(pParent),
      m_dHue(0.0),
      m_dSat(1.0),
      m_dVal(1.0),
      m_cColor(Qt::red),
      m_eDrag(DragNone),
      m_uLastEmitNs(0),
      m_dTriangleHue(-1.0)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(minimumSizeHint());
}

QtColorTriangle::~QtColorTriangle() = default;

QSize QtColorTriangle::sizeHint() const
{
    return QSize(200, 180);
}

QSize QtColorTriangle::minimumSizeHint() const
{
    return QSize(40, 40);
}

void QtColorTriangle::setColor(const QColor& cColor)
{
    // Equal colours stop here, so a receiver that hands the signalled colour straight back doesn't
    // start an endless exchange of signals.
    if (!cColor.isValid() || cColor.rgba() == m_cColor.rgba())
        return;
    m_cColor = cColor.toRgb();
    // A grey has no hue (-1): the triangle keeps its turn.
    const double dHue = m_cColor.hsvHueF();
    if (dHue >= 0.0)
        m_dHue = wrapHue(dHue * 360.0);
    m_dSat = m_cColor.hsvSaturationF();
    m_dVal = m_cColor.valueF();
    update();
    emit colorChanged(m_cColor);
}

QtColorTriangle::SGeometry QtColorTriangle::geometry() const
{
    SGeometry cGeo;
    // A 200 x 180 widget gives side 176, outer radius 88, inner radius 88 - 14.67 = 73.33 and
    // corners at 71.33, two pixels clear of the ring.
    const double dSide = std::max(0, std::min(width(), height()) - 2 * s_iMargin);
    cGeo.cCentre = QPointF(width() / 2.0, height() / 2.0);
    cGeo.dOuter = dSide / 2.0;
    cGeo.dInner = cGeo.dOuter - std::max(4.0, cGeo.dOuter / 6.0);
    const double dCorner = std::max(0.0, cGeo.dInner - 2.0);
    cGeo.aCorner[0] = polar(cGeo.cCentre, m_dHue, dCorner);
    cGeo.aCorner[1] = polar(cGeo.cCentre, m_dHue + 120.0, dCorner);
    cGeo.aCorner[2] = polar(cGeo.cCentre, m_dHue + 240.0, dCorner);
    return cGeo;
}

// Solves for the barycentric coordinates of the point. A negative weight means that the point lies
// beyond the side opposite that corner.
void QtColorTriangle::weights(const SGeometry& cGeo, const QPointF& cPoint, double aWeight[3])
{
    const QPointF& a = cGeo.aCorner[0];
    const QPointF& b = cGeo.aCorner[1];
    const QPointF& c = cGeo.aCorner[2];
    const double dDet = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    // Coinciding corners would make the divisor zero, so black takes all the weight instead.
    if (std::abs(dDet) < 1e-9) {
        aWeight[0] = aWeight[1] = 0.0;
        aWeight[2] = 1.0;
        return;
    }
    aWeight[0] = ((b.y() - c.y()) * (cPoint.x() - c.x()) + (c.x() - b.x()) * (cPoint.y() - c.y())) / dDet;
    aWeight[1] = ((c.y() - a.y()) * (cPoint.x() - c.x()) + (a.x() - c.x()) * (cPoint.y() - c.y())) / dDet;
    aWeight[2] = 1.0 - aWeight[0] - aWeight[1];
}

void QtColorTriangle::pickHue(const SGeometry& cGeo, const QPointF& cPoint)
{
    const QPointF d = cPoint - cGeo.cCentre;
    // The exact centre has no direction, so the hue stays as it was.
    if (d.x() == 0.0 && d.y() == 0.0)
        return;
    m_dHue = wrapHue(std::atan2(-d.y(), d.x()) * 180.0 / s_dPi);
}

// The point's weights give value = hue + white weight and saturation = the
// hue corner's share of it; a point outside the triangle takes the nearest values.
void QtColorTriangle::pickSatVal(const SGeometry& cGeo, const QPointF& cPoint)
{
    // Weights 0.3, 0.3, 0.4 give value 0.6 and saturation 0.5. Outside the triangle, 1.2, -0.1,
    // -0.1 count as 1.2, 0, 0 and give value 1 and saturation 1.
    double aWeight[3];
    weights(cGeo, cPoint, aWeight);
    const double dHueW = std::max(0.0, aWeight[0]);
    const double dWhiteW = std::max(0.0, aWeight[1]);
    const double dColoured = dHueW + dWhiteW;
    m_dVal = std::clamp(1.0 - std::max(0.0, aWeight[2]), 0.0, 1.0);
    // At black both coloured weights are 0 and their ratio is undefined, so the last saturation is
    // kept.
    if (dColoured > 1e-12)
        m_dSat = std::clamp(dHueW / dColoured, 0.0, 1.0);
}

void QtColorTriangle::updateFromPick()
{
    m_cColor = QColor::fromHsvF(m_dHue / 360.0, m_dSat, m_dVal).toRgb();
    update();
}

void QtColorTriangle::emitPick()
{
    m_uLastEmitNs = CClock::nowNs();
    emit colorChanged(m_cColor);
}

void QtColorTriangle::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const SGeometry cGeo = geometry();
    const QPointF cPoint = pEvent->localPos();
    const QPointF d = cPoint - cGeo.cCentre;
    const double dDistance = std::hypot(d.x(), d.y());
    double aWeight[3];
    weights(cGeo, cPoint, aWeight);
    if (dDistance >= cGeo.dInner && dDistance <= cGeo.dOuter) {
        m_eDrag = DragRing;
        pickHue(cGeo, cPoint);
    } else if (aWeight[0] >= 0.0 && aWeight[1] >= 0.0 && aWeight[2] >= 0.0) {
        m_eDrag = DragTriangle;
        pickSatVal(cGeo, cPoint);
    } else {
        return;
    }
    updateFromPick();
    emitPick();
}

void QtColorTriangle::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_eDrag == DragNone)
        return;
    const SGeometry cGeo = geometry();
    // The mode chosen at the press holds even when the pointer leaves its shape, so a ring drag
    // can't slip into the triangle.
    if (m_eDrag == DragRing)
        pickHue(cGeo, pEvent->localPos());
    else
        pickSatVal(cGeo, pEvent->localPos());
    updateFromPick();
    // The widget has already been updated; a signal held back here is made up by a later move or
    // by the release.
    if (CClock::nowNs() - m_uLastEmitNs >= s_uDragEmitNs)
        emitPick();
}

void QtColorTriangle::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_eDrag == DragNone)
        return;
    m_eDrag = DragNone;
    emitPick();
}

// The triangle's pixels for the current hue, drawn again when the hue or the size changes.
const QImage& QtColorTriangle::triangleImage(const SGeometry& cGeo)
{
    // The reference returned points at the member image, so the next call with another hue or size
    // changes what it shows.
    if (m_cTriangle.size() == size() && m_dTriangleHue == m_dHue)
        return m_cTriangle;
    m_cTriangle = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the loop below skips those outside the triangle.
    m_cTriangle.fill(Qt::transparent);
    m_dTriangleHue = m_dHue;
    const QRectF cBox = QPolygonF({cGeo.aCorner[0], cGeo.aCorner[1], cGeo.aCorner[2]}).boundingRect();
    const int iTop = std::max(0, int(std::floor(cBox.top())));
    const int iBottom = std::min(height() - 1, int(std::ceil(cBox.bottom())));
    const int iLeft = std::max(0, int(std::floor(cBox.left())));
    const int iRight = std::min(width() - 1, int(std::ceil(cBox.right())));
    // Tolerance for rounding, so that pixels whose centres lie on a side are not dropped.
    const double dEdge = 1e-3;
    for (int y = iTop; y <= iBottom; ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(m_cTriangle.scanLine(y));
        for (int x = iLeft; x <= iRight; ++x) {
            double aWeight[3];
            // Samples the pixel's centre rather than its top left corner.
            weights(cGeo, QPointF(x + 0.5, y + 0.5), aWeight);
            if (aWeight[0] < -dEdge || aWeight[1] < -dEdge || aWeight[2] < -dEdge)
                continue;
            const double dVal = std::clamp(1.0 - aWeight[2], 0.0, 1.0);
            const double dColoured = std::max(0.0, aWeight[0]) + std::max(0.0, aWeight[1]);
            const double dSat = dColoured > 1e-12 ? std::clamp(std::max(0.0, aWeight[0]) / dColoured, 0.0, 1.0) : 0.0;
            pLine[x] = QColor::fromHsvF(m_dHue / 360.0, dSat, dVal).rgba();
        }
    }
    return m_cTriangle;
}

void QtColorTriangle::paintEvent(QPaintEvent*)
{
    QPainter cPainter(this);
    cPainter.fillRect(rect(), palette().brush(QPalette::Window));
    const SGeometry cGeo = geometry();
    // With so small a ring the corners all fall on the centre and there is no triangle to draw.
    if (cGeo.dInner <= 2.0)
        return;
    cPainter.setRenderHint(QPainter::Antialiasing);

    QConicalGradient cRing(cGeo.cCentre, 0.0);
    // Seven stops, 60 degrees apart, run counter-clockwise from three o'clock as m_dHue does. The
    // last hue is held just below a full turn, so the ring closes in red.
    for (int i = 0; i <= 6; ++i)
        cRing.setColorAt(i / 6.0, QColor::fromHsvF(std::min(i / 6.0, 0.9999), 1.0, 1.0));
    // Under the path's default odd-even fill the inner circle becomes a hole.
    QPainterPath cRingPath;
    cRingPath.addEllipse(cGeo.cCentre, cGeo.dOuter, cGeo.dOuter);
    cRingPath.addEllipse(cGeo.cCentre, cGeo.dInner, cGeo.dInner);
    cPainter.setPen(Qt::NoPen);
    cPainter.setBrush(cRing);
    cPainter.drawPath(cRingPath);

    cPainter.drawImage(0, 0, triangleImage(cGeo));

    // Hue mark across the ring and the selector in the triangle, dark on light colours.
    const QColor cMark = m_dVal > 0.6 && m_dSat < 0.5 ? Qt::black : Qt::white;
    cPainter.setBrush(Qt::NoBrush);
    // The wide black line under the thin white one leaves a dark rim, so the mark shows on every
    // hue.
    cPainter.setPen(QPen(Qt::black, 3.0));
    cPainter.drawLine(polar(cGeo.cCentre, m_dHue, cGeo.dInner), polar(cGeo.cCentre, m_dHue, cGeo.dOuter));
    cPainter.setPen(QPen(Qt::white, 1.0));
    cPainter.drawLine(polar(cGeo.cCentre, m_dHue, cGeo.dInner), polar(cGeo.cCentre, m_dHue, cGeo.dOuter));

    // The reverse of pickSatVal(): value 0.6 and saturation 0.5 give the corner weights 0.3, 0.3
    // and 0.4, which sum to 1.
    const QPointF cSelector = cGeo.aCorner[0] * (m_dVal * m_dSat) + cGeo.aCorner[1] * (m_dVal * (1.0 - m_dSat)) +
                              cGeo.aCorner[2] * (1.0 - m_dVal);
    cPainter.setPen(QPen(cMark, 1.5));
    cPainter.drawEllipse(cSelector, 4.0, 4.0);
}
