#pragma once

#include "CSettingsHost.h"

#include <QStyle>
#include <QToolButton>
#include <QWidget>

// The settings panel of a window: a plain widget that carries the settings
// form cForm and stays hidden until the main window shows it in its settings
// area. It is built inside that area when the main window hosts one
// (CSettingsHost), else owned by pWindow.
template <typename TForm>
QWidget* newSettingsPanel(QWidget* pWindow, TForm& cForm)
{
    auto* pPanel = new QWidget(CSettingsHost::parentFor(pWindow));
    pPanel->setWindowFlags(Qt::Widget);
    cForm.setupUi(pPanel);
    pPanel->hide();
    return pPanel;
}

// Marks pToggle as a section toggle (dynamic property "expanding"), which the
// application style sheet draws as such. A toggle already styled, as on a
// form that sized a scroll area of its own, is styled and sized again: the
// style sheet does not see a property set afterwards.
inline void markSectionToggle(QToolButton* pToggle)
{
    pToggle->setProperty("expanding", true);
    if (pToggle->testAttribute(Qt::WA_WState_Polished)) {
        pToggle->style()->unpolish(pToggle);
        pToggle->style()->polish(pToggle);
        pToggle->updateGeometry();
    }
}
