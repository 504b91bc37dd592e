#pragma once

#include "ui_MainWindow.h"

// Registers the images that the main window form names (the program icon
// and the command icons); call once before Ui_MainWindow::setupUi.
void initMainWindowResources();
