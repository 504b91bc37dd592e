/*
 * Checks the colour repository against a fixed table of roles: the preset colours, the hard-copy
 * colours, the brightness and contrast adjustment, the editable user set, and saving to and
 * loading from INI files. The repository keeps its active set, brightness, contrast and user
 * colours in static state, so every test works on the same data and init() puts it back before
 * each test and data row. Expected results come from the table, indexed by role id, and from
 * adjusted(), which turns a percentage into a QColor call. File tests write or read the INI file
 * directly with QSettings or QFile, call the repository on the same path, then compare its state
 * and the lines logged meanwhile.
 */
#include "CColorRepository.h"
#include "Tracer.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {

// One row per role. The row's position is the role id, so rows must stand in the order of
// Repo::ColorId.
struct ExpectedRole
{
    // Also the key under which the role is stored in a colour file.
    const char* pszName;
    // Share of the contrast that reaches this role: at contrast 0.5 a weight of -1 lowers the
    // factor by 50, a weight of 0.5 raises it by 25.
    double dWeight;
    // Indexed by the colour set, SetStandard to SetBeach. The strings are compared with
    // QColor::name(), which gives lower-case #rrggbb, so upper-case digits here would fail.
    const char* apszPreset[5];
    const char* pszPrint; // empty: the hard copy keeps the screen colour
};

// The colour-role table as the colour files and every window rely on it.
const ExpectedRole s_aExpected[] = {
        { "ApplicationEntryEdit", -1, { "#4fc9f5", "#122f59", "#0c3d34", "#c8c8e6", "#9bb8ff" }, "#c8c8e6" },
        { "PanelBackground", -1, { "#eef3f5", "#000000", "#080606", "#f0f0ee", "#f0f0ec" }, "#ffffff" },
        { "MarkedBackground", -1, { "#c9e6ed", "#001f2f", "#001f2f", "#e6e6fa", "#9bb8ff" }, "#e6e6fa" },
        { "TextboxBackground", -1, { "#c9e6ed", "#424242", "#282423", "#f0f0ee", "#d4d9e6" }, "#ffffff" },
        { "TextboxBackgroundFr", -1, { "#00a5c0", "#7c8a95", "#0c3d34", "#aaaaa7", "#919bb4" }, "#bebebe" },
        { "GridLines", 1, { "#677e9d", "#999999", "#7c8184", "#2f215a", "#585858" }, "#141414" },
        { "TriggerSymbol", 1, { "#0091b1", "#9cd5be", "#1fa36e", "#009759", "#1fa36e" }, "#009759" },
        { "Text", 1, { "#000000", "#d9d9d9", "#aeb5bb", "#353639", "#212e50" }, "#000000" },
        { "CursorLine", 1, { "#00a973", "#9cd5be", "#a81f1f", "#c9232b", "#a81f1f" }, "#c9232b" },
        { "PrimaryMarker", 1, { "#f8960f", "#5a3275", "#a9618f", "#b40075", "#b40075" }, "#b40075" },
        { "SecondaryMarker", 1, { "#744e8b", "#11b0c7", "#33a7c0", "#33a7c0", "#33a7c0" }, "#33a7c0" },
        { "AverageTrace", 0.5, { "#009759", "#fab018", "#dcc319", "#1f8799", "#23785a" }, "#1f8799" },
        { "PeakTrace", 0.5, { "#ef2433", "#c2222e", "#dd3c5f", "#b41b00", "#b43f35" }, "#b41b00" },
        { "RandomTrace", 0.5, { "#165f9a", "#0686bc", "#287dbe", "#002096", "#3570b4" }, "#002096" },
        { "Trace4", 0.5, { "#933973", "#f16237", "#c56114", "#c85000", "#5f3582" }, "#c85000" },
        { "Trace5", 0.5, { "#001f4a", "#987eac", "#0c6205", "#be88ab", "#0c6205" }, "#be88ab" },
        { "Trace6", 0.5, { "#e94919", "#009759", "#5f8205", "#66beb7", "#5f8205" }, "#66beb7" },
        { "Trace7", 0.5, { "#009759", "#11b0c7", "#bb1e13", "#e07e9d", "#bb1e13" }, "#e07e9d" },
        { "Trace8", 0.5, { "#255abf", "#c38aad", "#255abf", "#848eb2", "#255abf" }, "#848eb2" },
        { "Ref1", 0.5, { "#661aa5", "#fcc881", "#c56114", "#fac06f", "#661aa5" }, "#fac06f" },
        { "Ref2", 0.5, { "#c58828", "#f69b72", "#0c6205", "#be88ab", "#c58828" }, "#be88ab" },
        { "Ref3", 0.5, { "#2b989b", "#f38c80", "#5f8205", "#66beb7", "#2b989b" }, "#66beb7" },
        { "Ref4", 0.5, { "#7f911a", "#e68b9f", "#bb1e13", "#e07e9d", "#7f911a" }, "#e07e9d" },
        { "App.LCD.Background1", -1, { "#bdd3fe", "#081528", "#5a4943", "#d5d5dd", "#d4dcf0" }, "#d5d5dd" },
        { "App.LCD.Background2", -1, { "#fafafa", "#030911", "#827a79", "#f4f4fa", "#e6e6dd" }, "#f4f4fa" },
        { "App.LCD.Grid", 1, { "#888888", "#bcbcc8", "#f9f1f0", "#646464", "#4e4e52" }, "#646464" },
        { "App.Background.Window", -1, { "#ffffff", "#4c4c4c", "#4b4442", "#f0f0ed", "#e7eaf0" }, "#ffffff" },
        { "App.Button.Base", -1, { "#d3dce0", "#424242", "#554d4b", "#cdcdcc", "#d4d9e6" }, "#cdcdcc" },
        { "App.Background.Text", -1, { "#ffffff", "#424242", "#554d4b", "#dcdcd9", "#ffffff" }, "#ffffff" },
        { "App.Selection", -1, { "#91d9f8", "#0d5dbe", "#056451", "#b1b5d5", "#9bb8ff" }, "#b1b5d5" },
        { "App.Text", 1, { "#000000", "#d9d9d9", "#e6dfdd", "#353639", "#323232" }, "#000000" },
        { "App.Text.Disabled", 1, { "#5d6164", "#999999", "#787878", "#969693", "#747478" }, "#969693" },
        { "App.Borders", 1, { "#aeb5bb", "#333333", "#3c3635", "#aaaaa7", "#919bb4" }, "#bebebe" },
        { "App.Border.Sel", 1, { "#4fc9f5", "#0d468f", "#4fc9f5", "#4fc9f5", "#4fc9f5" }, "" },
        { "QZ.Emitter3D", -1, { "#3c5b48", "#416b38", "#4d4d9a", "#4d4d9a", "#4d4d9a" }, "#4d4d9a" },
        { "QZ.Receiver3D", -1, { "#933973", "#6f1d43", "#802626", "#802626", "#802626" }, "#802626" },
        { "QZ.AntennaBeamBase3D", -1, { "#165f9a", "#0d468f", "#0033ff", "#0033ff", "#0033ff" }, "#0033ff" },
        { "QZ.AntennaBeamTop3D", -1, { "#ef2433", "#c2222e", "#ff3300", "#ff3300", "#ff3300" }, "#ff3300" },
        { "QZ.BoreSightAxis3D", -1, { "#009759", "#009759", "#0db30d", "#0db30d", "#0db30d" }, "#0db30d" },
        { "QZ.MapLegend", -1, { "#606060", "#606060", "#606060", "#606060", "#606060" }, "#606060" },
        { "QZ.MapGrid", -1, { "#606060", "#606060", "#606060", "#606060", "#606060" }, "#606060" },
        { "QZ.MapBackground", -1, { "#bfc6d8", "#3d4456", "#bfc6d8", "#3d4456", "#3d4456" }, "#3d4456" },
        { "QZ.MapGamingArea", -1, { "#ef2433", "#c2222e", "#dd3c5f", "#b41b00", "#b43f35" }, "#b41b00" },
        { "PDW.Level", 1, { "#ffff00", "#ffff00", "#ffff00", "#ffff00", "#ffff00" }, "#ffff00" },
        { "PDW.Frequency", 1, { "#00ff00", "#00ff00", "#00ff00", "#00ff00", "#00ff00" }, "#00ff00" },
        { "PDW.Width", 1, { "#00ffff", "#00ffff", "#00ffff", "#00ffff", "#00ffff" }, "#00ffff" },
        { "PDW.PRT", 1, { "#ff0000", "#ff0000", "#ff0000", "#ff0000", "#ff0000" }, "#ff0000" },
        { "PDW.AOA", 1, { "#ff00ff", "#ff00ff", "#ff00ff", "#ff00ff", "#ff00ff" }, "#ff00ff" },
        { "PDW.DFQual", 1, { "#0000ff", "#0000ff", "#0000ff", "#0000ff", "#0000ff" }, "#0000ff" },
        { "PDW.Bandwidth", 1, { "#ffaa00", "#ffaa00", "#ffaa00", "#ffaa00", "#ffaa00" }, "#ffaa00" },
        { "QZ.MapText", 1, { "#000000", "#d9d9d9", "#e6dfdd", "#353639", "#323232" }, "#000000" },
        { "QZ.MapContrast", -1, { "#ffffff", "#4c4c4c", "#4b4442", "#f0f0ed", "#e7eaf0" }, "#ffffff" },
        { "QZ.MapDistanceInfo", 0.5, { "#933973", "#f16237", "#c56114", "#c85000", "#5f3582" }, "#c85000" },
        { "QZ.MapLink", 1, { "#0091b1", "#9cd5be", "#1fa36e", "#009759", "#1fa36e" }, "#009759" },
        { "QZ.MapTrace", 0.5, { "#2b989b", "#f38c80", "#5f8205", "#66beb7", "#2b989b" }, "#66beb7" },
        { "QZ.MapAntennas", 1, { "#f8960f", "#5a3275", "#a9618f", "#b40075", "#b40075" }, "#b40075" },
        { "QZ.MapLegendGrid", 1, { "#677e9d", "#999999", "#7c8184", "#2f215a", "#585858" }, "#141414" },
};

using Repo = CColorRepository;

// Casts without a range check, because rolesOutsideTheTable() needs ids such as -1 and 1000 to
// reach the repository.
Repo::ColorId role(int iId)
{
    return Repo::ColorId(iId);
}

// The base colour moved by a factor in percent: above 100 lighter, below 100 darker.
QColor adjusted(const QColor& cBase, int iFactor)
{
    // QColor scales the HSV value: 150 multiplies it by 1.5.
    if (iFactor > 100)
        return cBase.lighter(iFactor);
    // darker() divides, so the factor is mirrored around 100: 50 becomes darker(150), a value
    // divided by 1.5, and 0 becomes darker(200), half the value and not black.
    if (iFactor < 100)
        return cBase.darker(200 - iFactor);
    // Exactly 100 returns the colour untouched, without a conversion to HSV and back.
    return cBase;
}

// Restores a known state: the standard preset active, its colours copied into the user set, and no
// adjustment.
void resetColors()
{
    // A preset has to be active before initColorMap(), which does nothing while the user set is
    // active; the user colours of the previous test would otherwise survive.
    Repo::setColorSet(Repo::SetStandard);
    Repo::initColorMap();
    Repo::setBrightness(0);
    Repo::setContrast(0.0);
}

} // namespace

// Qt Test calls initTestCase() once, before the first init(), and init() before every test and
// data row. Only initTestCase() can therefore see the state the program starts with.
class TestColorRepository : public QObject
{
    Q_OBJECT

private:
    // The tests count the log lines since init(). Two successive rows of valuesAsRead() each
    // expect exactly one, which holds only if GetTraceData() hands out an entry once.
    Tracer m_cTracer;
    // Shared by all tests and deleted with this object. Tests use file names of their own so that
    // none finds the keys of another.
    QTemporaryDir m_cDir;

    QString path(const QString& sName) const { return m_cDir.filePath(sName); }
    QStringList loggedLines()
    {
        QStringList sLines;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            sLines << cEntry.sText;
        return sLines;
    }
    // Sets the given keys and leaves others already in the file alone, so a second call on the
    // same path merges with the first.
    static void writeFile(const QString& sPath, const QMap<QString, QVariant>& cValues)
    {
        // The QSettings destructor writes pending changes out, so the file is complete when this
        // function returns.
        QSettings cSettings(sPath, QSettings::IniFormat);
        for (auto it = cValues.cbegin(); it != cValues.cend(); ++it)
            cSettings.setValue(it.key(), it.value());
    }

private slots:
    // Must run before anything calls resetColors(), because that fills the user set and no test
    // empties it again to the state at load time.
    void initTestCase()
    {
        QVERIFY(m_cDir.isValid());
        // The state when the program is loaded: set 2 active, an empty user set.
        QCOMPARE(Repo::colorSet(), Repo::SetCopper);
        QCOMPARE(Repo::brightness(), 0);
        QCOMPARE(Repo::contrast(), 0.0);
        Repo::setColorSet(Repo::SetUser);
        Repo::SetUsrColor(Repo::AppText, Qt::red); // the empty user set gains no role
        // A role missing from the user set reads as white; with brightness and contrast at zero
        // the adjusted colour is white as well.
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId)
            QCOMPARE(Repo::GetScreenColor(role(iId), true), QColor(Qt::white));
        Repo::initColorMap(); // does nothing while the user set is active
        QCOMPARE(Repo::GetScreenColor(Repo::AppText, false), QColor(Qt::white));
    }

    // Runs between data rows too, so a row cannot inherit the set, the brightness or the log lines
    // of the row before.
    void init()
    {
        resetColors();
        m_cTracer.GetTraceData();
    }

    // Covers the five presets, 0 to 4. The user set has no column in the table and is tested
    // separately.
    void presetAndPrintColors_data()
    {
        QTest::addColumn<int>("iSet");
        for (int iSet = Repo::SetStandard; iSet <= Repo::SetBeach; ++iSet)
            QTest::addRow("set %d", iSet) << iSet;
    }

    void presetAndPrintColors()
    {
        QFETCH(int, iSet);
        // Guards the loops that index s_aExpected by role id: with fewer rows than roles they
        // would read past its end.
        QCOMPARE(int(std::size(s_aExpected)), Repo::s_iColorCount);
        Repo::setColorSet(Repo::ColorSet(iSet));
        Repo::setBrightness(40); // hard copies ignore brightness, contrast and the set
        Repo::setContrast(0.3);
        Repo cScreen;
        Repo cPrint;
        cPrint.SetPrintColors(true);
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId) {
            const ExpectedRole& cRole = s_aExpected[iId];
            const QColor cBase = Repo::GetScreenColor(role(iId), false);
            // The unadjusted colour is compared, so the brightness and contrast set above must not
            // show here.
            QVERIFY2(cBase.name() == cRole.apszPreset[iSet], cRole.pszName);
            QCOMPARE(cScreen.GetColor(role(iId), true), Repo::GetScreenColor(role(iId), true));
            const QColor cAdjusted = Repo::GetScreenColor(role(iId), true);
            // App.Border.Sel is the one role with an empty print colour. In print mode GetColor()
            // then returns the adjusted screen colour, so here brightness and contrast do count.
            const QString sPrint = *cRole.pszPrint ? QString(cRole.pszPrint) : cAdjusted.name();
            QVERIFY2(cPrint.GetColor(role(iId), true).name() == sPrint, cRole.pszName);
            // The static call returns the caller's default when a role has no print colour: black
            // for App.Border.Sel, where GetColor() gave the screen colour.
            QVERIFY2(Repo::GetPrintColor(role(iId), Qt::black).name() == (*cRole.pszPrint ? sPrint : "#000000"),
                     cRole.pszName);
        }
    }

    void contrastWeightOfEveryRole()
    {
        // With brightness at 0 from init(), full contrast makes the factor depend on the weight
        // alone: -1 gives 0, 0.5 gives 150, 1 gives 200.
        Repo::setContrast(1.0);
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId) {
            const double dWeight = s_aExpected[iId].dWeight;
            const int iFactor = int(dWeight * 100.0) + 100; // 0, 150 or 200
            const QColor cBase = Repo::GetScreenColor(role(iId), false);
            QVERIFY2(Repo::GetScreenColor(role(iId), true) == adjusted(cBase, iFactor), s_aExpected[iId].pszName);
        }
    }

    // The expected factor is 100 + brightness + contrast * weight * 100, with the contrast part
    // truncated to an integer and the sum limited to 0 to 200. The three roles stand for the three
    // weights in the table.
    void brightnessAndContrast_data()
    {
        QTest::addColumn<int>("iBrightness");
        QTest::addColumn<double>("dContrast");
        QTest::addColumn<int>("iRole");
        QTest::addColumn<int>("iFactor");
        const int iBack = Repo::PanelBackground; // weight -1
        const int iFore = Repo::GridLines;       // weight 1
        const int iTrace = Repo::AverageTrace;   // weight 0.5
        QTest::newRow("neutral") << 0 << 0.0 << iFore << 100;
        QTest::newRow("brightest") << 100 << 0.0 << iBack << 200;
        QTest::newRow("darkest") << -100 << 0.0 << iFore << 0;
        QTest::newRow("brightness alone") << 30 << 0.0 << iTrace << 130;
        QTest::newRow("contrast darkens backgrounds") << 0 << 0.5 << iBack << 50;
        // 0.29 * 100 is slightly below 29 in binary floating point, so truncation gives 28;
        // rounding would give 129 as the factor.
        QTest::newRow("0.29 truncates to 28") << 0 << 0.29 << iFore << 128;
        // 0.29 * 0.5 * 100 is about 14.5 and loses its fraction, which leaves 100 + 14.
        QTest::newRow("0.29 on a trace gives 14") << 0 << 0.29 << iTrace << 114;
        // 100 + 80 + 50 is 230, cut to 200.
        QTest::newRow("limited to 200") << 80 << 0.5 << iFore << 200;
        // The weight of -1 turns the contrast into -50: 100 - 80 - 50 is -30, raised to 0.
        QTest::newRow("limited to 0") << -80 << 0.5 << iBack << 0;
        // The contrast part is -0.4 * 0.5 * 100 = -20, so 100 - 20 - 20 gives 60.
        QTest::newRow("both") << -20 << -0.4 << iTrace << 60;
    }

    void brightnessAndContrast()
    {
        QFETCH(int, iBrightness);
        QFETCH(double, dContrast);
        QFETCH(int, iRole);
        QFETCH(int, iFactor);
        Repo::setBrightness(iBrightness);
        Repo::setContrast(dContrast);
        // The weight belongs to the role and not to the set, so one factor has to fit every
        // preset.
        for (int iSet = Repo::SetStandard; iSet <= Repo::SetBeach; ++iSet) {
            Repo::setColorSet(Repo::ColorSet(iSet));
            const QColor cBase = Repo::GetScreenColor(role(iRole), false);
            QCOMPARE(Repo::GetScreenColor(role(iRole), true), adjusted(cBase, iFactor));
        }
    }

    // Brightness is held to -100 to 100 and contrast to -1 to 1 by the setters. Values loaded from
    // a file are not: valuesAsRead() expects a brightness of 500 to stay.
    void settersLimitTheirValues()
    {
        Repo::setBrightness(150);
        QCOMPARE(Repo::brightness(), 100);
        Repo::setBrightness(-101);
        QCOMPARE(Repo::brightness(), -100);
        Repo::setContrast(-3.0);
        QCOMPARE(Repo::contrast(), -1.0);
        Repo::setContrast(1.5);
        QCOMPARE(Repo::contrast(), 1.0);
        Repo::setColorSet(Repo::SetChalk);
        // An unknown set is ignored and not moved to the nearest valid one, so SetChalk stays
        // active after both calls.
        Repo::setColorSet(Repo::ColorSet(6));
        Repo::setColorSet(Repo::ColorSet(-1));
        QCOMPARE(Repo::colorSet(), Repo::SetChalk);
    }

    void rolesOutsideTheTable_data()
    {
        QTest::addColumn<int>("iRole");
        // The first id past the table, whose 57 rows have the ids 0 to 56.
        QTest::newRow("57") << 57;
        QTest::newRow("-1") << -1;
        QTest::newRow("1000") << 1000;
    }

    void rolesOutsideTheTable()
    {
        QFETCH(int, iRole);
        // The fallback colour for an unknown role, one per set: index 0 is the standard set, 5 the
        // user set.
        const QStringList sExpected = { "#fafafa", "#c8c8c8", "#c8c8c8", "#c8c8c8", "#c8c8c8", "#ffffff" };
        Repo cPrint;
        cPrint.SetPrintColors(true);
        for (int iSet = Repo::SetStandard; iSet <= Repo::SetUser; ++iSet) {
            Repo::setColorSet(Repo::ColorSet(iSet));
            QCOMPARE(Repo::GetScreenColor(role(iRole), false).name(), sExpected[iSet]);
            QCOMPARE(Repo::GetPrintColor(role(iRole), Qt::blue), QColor(Qt::blue));
        }
        Repo::setColorSet(Repo::SetStandard);
        // An unknown role counts as weight 1, so contrast 0.5 gives the factor 150.
        Repo::setContrast(0.5); // weight 1.0
        QCOMPARE(Repo::GetScreenColor(role(iRole), true), QColor(0xfafafa).lighter(150));
        // Without a print colour for the role, print mode falls back to the same adjusted screen
        // colour.
        QCOMPARE(cPrint.GetColor(role(iRole), true), QColor(0xfafafa).lighter(150));
    }

    void userSet()
    {
        // The order matters: the preset must be active while initColorMap() copies it, and the
        // user set must be active for the edit and the reads that follow.
        Repo::setColorSet(Repo::SetDark);
        Repo::initColorMap(); // copies preset 1 unadjusted
        Repo::setColorSet(Repo::SetUser);
        // This edit takes effect because the copy has given the user set this role; on the empty
        // set in initTestCase() the same call changed nothing.
        Repo::SetUsrColor(Repo::AppText, QColor("#123456"));
        QCOMPARE(Repo::GetScreenColor(Repo::AppText, false).name(), QString("#123456"));
        QCOMPARE(Repo::GetScreenColor(Repo::Text, false).name(), QString("#d9d9d9"));
        Repo::setBrightness(-100);
        // Brightness -100 gives the factor 0, hence darker(200). The stored colour itself stays
        // #123456, as the last check shows.
        QCOMPARE(Repo::GetScreenColor(Repo::AppText, true), QColor("#123456").darker(200));
        // Choosing a preset leaves the user set as it is.
        Repo::setColorSet(Repo::SetStandard);
        Repo::setColorSet(Repo::SetUser);
        QCOMPARE(Repo::GetScreenColor(Repo::AppText, false).name(), QString("#123456"));
    }

    void alternateWindowBackground_data()
    {
        QTest::addColumn<QColor>("cWindow");
        QTest::addColumn<bool>("bDarker");
        // The limit lies between these two HSV values: from 130 the alternate background is darker
        // than the window, up to 129 it is lighter.
        QTest::newRow("value 130") << QColor::fromHsv(200, 50, 130) << true;
        QTest::newRow("value 129") << QColor::fromHsv(200, 50, 129) << false;
        QTest::newRow("white") << QColor(Qt::white) << true;
        QTest::newRow("black") << QColor(Qt::black) << false;
    }

    void alternateWindowBackground()
    {
        QFETCH(QColor, cWindow);
        QFETCH(bool, bDarker);
        Repo::setColorSet(Repo::SetUser);
        // Converted to RGB because QColor's comparison includes the colour model: an HSV colour
        // never equals its RGB counterpart.
        Repo::SetUsrColor(Repo::AppBackgroundWindow, cWindow.toRgb());
        const Repo cColors;
        const QColor cWindowRgb = cWindow.toRgb();
        QCOMPARE(cColors.GetAltWinBackgroundColor(), bDarker ? cWindowRgb.darker(110) : cWindowRgb.lighter(110));
        Repo cPrint;
        cPrint.SetPrintColors(true);
        // The hard copy starts from the print colour of App.Background.Window, which is white, and
        // ignores the user colour set above.
        QCOMPARE(cPrint.GetAltWinBackgroundColor(), QColor(Qt::white).darker(110));
    }

    void fileRoundTrip()
    {
        const QString sPath = path("roundtrip.col");
        Repo::setColorSet(Repo::SetDark);
        Repo::initColorMap();
        Repo::setColorSet(Repo::SetUser);
        Repo::SetUsrColor(Repo::Ref3, QColor("#0a0b0c"));
        Repo::setBrightness(-35);
        Repo::setContrast(0.25);
        Repo::writeColorMap(sPath);
        QVERIFY(loggedLines().isEmpty());

        QSettings cFile(sPath, QSettings::IniFormat);
        // One key per role plus _brightness_, _contrast_ and _colorset_.
        QCOMPARE(cFile.allKeys().size(), Repo::s_iColorCount + 3);
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId) {
            // Colours are stored unadjusted although the brightness is -35. Adjusted ones would
            // grow darker with each save and load.
            const QString sExpected = iId == Repo::Ref3 ? "#0a0b0c" : s_aExpected[iId].apszPreset[Repo::SetDark];
            QCOMPARE(cFile.value(s_aExpected[iId].pszName).toString(), sExpected);
        }
        QCOMPARE(cFile.value("_brightness_").toInt(), -35);
        QCOMPARE(cFile.value("_contrast_").toDouble(), 0.25);
        QCOMPARE(cFile.value("_colorset_").toInt(), 5);

        // Clears what the test has set, so that the checks below can pass only with values taken
        // from the file.
        resetColors();
        Repo::readColorMap(sPath);
        QCOMPARE(Repo::colorSet(), Repo::SetUser);
        QCOMPARE(Repo::brightness(), -35);
        QCOMPARE(Repo::contrast(), 0.25);
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId)
            QCOMPARE(Repo::GetScreenColor(role(iId), false).name(),
                     cFile.value(s_aExpected[iId].pszName).toString());
        QVERIFY(loggedLines().isEmpty());
    }

    void writesTheUserSetWhateverSetIsActive()
    {
        Repo::setColorSet(Repo::SetDark);
        Repo::initColorMap();
        Repo::setColorSet(Repo::SetBeach);
        const QString sPath = path("preset.col");
        Repo::writeColorMap(sPath);
        QSettings cFile(sPath, QSettings::IniFormat);
        // The user set holds the copy of the dark preset, #fab018. The active beach preset would
        // have given #23785a; only _colorset_ records that it was active.
        QCOMPARE(cFile.value("AverageTrace").toString(), QString("#fab018"));
        QCOMPARE(cFile.value("_colorset_").toInt(), 4);
    }

    void readingAMissingFile()
    {
        Repo::readColorMap(path("does-not-exist.col"));
        QCOMPARE(Repo::colorSet(), Repo::SetStandard);
        QCOMPARE(Repo::brightness(), 0);
        QCOMPARE(Repo::contrast(), 0.0);
        Repo::setColorSet(Repo::SetUser);
        // Each missing key takes the adjusted colour of the active set, here the standard preset
        // with neutral settings, so the user set ends up equal to preset 0.
        for (int iId = 0; iId < Repo::s_iColorCount; ++iId)
            QCOMPARE(Repo::GetScreenColor(role(iId), false).name(), QString(s_aExpected[iId].apszPreset[0]));
    }

    void missingKeysTakeTheAdjustedColorOfTheMomentBefore()
    {
        const QString sPath = path("partial.col");
        // Set 5 makes the user set active after the read, so the checks see the stored colours,
        // and the second read starts from the user set.
        writeFile(sPath, { { "Text", "#010203" }, { "_colorset_", 5 } });
        // A preset active: missing keys read as its adjusted colours.
        Repo::setColorSet(Repo::SetChalk);
        Repo::setBrightness(50);
        // Taken before the read, since afterwards the user set is active and the preset's adjusted
        // colour can no longer be asked for.
        const QString sGrid = Repo::GetScreenColor(Repo::GridLines, true).name();
        Repo::readColorMap(sPath);
        QCOMPARE(Repo::GetScreenColor(Repo::GridLines, false).name(), sGrid);
        QCOMPARE(Repo::GetScreenColor(Repo::Text, false).name(), QString("#010203"));
        // The user set active: it is emptied first, so missing keys read as adjusted white.
        Repo::setBrightness(-50);
        Repo::readColorMap(sPath);
        // Brightness -50 gives the factor 50, hence darker(150): 255 / 1.5 = 170, or #aaaaaa. The
        // grid colour stored by the first read is gone.
        QCOMPARE(Repo::GetScreenColor(Repo::GridLines, false).name(), QColor(Qt::white).darker(150).name());
    }

    void valuesAsRead_data()
    {
        QTest::addColumn<QVariant>("cColor");
        QTest::addColumn<QVariant>("cSet");
        QTest::addColumn<QVariant>("cBrightness");
        QTest::addColumn<QString>("sColor");
        QTest::addColumn<int>("iSet");
        QTest::addColumn<int>("iBrightness");
        QTest::addColumn<bool>("bWarned");
        // A valid colour for the rows that test another key, so that no colour warning gets into
        // their log.
        const QVariant cNavy("#000001");
        QTest::newRow("keyword") << QVariant("steelblue") << QVariant(3) << QVariant(20) << "#4682b4" << 3 << 20 << false;
        QTest::newRow("short hex") << QVariant("#abc") << QVariant(5) << QVariant(0) << "#aabbcc" << 5 << 0 << false;
        // Text that is no colour is stored as red and logged; the other keys of the file still
        // count.
        QTest::newRow("no colour") << QVariant("sunset") << QVariant(1) << QVariant(0) << "#ff0000" << 1 << 0 << true;
        QTest::newRow("empty") << QVariant("") << QVariant(2) << QVariant(0) << "#ff0000" << 2 << 0 << true;
        // A set number outside 0 to 5, or one that is not a number, selects the standard set and
        // logs nothing.
        QTest::newRow("set 7") << cNavy << QVariant(7) << QVariant(0) << "#000001" << 0 << 0 << false;
        QTest::newRow("set -1") << cNavy << QVariant(-1) << QVariant(0) << "#000001" << 0 << 0 << false;
        QTest::newRow("set not a number") << cNavy << QVariant("x") << QVariant(0) << "#000001" << 0 << 0 << false;
        QTest::newRow("brightness 500") << cNavy << QVariant(0) << QVariant(500) << "#000001" << 0 << 500 << false;
    }

    void valuesAsRead()
    {
        QFETCH(QVariant, cColor);
        QFETCH(QVariant, cSet);
        QFETCH(QVariant, cBrightness);
        QFETCH(QString, sColor);
        QFETCH(int, iSet);
        QFETCH(int, iBrightness);
        QFETCH(bool, bWarned);
        // The row name is part of the file name, so each row starts with a new file and not with
        // merged keys.
        const QString sPath = path(QString("values-%1.col").arg(QTest::currentDataTag()));
        writeFile(sPath, { { "PeakTrace", cColor }, { "_colorset_", cSet }, { "_brightness_", cBrightness } });
        Repo::readColorMap(sPath);
        QCOMPARE(Repo::colorSet(), Repo::ColorSet(iSet));
        QCOMPARE(Repo::brightness(), iBrightness);
        // The colour read goes into the user set whichever set the file activates, so that set is
        // selected to look at it.
        Repo::setColorSet(Repo::SetUser);
        QCOMPARE(Repo::GetScreenColor(Repo::PeakTrace, false).name(), sColor);
        const QStringList sLog = loggedLines();
        // The file lacks every other role, and those missing keys must not be logged; only the bad
        // value counts.
        QCOMPARE(sLog.size(), bWarned ? 1 : 0);
        if (bWarned)
            QVERIFY2(sLog.first().contains("PeakTrace"), qPrintable(sLog.first()));
    }

    void extremeValuesFromAFileStayInRange()
    {
        const QString sPath = path("extreme.col");
        // The sum of these values does not fit an int. The limit has to apply before any
        // conversion to int, or the factor would overflow.
        writeFile(sPath, { { "_brightness_", INT_MAX }, { "_contrast_", "1e300" }, { "_colorset_", 0 } });
        Repo::readColorMap(sPath);
        QCOMPARE(Repo::brightness(), INT_MAX);
        const QColor cBase = Repo::GetScreenColor(Repo::GridLines, false);
        // On the weight of 1 both values push upwards, so the factor ends at the limit of 200.
        QCOMPARE(Repo::GetScreenColor(Repo::GridLines, true), cBase.lighter(200));
        // The huge contrast outweighs the brightness on a background.
        QCOMPARE(Repo::GetScreenColor(Repo::PanelBackground, true),
                 Repo::GetScreenColor(Repo::PanelBackground, false).darker(200));

        // _colorset_ stays 0 from the first write, so cBase is still the right base colour. The
        // contrast is not a number here, and the factor must still come out as 0.
        writeFile(sPath, { { "_brightness_", INT_MIN }, { "_contrast_", "nan" } });
        Repo::readColorMap(sPath);
        QCOMPARE(Repo::GetScreenColor(Repo::GridLines, true), cBase.darker(200));
    }

    void unreadableFileIsReported_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QByteArray>("cContent"); // empty: a folder of that name
        QTest::addColumn<QString>("sSays");
        QTest::newRow("folder") << "folder.col" << QByteArray() << "is a folder";
        QTest::newRow("malformed") << "malformed.col" << QByteArray("[Colors\nText=#123456\n") << "is damaged";
        // The settings library tells neither before a value is read.
        QTest::newRow("a line without a key")
            << "nokey.col" << QByteArray("_brightness_=5\njunk\n") << "is damaged";
        QTest::newRow("a stray quote")
            << "quote.col" << QByteArray("_brightness_=\"5\n_colorset_=5\n") << "is damaged";
    }

    void unreadableFileIsReported()
    {
        QFETCH(QString, sName);
        QFETCH(QByteArray, cContent);
        QFETCH(QString, sSays);
        const QString sPath = path(sName);
        // A folder with the name of the colour file stands in for a path that exists but cannot be
        // opened as a file.
        if (cContent.isEmpty()) {
            QVERIFY(QDir().mkpath(sPath));
        } else {
            QFile cFile(sPath);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write(cContent);
        }
        Repo::readColorMap(sPath);
        const QStringList sLog = loggedLines();
        // One line per failed read, not one per role, and it names both the reason and the path.
        QCOMPARE(sLog.size(), 1);
        QVERIFY2(sLog.first().contains(sSays) && sLog.first().contains(sPath), qPrintable(sLog.first()));
        // What could not be read takes the defaults.
        QCOMPARE(Repo::colorSet(), Repo::SetStandard);
        Repo::setColorSet(Repo::SetUser);
        // In the malformed row the file does contain Text=#123456, but the damaged file must yield
        // the default #000000.
        QCOMPARE(Repo::GetScreenColor(Repo::Text, false).name(), QString(s_aExpected[Repo::Text].apszPreset[0]));
    }

    // Saved over a damaged file: the settings library keeps the format error
    // of its read before the write, which went through all the same.
    void writeOverADamagedFileIsNoFailure()
    {
        const QString sPath = path("damaged-before.col");
        {
            QFile cFile(sPath);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write("[Colors\nText=#123456\n");
        }
        // Differs from the 0 that init() sets, so finding it in the file proves that the write
        // took place.
        Repo::setBrightness(-35);
        Repo::writeColorMap(sPath);
        QVERIFY2(loggedLines().isEmpty(), qPrintable(loggedLines().join('\n')));
        QSettings cFile(sPath, QSettings::IniFormat);
        QCOMPARE(cFile.value("_brightness_").toInt(), -35);
    }

    void unwritableFileIsReported()
    {
        QFile cBlocker(path("blocker"));
        // Opening for writing creates the file; as a plain file it keeps a folder of the same name
        // from being made.
        QVERIFY(cBlocker.open(QIODevice::WriteOnly));
        cBlocker.close();
        const QString sPath = path("blocker/colors.col"); // a plain file stands where the folder should be
        Repo::writeColorMap(sPath);
        const QStringList sLog = loggedLines();
        QCOMPARE(sLog.size(), 1);
        QVERIFY2(sLog.first().contains("writeColorMap") && sLog.first().contains(sPath), qPrintable(sLog.first()));
    }
};

// Starts only a QCoreApplication, so the test needs no display; QColor is a plain value class and
// works without a GUI application.
QTEST_GUILESS_MAIN(TestColorRepository)
#include "tst_colorrepository.moc"
