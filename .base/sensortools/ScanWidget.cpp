/*
 * Animates a spinner with one timer: BringUp() places the window in the middle of the primary
 * screen and arms the timer, each tick turns m_dAngle and asks for a repaint, and paintEvent()
 * draws the spokes from that angle. BringDown() stops the timer and hides the window.
 */
#include "ScanWidget.h"

#include "CColorRepository.h"
#include "QtProgressWidget.h"

#include <QPainter>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
constexpr double s_dStartAngle = -90.0;
constexpr double s_dStepAngle = 20.0;
constexpr int s_iTickMs = 100;
constexpr int s_iSpokes = 18;
} // namespace

ScanWidget::ScanWidget(QWidget* pParent) : QWidget(pParent), m_dAngle(s_dStartAngle), m_bShowPending(false)
{
    setupUi(this);
    m_cTimer.setInterval(s_iTickMs);
    connect(&m_cTimer, &QTimer::timeout, this, &ScanWidget::TimerColFade);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
}

ScanWidget::~ScanWidget()
{
    BringDown();
}

QString ScanWidget::text() const
{
    return l_text->text();
}

void ScanWidget::BringUp(const QString& sText)
{
    if (!sText.isEmpty())
        l_text->setText(sText);
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen) {
        const QRect cScreen = pScreen->geometry();
        move((cScreen.width() - width()) / 2, (cScreen.height() - height()) / 2);
    }
    m_dAngle = s_dStartAngle;
    m_bShowPending = true;
    // Starting a running timer begins its interval anew, so a second BringUp() within 100 ms puts
    // off the first show.
    m_cTimer.start(s_iTickMs);
}

void ScanWidget::BringDown()
{
    m_cTimer.stop();
    m_bShowPending = false;
    hide();
}

void ScanWidget::TimerColFade()
{
    if (m_bShowPending) {
        show();
        raise();
        m_bShowPending = false;
    }
    m_dAngle += s_dStepAngle;
    update();
}

void ScanWidget::paintEvent(QPaintEvent* pEvent)
{
    QWidget::paintEvent(pEvent);
    QPainter cPainter(this);
    cPainter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    if (h < 32)
        return;
    cPainter.translate(width() - h, h / 2);
    QColor cColor = CColorRepository().GetColor(CColorRepository::AppText, true);
    cPainter.save();
    cPainter.rotate(m_dAngle);
    for (int k = 0; k < s_iSpokes; ++k) {
        // Spoke 0 is opaque and the next ones fade in steps of 20: 235, 215, down to 55 at k = 10,
        // where the trail stays.
        cColor.setAlpha(255 - std::min(20 * k, 200));
        cPainter.setPen(QPen(QBrush(cColor), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        // With h = 64 a spoke reaches from 8 to 16 pixels off the centre.
        cPainter.drawLine(h >> 3, 0, h >> 2, 0);
        // Turning back against the animation makes the fading spokes trail the bright one; 18
        // steps of 20 degrees close the circle.
        cPainter.rotate(-s_dStepAngle);
    }
    cPainter.restore();
}

void ScanWidget::desaturate(QImage& cImage, double dAmount)
{
    QtProgressWidget::desaturate(cImage, dAmount);
}

void ScanWidget::setAlpha(QImage& cImage, double dAmount)
{
    QtProgressWidget::setAlpha(cImage, dAmount);
}
