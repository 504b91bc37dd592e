#pragma once

#include <QImage>
#include <QWidget>

// HSV colour picker: a hue ring round a triangle of saturation and value whose
// corners are the pure hue, white and black. The triangle turns with the hue,
// its hue corner pointing at the hue on the ring. Drawn on the palette's window
// colour.
//
// colorChanged() comes from setColor() when the colour differs from the one
// shown, on a press in the ring or the triangle, at most once per 100 ms while
// the press drags (time from CClock) and once more on release.
class QtColorTriangle : public QWidget
{
    Q_OBJECT

public:
    explicit QtColorTriangle(QWidget* pParent = nullptr);
    ~QtColorTriangle() override;

    QColor color() const { return m_cColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(const QColor& cColor);

public slots:
    void setColor(const QColor& cColor);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    enum EDrag { DragNone, DragRing, DragTriangle };

    struct SGeometry
    {
        QPointF cCentre;
        double dOuter;  // outer radius of the ring
        double dInner;  // inner radius of the ring
        QPointF aCorner[3];  // hue, white, black
    };

    SGeometry geometry() const;
    // Weights of the three corners for a point; they sum to 1.
    static void weights(const SGeometry& cGeo, const QPointF& cPoint, double aWeight[3]);
    void pickHue(const SGeometry& cGeo, const QPointF& cPoint);
    void pickSatVal(const SGeometry& cGeo, const QPointF& cPoint);
    void updateFromPick();
    void emitPick();
    const QImage& triangleImage(const SGeometry& cGeo);

    double m_dHue;  // degrees, 0 to below 360, counter-clockwise from three o'clock
    double m_dSat;
    double m_dVal;
    QColor m_cColor;
    EDrag m_eDrag;
    quint64 m_uLastEmitNs;
    QImage m_cTriangle;
    double m_dTriangleHue;
};
