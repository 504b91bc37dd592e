#pragma once

// What the preloaded probes look for among the started program's windows.
#include <QApplication>
#include <QMainWindow>

inline QMainWindow* visibleMainWindow()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pMain = qobject_cast<QMainWindow*>(pWidget);
        if (pMain && pMain->isVisible())
            return pMain;
    }
    return nullptr;
}
