#pragma once

#include <QWidget>

// The settings panel of a window: a plain widget owned by pWindow that
// carries the settings form cForm and stays hidden until the main window
// shows it in its settings area.
template <typename TForm>
QWidget* newSettingsPanel(QWidget* pWindow, TForm& cForm)
{
    auto* pPanel = new QWidget(pWindow);
    pPanel->setWindowFlags(Qt::Widget);
    cForm.setupUi(pPanel);
    pPanel->hide();
    return pPanel;
}
