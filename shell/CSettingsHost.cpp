/*
 * Holds the current scroll area in one static pointer, set by the constructor and cleared by the
 * destructor, which parentFor() consults for each new panel.
 */
#include "CSettingsHost.h"

#include <QScrollArea>

QScrollArea* CSettingsHost::s_pArea = nullptr;

CSettingsHost::CSettingsHost(QScrollArea* pArea)
{
    Q_ASSERT(!s_pArea);
    s_pArea = pArea;
}

CSettingsHost::~CSettingsHost()
{
    s_pArea = nullptr;
}

QWidget* CSettingsHost::parentFor(QWidget* pWindow)
{
    return s_pArea ? s_pArea->viewport() : pWindow;
}

void CSettingsHost::giveBack(QScrollArea* pArea, QWidget* pPanel, QWidget* pWindow)
{
    // Only a panel still directly inside the area's viewport is moved.
    if (pPanel && pPanel->parentWidget() == pArea->viewport())
        pPanel->setParent(pWindow);
}
