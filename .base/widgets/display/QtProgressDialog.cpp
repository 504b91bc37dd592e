/*
 * Runs a progress dialog from two timers. startUp starts the show timer, whose slot decides when
 * the dialog appears and then hands over to the animation timer. setValue just stores the
 * percentage, and timerUpdate brings it to the label. The timers fire only while events are
 * processed, so startUp, shutDown and timerUpdate each call processEvents.
 */
#include "QtProgressDialog.h"

#include "CClock.h"
#include "QtProgressWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

QtProgressDialog::QtProgressDialog(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags), m_uStartNs(CClock::nowNs()), m_iPercent(0), m_iShownPercent(-1), m_pWheel(nullptr)
{
    // Creates w_animation, pb_cancel and the labels, so it has to precede their use.
    setupUi(this);
    // CustomizeWindowHint limits the title bar to the parts listed, which leaves out a close
    // button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    QGridLayout* pLayout = new QGridLayout(w_animation);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pWheel = new QtProgressWidget(this);
    pLayout->addWidget(m_pWheel);
    connect(&m_cAnimationTimer, &QTimer::timeout, this, &QtProgressDialog::timerUpdate);
    connect(&m_cShowTimer, &QTimer::timeout, this, &QtProgressDialog::slot_showDialog);
    connect(pb_cancel, &QPushButton::clicked, this, &QtProgressDialog::canceled);
}

QtProgressDialog::~QtProgressDialog()
{
    shutDown();
}

void QtProgressDialog::startUp(const QString& sText)
{
    l_text->setText(sText);
    // m_iShownPercent is not reset, as it still tells what l_percent displays.
    m_iPercent = 0;
    m_uStartNs = CClock::nowNs();
    m_cShowTimer.start(200);
    QCoreApplication::processEvents();
}

void QtProgressDialog::shutDown()
{
    // Both timers stop before events are processed, or a pending timeout could show the dialog
    // again.
    m_cAnimationTimer.stop();
    m_cShowTimer.stop();
    hide();
    QCoreApplication::processEvents();
}

void QtProgressDialog::setValue(int iVal)
{
    if (iVal >= 0 && iVal <= 100)
        m_iPercent = iVal;
}

void QtProgressDialog::setText(const QString& sTxt)
{
    l_text->setText(sTxt);
}

void QtProgressDialog::timerUpdate()
{
    m_pWheel->updateAngle();
    if (m_iPercent != m_iShownPercent) {
        l_percent->setText(QString("%1 %").arg(m_iPercent));
        m_iShownPercent = m_iPercent;
    }
    QCoreApplication::processEvents();
}

// Stays hidden while the operation's estimated total or remaining time, in
// units of 10 ms, is below one; shows at once when no progress was reported.
void QtProgressDialog::slot_showDialog()
{
    if (m_iPercent > 0) {
        const double dElapsedMs = double(CClock::nowNs() - m_uStartNs) / 1e6;
        const double dFraction = m_iPercent / 100.0;
        // At 50 % after 30 ms the total is 6 and the remainder 3, so the dialog shows. At 99 %
        // after 200 ms about 0.2 remains, so it stays hidden and the timer asks again.
        const double dTotal = 0.1 * dElapsedMs / dFraction;
        if (dTotal < 1.0 || dTotal - 0.1 * dElapsedMs < 1.0)
            return;
    }
    m_cShowTimer.stop();
    show();
    raise();
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect cScreen = pScreen->geometry();
        move(cScreen.left() + (cScreen.width() - width()) / 2, cScreen.top() + (cScreen.height() - height()) / 2);
    }
    m_cAnimationTimer.start(100);
}
