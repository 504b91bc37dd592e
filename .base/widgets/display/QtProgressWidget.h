#pragma once

#include <QWidget>

class QImage;

// The busy wheel: twelve spokes fading behind a bright head that moves one
// spoke clockwise per updateAngle(). Below 16 pixels only the background shows.
class QtProgressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QtProgressWidget(QWidget* pParent = nullptr);
    ~QtProgressWidget() override;

    static void desaturate(QImage& cImage, double dAmount);
    static void setAlpha(QImage& cImage, double dAmount);

public slots:
    void updateAngle();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int m_iAngle;  // degrees, clockwise on screen; -90 points up
};
