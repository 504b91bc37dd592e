#pragma once

#include "ui_WScan.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// The busy overlay of the sensor window: a frameless, always-on-top window
// with a line of text and a spinner of 18 spokes. BringUp() shows it only at
// the first animation tick, 100 ms later, so that short operations do not
// flash it; BringDown() ends it, also while it is still pending.
class ScanWidget : public QWidget, private Ui_WScan
{
    Q_OBJECT

public:
    explicit ScanWidget(QWidget* pParent);
    ~ScanWidget() override;

    // An empty text keeps the previous one.
    void BringUp(const QString& sText);
    void BringDown();

    // The rotation of the spinner in degrees; -90 puts the bright spoke up.
    double angle() const { return m_dAngle; }
    QString text() const;

    // Image operations of the busy dialog: saturation and alpha scaled by
    // 1 - dAmount (clamped to 0..1), in place, for images of 32 bits per pixel.
    static void desaturate(QImage& cImage, double dAmount);
    static void setAlpha(QImage& cImage, double dAmount);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private slots:
    void TimerColFade();

private:
    QTimer m_cTimer;
    double m_dAngle;
    bool m_bShowPending;
};
