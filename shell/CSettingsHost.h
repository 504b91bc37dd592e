#pragma once

class QScrollArea;
class QWidget;

// Where the windows built while an object of this class lives put their
// settings panels: inside the scroll area that will show the panel. Built
// elsewhere and moved there, the panel would be styled again under the
// application style sheet, widget by widget, and every combo box on it would
// build its pop-up list. GUI thread only; the hosts do not nest.
class CSettingsHost
{
public:
    explicit CSettingsHost(QScrollArea* pArea);
    ~CSettingsHost();
    CSettingsHost(const CSettingsHost&) = delete;
    CSettingsHost& operator=(const CSettingsHost&) = delete;

    // The parent of a new settings panel of pWindow: the host area's
    // viewport, or pWindow itself when no host is set.
    static QWidget* parentFor(QWidget* pWindow);
    // The panel pPanel of pWindow back from the area pArea to its window
    // (a window whose panel gets no settings page).
    static void giveBack(QScrollArea* pArea, QWidget* pPanel, QWidget* pWindow);

private:
    static QScrollArea* s_pArea;
};
