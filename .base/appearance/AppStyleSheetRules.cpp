/*
 * Holds the application's Qt style sheet as a table of rule templates, together with the number of
 * entries. createAppStylesheet walks the table by index, fills the marks written as "$(...)" and
 * joins the results with a space. Nothing is evaluated here: colours and sizes are looked up
 * whenever a sheet is built, so one table serves light and dark windows. The order of entries
 * matters, because Qt lets the later of two equally specific rules win. A selected alternate table
 * row gets the selection colour since "::item:selected" comes after "::item:alternate", and
 * "::item:disabled" comes after both.
 */
#include "AppStyleSheetRules.h"

#include <iterator>

// Neighbouring literals without a comma form one entry; the comma ends it. "$(S3)px" is 3 pixels
// scaled for the screen, while a bare "3px" stays unscaled. "$(icon)" becomes "b" for a window
// colour value above 129, else "w", so "arrow-up-$(icon).svg" needs both images. The ":rgb" marks
// give bare components for use in rgba: a selection colour of 10, 20, 30 turns
// "rgba($(App.Selection:rgb),30)" into "rgba(10,20,30,30)". A misspelt mark is not reported but
// stays in the sheet as text. Rules are read as Latin-1, so other characters would be garbled.
const char* const s_pszAppStyleSheetRules[] = {
    // Containers and labels
    "QWidget { background: $(App.Background.Window); }",
    "QWidget[alternate=\"true\"] { background: $(AltWin); }",
    "QFrame { margin: 0px; padding: 0px; border: 1px solid $(App.Borders); background: transparent; }",
    "QStackedWidget { margin: 0px; padding: 0px; border: none; background: transparent; }",
    "QScrollArea { margin: 0px; padding: 0px; border: none; background: transparent; }",
    "QLabel { margin: 0px; padding: 0px; border: none; background: transparent; color: $(App.Text); }",
    "QLabel:disabled { color: $(App.Text.Disabled); }",
    "QtCustomHorLine {"
    " border: none; min-height: 3px;"
    " background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0,"
    " stop: 0 $(App.Background.Window), stop: 0.1 $(App.Borders), stop: 0.9 $(App.Borders),"
    " stop: 1.0 $(App.Background.Window)); }",
    "QSplashScreen, QFrame#frameProgress { background: none; }",

    // MDI sub-windows and the size grip
    "QMdiSubWindow { border: 3px solid $(App.Borders); }",
    "QMdiSubWindow QtCustomFrame {"
    " border: 3px solid $(App.Borders);"
    " background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop: 0.0 $(App.Background.Window), stop: 1.0 $(App.Selection));"
    " font-weight: bold; }",
    "QtCustomFrame QPushButton { background-color: $(AltWin); }",
    "QSizeGrip { background-image: url(:/icons16/sizegrip-$(icon).png); width: 16px; height: 16px; }",

    // Group boxes
    "QGroupBox { margin-top: 0.7em; border: 1px solid $(App.Borders); color: $(App.Text); background: none; }",
    "QGroupBox::title {"
    " padding: 0 $(S3)px 0 $(S3)px; subcontrol-origin: margin; subcontrol-position: top center; }",

    // Main-window separators, MDI area, status bar, tool bar
    "QMainWindow::separator { background: $(AltWin); width: $(S3)px; height: $(S3)px; }",
    "QMainWindow::separator:hover { background: $(App.Border.Sel); }",
    "QMdiSubWindow { background-color: $(App.Background.Window); }",
    "QMdiSubWindow:active { }",
    "QMdiArea { background: $(AltWin); }",
    "QStatusBar {"
    " border: 1px solid $(AltWin); border-right-style: none; border-left-style: none;"
    " border-bottom-style: none; color: $(App.Text); background: $(App.Background.Window); }",
    "QStatusBar::item { background: transparent; }",
    "QToolBar { border: none; background: $(AltWin); spacing: $(S3)px; }",
    "QToolBar .QWidget { background: transparent; }",

    // Dock widgets
    "QDockWidget {"
    " color: $(App.Text); border: 1px solid $(AltWin);"
    " titlebar-normal-icon: url(:/Stylesheet/undock.png); }",
    "QDockWidget::title { text-align: left; background: $(AltWin); padding-left: $(S5)px; }",
    "QDockWidget::close-button, QDockWidget::float-button {"
    " border: 1px solid transparent; background: $(AltWin); padding: 0; }",
    "QDockWidget::close-button:hover, QDockWidget::float-button:hover { background: $(App.Border.Sel); }",
    "QDockWidget::close-button:pressed, QDockWidget::float-button:pressed { padding: 1px -1px -1px 1px; }",

    // Progress bars
    "QProgressBar {"
    " border: 1px solid $(App.Borders); color: $(App.Text); text-align: center;"
    " background-color: $(App.Background.Window); }",
    "QProgressBar:chunk { width: $(S3)px; background-color: $(App.Selection); }",
    "QProgressBar[quali_bar=\"true\"] {"
    " border: none; text-align: center;"
    " background: qlineargradient(x1: 0.0, y1: 0.5, x2: 1.0, y2: 0.5,"
    " stop: 0.0 #05F005, stop: 0.5 #E0E005, stop: 1.0 #F00505); }",
    "QProgressBar[quali_bar=\"true\"]:chunk { width: $(S3)px; background-color: $(App.Background.Window); }",

    // Splitters
    "QSplitter { border: none; }",
    "QSplitter::handle { background-color: $(AltWin); }",
    "QSplitterHandle:hover { }",
    "QSplitter::handle:horizontal { width: $(S5)px; image: url(:/svg/Stylesheet/splitterv-$(icon).svg); }",
    "QSplitter::handle:horizontal:hover { background: $(App.Border.Sel); }",
    "QSplitter::handle:vertical { height: $(S5)px; image: url(:/svg/Stylesheet/splitter-$(icon).svg); }",
    "QSplitter::handle:vertical:hover { background: $(App.Border.Sel); }",

    // Menu bar
    "QMenuBar {"
    " padding: $(S2)px $(S2)px $(S2)px $(S4)px; border: 1px solid $(AltWin); color: $(App.Text);"
    " background: $(App.Background.Window); }",
    "QMenuBar::item {"
    " padding: $(S2)px $(S8)px $(S2)px $(S8)px; spacing: 1em; color: $(App.Text);"
    " background: transparent; }",
    "QMenuBar::item:selected {"
    " border: 1px solid $(App.Border.Sel); background: rgba($(App.Selection:rgb),30); }",
    "QMenuBar::item:disabled { color: $(App.Text.Disabled); background: $(AltWin); }",

    // Menus
    "QMenu { border: 1px solid $(AltWin); color: $(App.Text); background-color: $(App.Background.Window); }",
    "QMenu::item {"
    " margin: $(S2)px; padding: $(S2)px 25px $(S2)px 20px; border: 1px solid transparent;"
    " color: $(App.Text); background-color: transparent; }",
    "QMenu::item:selected { border-color: $(App.Border.Sel); background: rgba($(App.Selection:rgb),30); }",
    "QMenu::item:checked { padding: $(S2)px 25px $(S2)px 40px; }",
    "QMenu::item:unchecked { padding: $(S2)px 25px $(S2)px 40px; }",
    "QMenu::item:disabled { color: $(App.Text.Disabled); }",
    "QMenu::separator { height: $(S2)px; margin-left: 2em; margin-right: $(S4)px; background: $(AltWin); }",
    "QMenu::icon:checked {"
    " border: 1px inset $(App.Border.Sel); position: absolute; background: rgba($(App.Selection:rgb),30);"
    " top: 1px; right: 1px; bottom: 1px; left: 1px; }",
    "QMenu::indicator { height: 13px; width: 13px; }",
    "QMenu::indicator:non-exclusive:checked { image: url(:/svg/Stylesheet/checkmark-32-$(icon).svg); }",
    "QMenu::indicator:exclusive:checked { image: url(:/svg/Stylesheet/checkmark-32-$(icon).svg); }",

    // Lists, radio buttons, trees and check boxes: text and indicators
    "QListWidget, QRadioButton, QTreeWidget, QCheckBox { color: $(App.Text); background: transparent; }",
    "QListWidget:disabled, QRadioButton:disabled, QTreeWidget:disabled, QCheckBox:disabled {"
    " color: $(App.Text.Disabled); }",
    "QListWidget::item:selected:active { background: $(App.Selection); }",
    "QListWidget::item:selected:!active { background: $(AltWin); }",
    "QListWidget::indicator:exclusive, QRadioButton::indicator {"
    " width: 1em; height: 1em; border: 1px solid $(App.Borders); border-radius: 0.5em; }",
    "QListWidget::indicator:exclusive:checked, QRadioButton::indicator:checked {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Borders); background: $(App.Selection);"
    " image: url(:/svg/Stylesheet/circle-$(icon).svg); }",
    "QListWidget::indicator:exclusive:checked:disabled, QRadioButton::indicator:checked:disabled {"
    " background: $(AltWin); }",
    "QListWidget::indicator:exclusive:checked:hover, QRadioButton::indicator:checked:hover {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Selection); }",
    "QListWidget::indicator:exclusive:checked:pressed, QRadioButton::indicator:checked:pressed {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Selection); }",
    "QListWidget::indicator:exclusive:unchecked, QRadioButton::indicator:unchecked {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Borders); background: $(App.Background.Window); }",
    "QListWidget::indicator:exclusive:unchecked:disabled, QRadioButton::indicator:unchecked:disabled {"
    " background: $(AltWin); }",
    "QListWidget::indicator:exclusive:unchecked:hover, QRadioButton::indicator:unchecked:hover {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Selection); }",
    "QListWidget::indicator:exclusive:unchecked:pressed, QRadioButton::indicator:unchecked:pressed {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Background.Window); }",
    "QTreeWidget::indicator, QListWidget::indicator, QCheckBox::indicator { width: 1em; height: 1em; }",
    "QTreeWidget::indicator:checked, QListWidget::indicator:checked, QCheckBox::indicator:checked {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Borders); background: $(App.Selection);"
    " image: url(:/svg/Stylesheet/checkmark-32-$(icon).svg); }",
    "QTreeWidget::indicator:checked:disabled, QListWidget::indicator:checked:disabled, "
    "QCheckBox::indicator:checked:disabled {"
    " background: $(AltWin); }",
    "QTreeWidget::indicator:checked:hover, QListWidget::indicator:checked:hover, "
    "QCheckBox::indicator:checked:hover {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Selection); }",
    "QTreeWidget::indicator:checked:pressed, QListWidget::indicator:checked:pressed, "
    "QCheckBox::indicator:checked:pressed {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); }",
    "QTreeWidget::indicator:unchecked, QListWidget::indicator:unchecked, QCheckBox::indicator:unchecked {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Borders); background: $(App.Background.Window); }",
    "QTreeWidget::indicator:unchecked:disabled, QListWidget::indicator:unchecked:disabled, "
    "QCheckBox::indicator:unchecked:disabled {"
    " background: $(AltWin); }",
    "QTreeWidget::indicator:unchecked:hover, QListWidget::indicator:unchecked:hover, "
    "QCheckBox::indicator:unchecked:hover {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); background: $(App.Selection); }",
    "QTreeWidget::indicator:unchecked:pressed, QListWidget::indicator:unchecked:pressed, "
    "QCheckBox::indicator:unchecked:pressed {"
    " margin: 1px 1px 1px 1px; border: 1px solid $(App.Border.Sel); }",

    // Tabs
    "QTabWidget::pane { border: 1px solid $(App.Borders); }",
    "QTabWidget::tab-bar { left: 0px; }",
    "QTabBar::tab {"
    " border: 0px solid $(App.Borders); padding: $(S4)px; border-bottom-color: $(App.Borders);"
    " padding-left: $(S8)px; padding-right: $(S8)px; background: $(AltWin); color: $(App.Text); }",
    "QTabBar::tab:disabled { color: $(App.Text.Disabled); }",
    "QTabBar::tab:hover { background-color: $(App.Selection); border-color: $(App.Border.Sel); }",
    "QTabBar::tab:selected {"
    " background-color: $(App.Selection); border-color: $(App.Border.Sel);"
    " border-bottom-color: $(App.Borders); }",
    "QTabBar::scroller { width: $(S32)px; }",
    "QTabBar QToolButton {"
    " border: 1px solid $(App.Border.Sel); border-width: 2px; background-color: $(App.Background.Window);"
    " min-height: 1px; }",
    "QTabBar QToolButton:disabled { background-color: $(App.Background.Window); min-height: 1px; }",
    "CTabHeader::pane {"
    " border-top: 1px solid $(App.Borders); border-bottom: 0px solid $(App.Background.Window);"
    " border-left: 0px solid $(App.Background.Window); border-right: 0px solid $(App.Background.Window); }",
    "CTabHeader::tab-bar { left: 0px; }",

    // Push buttons
    "QPushButton, QtRichTextPushButton {"
    " padding: $(S3)px 1em $(S3)px 1em; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background-color: $(App.Button.Base); image-position: left; text-align: center; }",
    "QPushButton:checked, QPushButton:pressed, QtRichTextPushButton:checked, "
    "QtRichTextPushButton:pressed, CImgButton:checked, CImgButton:pressed {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QPushButton:disabled, QtRichTextPushButton:disabled, CImgButton:disabled {"
    " color: $(App.Text.Disabled); background: rgba($(AltWin:rgb),80); }",
    "QPushButton:flat, QtRichTextPushButton:flat, CImgButton:flat { border: none; }",
    "QPushButton:hover, QtRichTextPushButton:hover, CImgButton:hover {"
    " background-color: $(App.Selection); border: 1px solid $(App.Border.Sel); }",
    "CImgButton, QtColorPicker {"
    " padding: $(S3)px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background-color: transparent; image-position: left; text-align: center; }",
    "cDlgScenario QPushButton {"
    " padding: 3px 1em 3px 1em; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background-color: $(App.Button.Base); image-position: left; text-align: center; }",
    "QMessageBox QPushButton {"
    " padding: $(S3)px 1em $(S3)px 1em; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background-color: $(App.Button.Base); image-position: left; text-align: center; }",
    "QMessageBox QPushButton:pressed {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QMessageBox QPushButton:hover {"
    " margin: -1px; background-color: $(App.Selection); border: 1px solid $(App.Border.Sel); }",
    "CStartupWizard QPushButton {"
    " padding: 3px 1em 3px 1em; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background-color: $(App.Button.Base); image-position: left; text-align: center; }",
    "CStartupWizard QPushButton:pressed {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "CStartupWizard QPushButton:hover {"
    " margin: -1px; background-color: $(App.Selection); border: 1px solid $(App.Border.Sel); }",

    // Tool buttons
    "QToolButton { padding: $(S2)px; border: none; color: $(App.Text); background-color: transparent; }",
    "QToolButton:checked, QToolButton:pressed {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Border.Sel);"
    " background: rgba($(App.Selection:rgb),80); }",
    "QToolButton:disabled { background-color: $(App.Text.Disabled); background: rgba($(AltWin:rgb),80); }",
    "QToolButton:flat { border: none; }",
    "QToolButton:hover { border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",

    // Tool buttons with the dynamic property "expanding": right arrow, down arrow while open
    "QToolButton[expanding=\"true\"] {"
    " padding: $(S2)px; border: none; color: $(App.Text); background-color: $(App.Button.Base);"
    " border-image: url(:/svg/Stylesheet/arrow-right-$(icon).svg); }",
    "QToolButton:checked[expanding=\"true\"], QToolButton:pressed[expanding=\"true\"] {"
    " color: $(App.Text); border-image: url(:/svg/Stylesheet/arrow-down-$(icon).svg);"
    " background-color: $(App.Button.Base); }",
    "QToolButton:disabled[expanding=\"true\"] {"
    " background-color: $(App.Text.Disabled); background: rgba($(AltWin:rgb),80); }",
    "QToolButton:flat[expanding=\"true\"] { border: none; }",
    "QToolButton:hover[expanding=\"true\"] {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",

    // Entry fields
    "QLineEdit, QTextEdit {"
    " padding: $(S2)px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Background.Text); selection-background-color: $(App.Text.Disabled); }",
    "QtNumericEdit[edit_mode=\"false\"] {"
    " padding: $(S2)px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Background.Text); selection-background-color: $(App.Text.Disabled);"
    " min-width: 7em; }",
    "QPlainTextEdit {"
    " padding: $(S2)px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Background.Text); selection-background-color: $(App.Text.Disabled); }",
    "QtNumericEdit[edit_mode=\"true\"] {"
    " padding: $(S2)px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Selection); selection-background-color: $(App.Text.Disabled); min-width: 7em; }",
    "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled {"
    " color: $(App.Text.Disabled); background: $(AltWin); }",
    "QLineEdit:hover { border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QTextEdit:hover, QPlainTextEdit:hover { border: 1px solid $(App.Border.Sel); }",

    // Spin boxes and time edits
    "QSpinBox, QDoubleSpinBox, QTimeEdit, QDateTimeEdit {"
    " padding: $(S2)px; padding-right: 1em; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Background.Text); selection-background-color: $(App.Text.Disabled); }",
    "QSpinBox:disabled, QDoubleSpinBox:disabled, QTimeEdit:disabled {"
    " color: $(App.Text.Disabled); background: $(AltWin); }",
    "QSpinBox:hover, QDoubleSpinBox:hover, QTimeEdit:hover { border: 1px solid $(App.Border.Sel); }",
    "QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button {"
    " border: none; background: transparent; subcontrol-origin: border; subcontrol-position: top right;"
    " width: 1em; }",
    "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QTimeEdit::up-button:hover {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {"
    " border: none; background: transparent; subcontrol-origin: border;"
    " subcontrol-position: bottom right; width: 1em; }",
    "QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover, QTimeEdit::down-button:hover {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow {"
    " width: $(S7)px; height: $(S7)px; border-image: url(:/svg/Stylesheet/arrow-up-$(icon).svg); }",
    "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow {"
    " width: $(S7)px; height: $(S7)px; border-image: url(:/svg/Stylesheet/arrow-down-$(icon).svg); }",

    // Header views
    "QHeaderView {"
    " border: 1px solid $(App.Borders); border-top-style: none; border-right-style: none;"
    " border-left-style: none; background-color: $(AltWin); }",
    "QHeaderView::section {"
    " padding-left: $(S4)px; padding-right: $(S4)px; padding-top: $(S4)px; padding-bottom: $(S4)px;"
    " border: 1px solid $(App.Borders); border-top-style: none; border-bottom-style: none;"
    " color: $(App.Text); background-color: $(AltWin); }",
    "QHeaderView::down-arrow { border-image: url(:/svg/Stylesheet/arrow-down-$(icon).svg); }",
    "QHeaderView::up-arrow { border-image: url(:/svg/Stylesheet/arrow-up-$(icon).svg); }",

    // Tables
    "QTableWidget, QTableView {"
    " border: 1px solid $(App.Borders); color: $(App.Text); background: $(App.Background.Window);"
    " alternate-background-color: $(App.Background.Window); }",
    "QTableWidget::item, QTableView::item {"
    " border: 1px solid $(App.Borders); color: $(App.Text); background: $(App.Background.Window); }",
    "QTableWidget::item:alternate, QTableView::item:alternate { background: $(AltWin); }",
    "QTableWidget::item:hover, QTableView::item:hover {"
    " border: 1px solid $(App.Border.Sel); color: $(App.Text); background: $(App.Selection); }",
    "QTableWidget::item:selected, QTableView::item:selected {"
    " border: 1px solid $(App.Border.Sel); color: $(App.Text); background: $(App.Selection); }",
    "QTableWidget::item:disabled, QTableView::item:disabled {"
    " border: 1px solid $(App.Borders); color: $(App.Text.Disabled); background: $(AltWin); }",
    "QTableCornerButton::section { background: $(AltWin); }",

    // Lists and trees
    "QListView, QListWidget, QTreeView, QTreeWidget {"
    " border: 1px solid $(App.Borders); color: $(App.Text); background: $(App.Background.Window);"
    " alternate-background-color: $(App.Background.Window); }",
    "QListView::item, QListWidget::item, QTreeView::item, QTreeWidget::item {"
    " color: $(App.Text); background: $(App.Background.Window); }",
    "QListView::item:alternate, QListWidget::item:alternate, QTreeView::item:alternate, "
    "QTreeWidget::item:alternate {"
    " background: $(AltWin); }",
    "QListView::item:hover, QListWidget::item:hover, QTreeWidget::item:hover, QTreeView::item:hover {"
    " border: 1px solid $(App.Border.Sel); color: $(App.Text); background: $(App.Selection); }",
    "QListView::item:selected, QListWidget::item:selected, QTreeView::item:selected, "
    "QTreeWidget::item:selected {"
    " border: 1px solid $(App.Border.Sel); color: $(App.Text); background: $(App.Selection); }",
    "QTreeView::branch, QTreeWidget::branch { color: $(App.Text); background: $(App.Background.Window); }",
    "QTreeView::item:disabled, QTreeWidget::item:disabled {"
    " color: $(App.Text.Disabled); background: $(AltWin); }",
    "QTreeView::branch:open:has-children:!has-siblings, "
    "QTreeView::branch:open:has-children:has-siblings, "
    "QTreeWidget::branch:open:has-children:!has-siblings, "
    "QTreeWidget::branch:open:has-children:has-siblings {"
    " border: 2px solid transparent; image: url(:/svg/Stylesheet/arrow-down-$(icon).svg); }",
    "QTreeView::branch:has-children:!has-siblings:closed, "
    "QTreeView::branch:closed:has-children:has-siblings, "
    "QTreeWidget::branch:has-children:!has-siblings:closed, "
    "QTreeWidget::branch:closed:has-children:has-siblings {"
    " border: 2px solid transparent; image: url(:/svg/Stylesheet/arrow-right-$(icon).svg); }",

    // Scroll bars
    "QScrollBar::horizontal {"
    " padding: 0px 1em 0px 1em; border: 0px solid $(App.Borders); background: $(AltWin); }",
    "QScrollBar::vertical {"
    " padding: 1em 0px 1em 0px; border: 0px solid $(App.Borders); background: $(AltWin); }",
    "QScrollBar::handle:horizontal {"
    " border: 0px solid $(App.Borders); background: $(App.Button.Base); min-width: 1em; }",
    "QScrollBar::handle:vertical {"
    " background: $(App.Button.Base); border: 0px solid $(App.Borders); min-height: 1em; }",
    "QScrollBar::handle:hover { border: 0px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }",
    "QScrollBar::add-line, QScrollBar::sub-line {"
    " border: 0px solid $(App.Borders); subcontrol-origin: margin; background-color: $(AltWin); }",
    "QScrollBar::add-line:hover, QScrollBar::sub-line:hover {"
    " border: 0px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QScrollBar::add-line:horizontal { width: 1em; subcontrol-origin: margin; subcontrol-position: right; }",
    "QScrollBar::sub-line:horizontal { width: 1em; subcontrol-origin: margin; subcontrol-position: left; }",
    "QScrollBar::add-line:vertical { height: 1em; subcontrol-origin: margin; subcontrol-position: bottom; }",
    "QScrollBar::sub-line:vertical { height: 1em; subcontrol-origin: margin; subcontrol-position: top; }",
    "QScrollBar::left-arrow:horizontal { border-image: url(:/svg/Stylesheet/arrow-left-$(icon).svg); }",
    "QScrollBar::right-arrow:horizontal { border-image: url(:/svg/Stylesheet/arrow-right-$(icon).svg); }",
    "QScrollBar::up-arrow:vertical { border-image: url(:/svg/Stylesheet/arrow-up-$(icon).svg); }",
    "QScrollBar::down-arrow:vertical { border-image: url(:/svg/Stylesheet/arrow-down-$(icon).svg); }",

    // Combo boxes
    "QComboBox {"
    " padding: 2px 1em 2px 2px; border: 1px solid $(App.Borders); background: $(App.Background.Text);"
    " color: $(App.Text); }",
    "QComboBox:disabled { color: $(App.Text.Disabled); background: $(AltWin); }",
    "QComboBox:editable { padding: 2px 3px 2px 3px; background: $(App.Background.Text); }",
    "QComboBox:hover { border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QComboBox::drop-down {"
    " subcontrol-origin: padding; subcontrol-position: top right; border-left-width: 0px;"
    " border-left-color: $(App.Borders); border-left-style: solid; }",
    "QComboBox::drop-down:editable { background-color: $(App.Button.Base); }",
    "QComboBox:!editable:on, QComboBox::drop-down:editable:on { background-color: $(App.Selection); }",
    "QComboBox::down-arrow {"
    " width: 1em; border: 1px solid transparent; image: url(:/svg/Stylesheet/arrow-down-$(icon).svg); }",
    "QComboBox::down-arrow:on { top: 0px; left: 0px; }",
    "QComboBox::indicator { padding: 0px 0px 0px 3px; background-color: transparent; height: 1em; width: 1em; }",
    "QComboBox::indicator:checked { border-image: url(:/svg/Stylesheet/checkmark-32-$(icon).svg); }",
    "QComboBox::icon { padding: 0px 0px 0px 3px; background-color: transparent; height: 1em; width: 1em; }",
    "QComboBox QAbstractItemView {"
    " padding: 3px 3px 3px 3px; border: 1px solid $(App.Borders); color: $(App.Text);"
    " background: $(App.Background.Window); selection-background-color: $(App.Border.Sel); outline: none; }",

    // Horizontal sliders
    "QSlider::groove:horizontal {"
    " border: 1px solid $(App.Borders); background: $(AltWin); min-height: $(S9)px; }",
    "QSlider::handle:horizontal {"
    " margin-top: -2px; margin-bottom: -2px; border: 1px solid $(App.Borders);"
    " background: $(App.Button.Base); width: $(S6)px; }",
    "QSlider::handle:horizontal:hover {"
    " border: 1px solid $(App.Border.Sel); background-color: $(App.Selection); }",
    "QSlider::sub-page:horizontal {"
    " border: 1px solid $(App.Borders); background: $(App.Button.Base); min-height: $(S9)px; }",
    "QSlider::add-page:horizontal {"
    " border: 1px solid $(App.Borders); background: $(App.Button.Base); min-height: $(S9)px; }",
    "QSlider::sub-page:horizontal:disabled { background: $(AltWin); border-color: $(App.Borders); }",
    "QSlider::add-page:horizontal:disabled { background: $(AltWin); border-color: $(App.Borders); }",
    "QSlider::handle:horizontal:disabled { border: 1px solid $(App.Borders); background: $(AltWin); }",
};

// Taken here because std::size needs the array with its full bound, which is known after the
// definition above. It follows by itself when rules are added or removed, and the cast suits the
// int counter in createAppStylesheet. A const at namespace scope is private to its source file by
// default, so both this and the table rely on an extern declaration seen beforehand to be usable
// from AppStyleSheet.cpp. The value is a compile-time constant, so it is ready before any code
// runs.
const int s_iAppStyleSheetRuleCount = int(std::size(s_pszAppStyleSheetRules));
