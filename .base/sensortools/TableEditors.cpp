/*
 * Supports editing inside table cells: a combo box whose popup can ignore one hide request, and an
 * event filter that gathers a burst of wheel turns or button releases into one delayed signal.
 */
#include "TableEditors.h"

#include "CClock.h"

#include <QEvent>

TableCombo::TableCombo(QWidget* pParent)
    : QComboBox(pParent)
{
}

void TableCombo::hidePopup()
{
    if (!m_bSkip)
        QComboBox::hidePopup();
    // Cleared on each call, so one skipEvent() holds back one hide at most.
    m_bSkip = false;
}

void TableCombo::skipEvent()
{
    m_bSkip = true;
}

CSpinEventHandler::CSpinEventHandler()
{
    m_cTimer.setSingleShot(true);
    m_cTimer.setInterval(s_iDelayMs);
    connect(&m_cTimer, &QTimer::timeout, this, &CSpinEventHandler::update);
}

CSpinEventHandler::~CSpinEventHandler()
{
    m_cTimer.stop();
}

bool CSpinEventHandler::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Wheel || pEvent->type() == QEvent::MouseButtonRelease) {
        m_cTimer.stop();
        // The scale is read anew at each event; qMax keeps at least 1 ms where truncation would
        // give 0, as in 500 * 0.001 = 0.5.
        m_cTimer.setInterval(qMax(1, int(s_iDelayMs * CClock::scale())));
        m_cTimer.start();
    }
    return QObject::eventFilter(pWatched, pEvent);
}
