#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QMap>
#include <QString>

class QSettings;

// Colours by role for the screen and for hard copies.
//
// The colour state is one per process: the active colour set, the user set,
// brightness and contrast are class-wide, and every accessor reads and changes
// the same state. An object only adds its own print-colours switch, so callers
// create accessors wherever they need colours. GUI thread only.
class CColorRepository
{
    Q_DECLARE_TR_FUNCTIONS(CColorRepository)

public:
    // Colour roles; each role's name is its key in the colour files.
    enum ColorId : int {
        ApplicationEntryEdit = 0,
        PanelBackground = 1,
        MarkedBackground = 2,
        TextboxBackground = 3,
        TextboxBackgroundFr = 4,
        GridLines = 5,
        TriggerSymbol = 6,
        Text = 7,
        CursorLine = 8,
        PrimaryMarker = 9,
        SecondaryMarker = 10,
        AverageTrace = 11,
        PeakTrace = 12,
        RandomTrace = 13,
        Trace4 = 14,
        Trace5 = 15,
        Trace6 = 16,
        Trace7 = 17,
        Trace8 = 18,
        Ref1 = 19,
        Ref2 = 20,
        Ref3 = 21,
        Ref4 = 22,
        AppLcdBackground1 = 23,
        AppLcdBackground2 = 24,
        AppLcdGrid = 25,
        AppBackgroundWindow = 26,
        AppButtonBase = 27,
        AppBackgroundText = 28,
        AppSelection = 29,
        AppText = 30,
        AppTextDisabled = 31,
        AppBorders = 32,
        AppBorderSel = 33,
        QZEmitter3D = 34,
        QZReceiver3D = 35,
        QZAntennaBeamBase3D = 36,
        QZAntennaBeamTop3D = 37,
        QZBoreSightAxis3D = 38,
        QZMapLegend = 39,
        QZMapGrid = 40,
        QZMapBackground = 41,
        QZMapGamingArea = 42,
        PDWLevel = 43,
        PDWFrequency = 44,
        PDWWidth = 45,
        PDWPRT = 46,
        PDWAOA = 47,
        PDWDFQual = 48,
        PDWBandwidth = 49,
        QZMapText = 50,
        QZMapContrast = 51,
        QZMapDistanceInfo = 52,
        QZMapLink = 53,
        QZMapTrace = 54,
        QZMapAntennas = 55,
        QZMapLegendGrid = 56,
    };
    static constexpr int s_iColorCount = 57;

    // 0 to 4 are the built-in presets, 5 the user set.
    enum ColorSet : int {
        SetStandard = 0,
        SetDark = 1,
        SetCopper = 2,
        SetChalk = 3,
        SetBeach = 4,
        SetUser = 5
    };

    CColorRepository() = default;
    ~CColorRepository() = default;

    // The screen colour, or the hard-copy colour while print colours are on.
    QColor GetColor(ColorId eId, bool bAdjust) const;
    // The alternate window background: a shade of App.Background.Window.
    QColor GetAltWinBackgroundColor() const;
    void SetPrintColors(bool bPrint) { m_bPrintColors = bPrint; }

    // The colour of the active set; bAdjust applies brightness and contrast.
    static QColor GetScreenColor(ColorId eId, bool bAdjust);
    // The fixed hard-copy colour; cFallback where the print palette has none.
    static QColor GetPrintColor(ColorId eId, const QColor& cFallback);

    // Replaces a role's colour in the user set; a role the set lacks is ignored.
    static void SetUsrColor(ColorId eId, const QColor& cColor);
    // Values outside 0 to 5 are ignored.
    static void setColorSet(ColorSet eSet);
    static ColorSet colorSet() { return s_eColorSet; }
    // Refills the user set from the active preset; does nothing while the user set is active.
    static void initColorMap();

    static void setBrightness(int iBrightness);
    static int brightness() { return s_iBrightness; }
    static void setContrast(double dContrast);
    static double contrast() { return s_dContrast; }

    // Colour files: INI files with one key per role name and the keys
    // "_brightness_", "_contrast_" and "_colorset_" at the top level. Reading
    // replaces the user set (a missing key takes the colour shown until then,
    // a value that is no colour reads as red) and selects the stored set;
    // writing stores the user set whatever set is active. A file that cannot be
    // read or written is reported in the log.
    static void readColorMap(const QString& sPath);
    static void readColorMap(QSettings& cSettings);
    static void writeColorMap(const QString& sPath);
    static void writeColorMap(QSettings& cSettings);

private:
    bool m_bPrintColors = false;

    static ColorSet s_eColorSet;
    static QMap<int, QColor> s_cColorMap;
    static int s_iBrightness;
    static double s_dContrast;
};
