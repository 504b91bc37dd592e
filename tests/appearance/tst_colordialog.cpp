/*
 * Checks the colour dialog against the process-wide state of CColorRepository by driving its
 * widgets directly and reading back both sides. Before each test the repository is put into a
 * known state and a fresh dialog is built on it, so no test depends on another. The helpers find
 * widgets by object name in the current dialog, and a table of tiles supplies tabs, columns, ids
 * and captions for the tests that need a full dialog. Edits go from a field, scroll bar or
 * triangle into the repository, and the tests compare the stored colour with what the other
 * widgets show.
 */
#include "CFileDialogs.h"
#include "CColorRepository.h"
#include "DlgColors.h"
#include "QtColorTriangle.h"
#include "QtNumericEdit.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

using Id = CColorRepository::ColorId;

namespace {

// The first three members and the caption are passed to addColor() in this order, so one row of
// the table is one call.
struct STile
{
    const char* pszTab;
    int iColumn;
    int iId;
    const char* pszText;
};

// The main window's tiles, in its order.
const STile s_aTiles[] = {
    {"Background", 1, 26, "General"},         {"Background", 1, 27, "Buttons"},
    {"Background", 1, 28, "Text"},            {"Background", 1, 0, "Highlighted Text"},
    {"Background", 1, 29, "Selections"},      {"Background", 2, 23, "LCD Primary"},
    {"Background", 2, 24, "LCD Gradient 2nd"}, {"Background", 2, 1, "Panels"},
    {"Background", 2, 3, "Panel Readings"},   {"Foreground", 1, 30, "Text"},
    {"Foreground", 1, 31, "Disabled Text"},   {"Foreground", 1, 32, "Borders"},
    {"Foreground", 1, 25, "LCD Text"},        {"Foreground", 2, 5, "Panel Grid"},
    {"Foreground", 2, 4, "Panel Readings"},   {"Foreground", 2, 7, "Panel Text"},
    {"Traces", 1, 11, "Average Trace"},       {"Traces", 1, 13, "Random Trace"},
    {"Traces", 1, 12, "Peak Trace"},          {"Traces", 2, 19, "Ref 1"},
    {"Traces", 2, 20, "Ref 2"},               {"Traces", 2, 21, "Ref 3"},
    {"Traces", 2, 22, "Ref 4"},               {"Graphs", 1, 8, "Cursor Lines"},
    {"Graphs", 1, 9, "Absolute Marker"},      {"Graphs", 1, 10, "Relative Markers"},
    {"Graphs", 1, 6, "Trigger Indicator"},
};

// The false asks for the colour without brightness and contrast applied;
// swatchesAdjustedFieldsNot() passes true to get the adjusted one. Comparisons with the fields and
// the triangle use this value, since those show the colour as it is stored.
QColor stored(int iId)
{
    return CColorRepository::GetScreenColor(Id(iId), false);
}

// Finds a descendant at any depth that has both the type T and the name. A widget of the right
// name but another class counts as missing. qFatal() ends the whole test program, so callers can
// use the result without a null check.
template <typename T>
T* child(QObject* pParent, const char* pszName)
{
    T* pChild = pParent->findChild<T*>(pszName);
    if (!pChild)
        qFatal("no child %s", pszName);
    return pChild;
}

} // namespace

class TestColorDialog : public QObject
{
    Q_OBJECT

    DlgColors* m_pDlg = nullptr;

    // The accessors search anew on each call instead of keeping pointers, so they stay right when
    // startValuesFollowTheColourState() replaces the dialog.
    QtNumericEdit* field(const char* pszName) { return child<QtNumericEdit>(m_pDlg, pszName); }
    QtColorTriangle* triangle() { return child<QtColorTriangle>(m_pDlg, "w_colortriangle"); }
    QComboBox* presetBox() { return child<QComboBox>(m_pDlg, "cbColorSet"); }
    QTabWidget* tabs() { return child<QTabWidget>(m_pDlg, "tw_colors"); }

    // Builds an opaque RGB colour from the three number fields, which lets a test compare them
    // with a stored colour in one step.
    QColor fieldsRgb() { return QColor(field("le_r")->getIntValue(), field("le_g")->getIntValue(), field("le_b")->getIntValue()); }

    // Tiles of the dialog as (swatch, radio) in creation order.
    QList<QFrame*> swatches()
    {
        // The list runs tab by tab, and within a tab in the order in which the tiles were added.
        // With the table above, swatch 8 is the last tile of "Background" and swatch 9 the first
        // of "Foreground".
        QList<QFrame*> lstSwatches;
        for (int i = 0; i < tabs()->count(); ++i) {
            for (QFrame* pFrame : tabs()->widget(i)->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
                // QLabel derives from QFrame, so the search also returns the captions. Comparing
                // the meta-object for the exact class keeps the plain frames, which are the
                // swatches.
                if (pFrame->metaObject() == &QFrame::staticMetaObject)
                    lstSwatches.append(pFrame);
            }
        }
        return lstSwatches;
    }

    // A failing QVERIFY leaves this helper but not the test that called it: the failure is
    // recorded and the caller goes on with fewer tiles.
    void addAllTiles()
    {
        // The table keeps the tiles of a tab together and the tabs in their order, so that
        // swatches()[i] belongs to s_aTiles[i]. swatchesAdjustedFieldsNot() relies on this.
        for (const STile& cTile : s_aTiles)
            QVERIFY(m_pDlg->addColor(cTile.pszTab, cTile.iColumn, Id(cTile.iId), cTile.pszText));
    }

private slots:
    // Qt Test runs this before each test function. The repository is set first because the dialog
    // takes its start values from it when it is constructed.
    void init()
    {
        // The user set starts as a copy of the standard set.
        CColorRepository::setColorSet(CColorRepository::SetStandard);
        CColorRepository::initColorMap();
        CColorRepository::setBrightness(0);
        CColorRepository::setContrast(0.0);
        m_pDlg = new DlgColors(nullptr);
    }

    // Runs after each test, also after a failed one. Deleting the dialog also ends the connections
    // that a test made to its signals.
    void cleanup()
    {
        delete m_pDlg;
        m_pDlg = nullptr;
    }

    void formAndStartState()
    {
        QCOMPARE(m_pDlg->objectName(), QString("DlgColors"));
        QCOMPARE(m_pDlg->windowTitle(), QString("Application Colors"));
        QCOMPARE(m_pDlg->size(), QSize(651, 680));
        QCOMPARE(m_pDlg->minimumSize(), QSize(250, 250));
        QVERIFY(!m_pDlg->windowIcon().isNull());
        // An icon made from a file name is not null even if the file cannot be read, so a pixmap
        // is drawn from it as well.
        QVERIFY(!m_pDlg->windowIcon().pixmap(32, 32).isNull());
        const Qt::WindowFlags eFlags = m_pDlg->windowFlags();
        QVERIFY(eFlags.testFlag(Qt::CustomizeWindowHint) && eFlags.testFlag(Qt::WindowTitleHint) &&
                eFlags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!eFlags.testFlag(Qt::WindowMinimizeButtonHint) && !eFlags.testFlag(Qt::WindowMaximizeButtonHint));
        QStringList lstEntries;
        for (int i = 0; i < presetBox()->count(); ++i)
            lstEntries << presetBox()->itemText(i);
        // The order matters beyond the texts: the other tests choose a set by its index here, such
        // as 1 for dark, 3 for chalk and 5 for the user set.
        QCOMPARE(lstEntries, QStringList({"V&K Standard", "V&K Dark", "Copper", "Chalk", "Beach", "User"}));
        QCOMPARE(presetBox()->currentIndex(), 0);
        // Tabs come into being through addColor(), so a new dialog has none.
        QCOMPARE(tabs()->count(), 0);
        QVERIFY(!child<QPushButton>(m_pDlg, "pb_saveas")->isEnabled());
        QVERIFY(!child<QPushButton>(m_pDlg, "pb_load")->isEnabled());
        // Colour 26 is current: the triangle and the fields show it unadjusted.
        QCOMPARE(triangle()->color(), stored(26));
        QCOMPARE(fieldsRgb(), stored(26));
        QCOMPARE(field("le_h")->getMaxVal(), 359.0);
        QCOMPARE(field("le_brightness")->getMinVal(), -100.0);
    }

    void startValuesFollowTheColourState()
    {
        // The dialog from init() has already read the standard state, so it is replaced by one
        // built after the state has changed.
        delete m_pDlg;
        CColorRepository::setColorSet(CColorRepository::SetUser);
        CColorRepository::setBrightness(-40);
        CColorRepository::setContrast(0.377);
        m_pDlg = new DlgColors(nullptr);
        QCOMPARE(presetBox()->currentIndex(), 5);
        QCOMPARE(field("le_brightness")->getIntValue(), -40);
        QCOMPARE(child<QScrollBar>(m_pDlg, "sb_brightness")->value(), -40);
        // Contrast is stored as a fraction and shown in hundredths: 0.377 gives 37.7, and the
        // field and the bar both show 37, not the rounded 38.
        QCOMPARE(field("le_contrast")->getIntValue(), 37);
        QCOMPARE(child<QScrollBar>(m_pDlg, "sb_contrast")->value(), 37);
        QVERIFY(child<QPushButton>(m_pDlg, "pb_saveas")->isEnabled());
    }

    void tilesByTabAndColumn()
    {
        addAllTiles();
        QStringList lstTabs;
        for (int i = 0; i < tabs()->count(); ++i)
            lstTabs << tabs()->tabText(i);
        QCOMPARE(lstTabs, QStringList({"Background", "Foreground", "Traces", "Graphs"}));
        // 9 tiles in "Background", 7 in "Foreground", 7 in "Traces" and 4 in "Graphs".
        QCOMPARE(swatches().size(), 27);
        // No tile is selected by the tabs that addColor created.
        for (QRadioButton* pRadio : tabs()->findChildren<QRadioButton*>())
            QVERIFY(!pRadio->isChecked());
        // A tab widget makes its first page current by itself when that page is added. This must
        // not count as a choice by the user, so colour 26 stays current.
        QCOMPARE(triangle()->color(), stored(26));
        QCOMPARE(swatches()[8]->frameShape(), QFrame::StyledPanel);
        QCOMPARE(swatches()[8]->frameShadow(), QFrame::Raised);
    }

    // Captions that fit 120 px keep the tiles at their places; a wider caption
    // moves every tile so that each caption shows whole beside its swatch.
    void tilesPlacedBesideTheirCaptions()
    {
        // Column 1 is still empty here, yet column 2 keeps its distance from the left edge.
        for (int i = 0; i < 4; ++i)
            QVERIFY(m_pDlg->addColor("T", 2, Id(i), "Grid"));
        QWidget* pPage = tabs()->widget(0);
        // Returns the caption, swatch and radio button of tile i. One index serves all three
        // because the test uses a single tab and each tile adds one of each.
        const auto tile = [&](int i) {
            return QList<QRect>({pPage->findChildren<QLabel*>()[i]->geometry(), swatches()[i]->geometry(),
                                 pPage->findChildren<QRadioButton*>()[i]->geometry()});
        };
        // The fourth row starts at 10 + 3 * 40 = 130. A column is 120 + 90 = 210 wide, so the
        // caption of column 2 starts at 210 + 20 = 230, the swatch at 230 + 120 + 5 = 355 and the
        // radio button at 355 + 30 + 5 = 390.
        QCOMPARE(tile(3), QList<QRect>({QRect(230, 130, 120, 30), QRect(355, 130, 30, 30), QRect(390, 130, 30, 30)}));

        const QString sWide = QStringLiteral("Highlighted Text Highlighted");
        QVERIFY(m_pDlg->addColor("T", 1, Id(4), sWide));
        const int iWidth = pPage->findChildren<QLabel*>()[4]->sizeHint().width();
        // Guards the test itself: with a font so narrow that the caption fits 120 px, nothing
        // would move and the checks below would prove nothing.
        QVERIFY(iWidth > 120);
        QCOMPARE(tile(4), QList<QRect>({QRect(20, 10, iWidth, 30), QRect(iWidth + 25, 10, 30, 30),
                                        QRect(iWidth + 60, 10, 30, 30)}));
        // The width of a column once the caption is wider: the same 90 px beside the caption as
        // before, where 120 + 90 gave 210.
        const int iX = iWidth + 90;
        QCOMPARE(tile(3), QList<QRect>({QRect(iX + 20, 130, iWidth, 30), QRect(iX + iWidth + 25, 130, 30, 30),
                                        QRect(iX + iWidth + 60, 130, 30, 30)}));
        // A short caption added later takes over the wide column too, so its label is iWidth wide
        // and not 120. It stands in the second row, at 10 + 40 = 50.
        QVERIFY(m_pDlg->addColor("T", 1, Id(5), "Grid"));
        QCOMPARE(tile(5)[0], QRect(20, 50, iWidth, 30));
    }

    // The limit holds for each column by itself: after column 1 is full, column 2 still takes five
    // tiles.
    void tilesRefusedBeyondFivePerColumnAndOutsideTwoColumns()
    {
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_pDlg->addColor("T", 1, Id(i), "c1"));
        QVERIFY(!m_pDlg->addColor("T", 1, Id(5), "sixth"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_pDlg->addColor("T", 2, Id(10 + i), "c2"));
        QVERIFY(!m_pDlg->addColor("T", 2, Id(15), "sixth"));
        QVERIFY(!m_pDlg->addColor("T", 3, Id(16), "third column"));
        // The tab "U" does not exist yet. The tab count of 1 below shows that a refused tile
        // leaves no empty tab behind.
        QVERIFY(!m_pDlg->addColor("U", 0, Id(16), "column 0"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(swatches().size(), 10);
    }

    // The border takes its colour from the repository's AppBorders, so the user set is made
    // current first and that colour changed in it. The whole text is compared, tabs and spaces
    // included.
    void swatchStyleSheet()
    {
        CColorRepository::setColorSet(CColorRepository::SetUser);
        CColorRepository::SetUsrColor(CColorRepository::AppBorders, QColor("#445566"));
        QCOMPARE(m_pDlg->setTileStyleSheet(QColor("#112233")),
                 QString("QFrame {   background-color: #112233;   border:\t\t\t2px solid #445566;   "
                         "border-radius:\t0px; } "));
    }

    // Switching works in two stages: the colour changes within set_Tab(), while the radio button
    // is checked later from the event loop. Both stages are checked separately.
    void tabSwitchSelectsItsFirstTile()
    {
        addAllTiles();
        m_pDlg->set_Tab(1);
        // Current at once, checked with the click 100 ms later.
        QCOMPARE(triangle()->color(), stored(30));
        QCOMPARE(fieldsRgb(), stored(30));
        // Colour 30 belongs to the first tile of "Foreground" in the table, so its radio button is
        // the first one on that page.
        QRadioButton* pFirst = tabs()->widget(1)->findChildren<QRadioButton*>().first();
        QVERIFY(!pFirst->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(pFirst->isChecked(), 2000);

        // Back to the first tab: its first radio is checked again, every other one unchecked.
        m_pDlg->set_Tab(0);
        // The old radio button is unchecked within the call, without waiting for the new one to be
        // checked.
        QVERIFY(!pFirst->isChecked());
        QCOMPARE(triangle()->color(), stored(26));
        QRadioButton* pBackground = tabs()->widget(0)->findChildren<QRadioButton*>().first();
        QTRY_VERIFY_WITH_TIMEOUT(pBackground->isChecked(), 2000);
        // There are four tabs, so index 7 does not exist; the call must leave the current tab
        // alone.
        m_pDlg->set_Tab(7);
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    void radioPressSelectsItsColour()
    {
        addAllTiles();
        QRadioButton* pPeak = tabs()->widget(2)->findChildren<QRadioButton*>()[2];
        // Emitting the signal stands in for the mouse. The third tile of "Traces" has id 12,
        // although it is not the third id in numeric order.
        emit pPeak->pressed();
        QCOMPARE(triangle()->color(), stored(12));
        // Ids without a colour, above the range or negative, must leave the current colour as it
        // is.
        m_pDlg->sel_color(57);
        m_pDlg->sel_color(-1);
        QCOMPARE(triangle()->color(), stored(12));
    }

    // An edit on a built-in set edits a copy of it, which becomes the user set.
    void firstEditTurnsBuiltInSetIntoUserSet()
    {
        presetBox()->setCurrentIndex(1);
        QCOMPARE(CColorRepository::colorSet(), CColorRepository::SetDark);
        // The colours are copied before the edit, because afterwards the current set is the user
        // set and stored() reads from that one.
        QList<QColor> lstDark;
        for (int i = 0; i < CColorRepository::s_iColorCount; ++i)
            lstDark << stored(i);
        QCOMPARE(triangle()->color(), lstDark[26]);

        triangle()->setColor(QColor("#123456"));
        QCOMPARE(CColorRepository::colorSet(), CColorRepository::SetUser);
        QCOMPARE(presetBox()->currentIndex(), 5);
        QVERIFY(child<QPushButton>(m_pDlg, "pb_saveas")->isEnabled());
        QVERIFY(child<QPushButton>(m_pDlg, "pb_load")->isEnabled());
        // The edit changes colour 26 alone; the others must come from the dark set, not from what
        // the user set held before.
        for (int i = 0; i < CColorRepository::s_iColorCount; ++i)
            QCOMPARE(stored(i), i == 26 ? QColor("#123456") : lstDark[i]);
        QCOMPARE(fieldsRgb(), QColor("#123456"));

        // Back to a built-in set: the user set stays; "User" shows it again.
        presetBox()->setCurrentIndex(1);
        QCOMPARE(stored(26), lstDark[26]);
        QVERIFY(!child<QPushButton>(m_pDlg, "pb_saveas")->isEnabled());
        presetBox()->setCurrentIndex(5);
        QCOMPARE(stored(26), QColor("#123456"));
        QCOMPARE(triangle()->color(), QColor("#123456"));
    }

    void fieldsEditTheCurrentColour()
    {
        field("le_g")->setVal(77);
        QCOMPARE(CColorRepository::colorSet(), CColorRepository::SetUser);
        QCOMPARE(stored(26).green(), 77);
        // QColor's == also compares the colour model, so an HSV colour differs from the same
        // colour in RGB. Comparing rgba() leaves the model out; the QColor(rgb()) below converts
        // to RGB for the same reason.
        QCOMPARE(triangle()->color().rgba(), stored(26).rgba());
        field("le_h")->setVal(300);
        QCOMPARE(stored(26).hue(), 300);
        QCOMPARE(triangle()->color().rgba(), stored(26).rgba());
        QCOMPARE(fieldsRgb(), QColor(stored(26).rgb()));
    }

    void swatchesAdjustedFieldsNot()
    {
        addAllTiles();
        // Moving the bar stores the brightness, updates its field and restyles the swatches. The
        // fields and the triangle must keep showing the stored colour, since an edit made from an
        // adjusted value would store the adjustment.
        child<QScrollBar>(m_pDlg, "sb_brightness")->setValue(50);
        QCOMPARE(CColorRepository::brightness(), 50);
        QCOMPARE(field("le_brightness")->getIntValue(), 50);
        const QList<QFrame*> lstSwatches = swatches();
        int iChanged = 0;
        for (int i = 0; i < lstSwatches.size(); ++i) {
            const QColor cAdjusted = CColorRepository::GetScreenColor(Id(s_aTiles[i].iId), true);
            QVERIFY(lstSwatches[i]->styleSheet().contains("background-color: " + cAdjusted.name()));
            iChanged += cAdjusted != stored(s_aTiles[i].iId);
        }
        // Without this the test would also pass if the adjustment changed no colour at all.
        QVERIFY(iChanged > 0);
        QCOMPARE(fieldsRgb(), stored(26));
        QCOMPARE(triangle()->color(), stored(26));
    }

    void greyHasNoHue()
    {
        // The user set has to be current, or the grey written into it would not be the colour that
        // sel_color() shows.
        presetBox()->setCurrentIndex(5);
        CColorRepository::SetUsrColor(Id(7), QColor(128, 128, 128));
        m_pDlg->sel_color(7);
        // QColor reports hue -1 for a grey, while the field shows 0.
        QCOMPARE(field("le_h")->getIntValue(), 0);
        QCOMPARE(field("le_s")->getIntValue(), 0);
        QCOMPARE(field("le_v")->getIntValue(), 128);
        // Setting the fields quietly edits nothing.
        QCOMPARE(stored(7), QColor(128, 128, 128));
    }

    // A field's value is stored only through its scroll bar.
    void fieldReachesTheStateThroughItsScrollBar()
    {
        // The contrast bar counts in hundredths, so 25 is stored as 0.25. Brightness is stored as
        // the same whole number that its bar shows.
        QScrollBar* pBar = child<QScrollBar>(m_pDlg, "sb_contrast");
        field("le_contrast")->setVal(25);
        QCOMPARE(pBar->value(), 25);
        QCOMPARE(CColorRepository::contrast(), 0.25);

        field("le_brightness")->setVal(-30);
        QCOMPARE(child<QScrollBar>(m_pDlg, "sb_brightness")->value(), -30);
        QCOMPARE(CColorRepository::brightness(), -30);

        // The bar already shows the value: nothing is stored.
        CColorRepository::setContrast(0.9);
        // The bar stands at 25 and 25.7 is cut to 25. A scroll bar emits no valueChanged when its
        // value stays the same, so the 0.9 set behind the dialog's back survives. Rounding to 26
        // would move the bar and overwrite it.
        emit field("le_contrast")->valueUpdated(25.7);
        QCOMPARE(CColorRepository::contrast(), 0.9);
    }

    void saveAndLoadThroughTheFileQuestions()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("mine.col");
        presetBox()->setCurrentIndex(5);
        triangle()->setColor(QColor("#a0b0c0"));
        child<QScrollBar>(m_pDlg, "sb_brightness")->setValue(20);

        CScriptedFileDialogs cScript;
        // The answers are used up in order: the empty one stands for a cancelled question and the
        // second names the file. The first click must therefore write nothing.
        cScript.push(QString());
        cScript.push(sFile);
        child<QPushButton>(m_pDlg, "pb_saveas")->click();
        QVERIFY(!QFile::exists(sFile));
        child<QPushButton>(m_pDlg, "pb_saveas")->click();
        QVERIFY(QFile::exists(sFile));
        // The cancelled question is recorded as well, so the save that wrote the file is request 1
        // and the later load request 2.
        QCOMPARE(cScript.requests().size(), 2);
        const CFileDialogs::Request& cSave = cScript.requests()[1];
        QCOMPARE(cSave.eKind, CFileDialogs::Save);
        QCOMPARE(cSave.pParent.data(), m_pDlg);
        QCOMPARE(cSave.sTitle, QString("Save color set"));
        QCOMPARE(cSave.sFolder, QDir::homePath());
        QCOMPARE(cSave.sFilter, QString("*.col"));

        // Elsewhere meanwhile: a built-in set, other brightness and user colour.
        CColorRepository::SetUsrColor(Id(26), QColor("#010203"));
        presetBox()->setCurrentIndex(3);
        child<QScrollBar>(m_pDlg, "sb_brightness")->setValue(-10);
        // click() does nothing on a disabled button, and the file buttons are disabled while a
        // built-in set is chosen.
        child<QPushButton>(m_pDlg, "pb_load")->setEnabled(true);

        cScript.push(sFile);
        child<QPushButton>(m_pDlg, "pb_load")->click();
        const CFileDialogs::Request& cLoad = cScript.requests()[2];
        QCOMPARE(cLoad.eKind, CFileDialogs::Open);
        QCOMPARE(cLoad.sTitle, QString("Load color set"));
        QCOMPARE(cLoad.sFolder, QDir::homePath());
        QCOMPARE(cLoad.sFilter, QString("Color Sets(*.col)"));

        // The dialog shows what was loaded, so the next edit starts from it.
        QCOMPARE(CColorRepository::colorSet(), CColorRepository::SetUser);
        QCOMPARE(CColorRepository::brightness(), 20);
        QCOMPARE(presetBox()->currentIndex(), 5);
        QCOMPARE(child<QScrollBar>(m_pDlg, "sb_brightness")->value(), 20);
        QCOMPARE(field("le_brightness")->getIntValue(), 20);
        QVERIFY(child<QPushButton>(m_pDlg, "pb_saveas")->isEnabled());
        QCOMPARE(triangle()->color(), QColor("#a0b0c0"));
        QCOMPARE(fieldsRgb(), QColor("#a0b0c0"));
        // Editing red alone shows where the other two channels come from: 0xb0 and 0xc0 are those
        // of the loaded colour. Fields still holding #010203 would give 2 and 3.
        field("le_r")->setVal(1);
        QCOMPARE(stored(26), QColor(1, 0xb0, 0xc0));
        QCOMPARE(stored(27), CColorRepository::GetScreenColor(Id(27), false));
    }

    void loadOfABuiltInSetDisablesTheFileButtons()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("chalk.col");
        // Chalk is current while the file is written, and the file keeps that choice. The user set
        // is chosen afterwards because it enables the load button.
        CColorRepository::setColorSet(CColorRepository::SetChalk);
        CColorRepository::writeColorMap(sFile);
        presetBox()->setCurrentIndex(5);
        CScriptedFileDialogs cScript;
        cScript.push(sFile);
        child<QPushButton>(m_pDlg, "pb_load")->click();
        QCOMPARE(CColorRepository::colorSet(), CColorRepository::SetChalk);
        // The box follows the set named by the file, and the buttons follow the box, although the
        // load itself was started from the user set.
        QCOMPARE(presetBox()->currentIndex(), 3);
        QVERIFY(!child<QPushButton>(m_pDlg, "pb_load")->isEnabled());
    }

    void applyEmitsOnceWithWaitCursor()
    {
        QSignalSpy cSpy(m_pDlg, &DlgColors::colorsChanged);
        bool bWaitCursor = false;
        // The cursor has to be looked at while the signal is being emitted, since it is gone again
        // when click() returns. overrideCursor() is null when none is set, hence the check before
        // shape().
        connect(m_pDlg, &DlgColors::colorsChanged, this, [&] {
            bWaitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        child<QPushButton>(m_pDlg, "btnApply")->click();
        QCOMPARE(cSpy.count(), 1);
        QVERIFY(bWaitCursor);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Closing must not delete the dialog: the pointer is used right after the click and again in
    // cleanup().
    void closeHides()
    {
        m_pDlg->show();
        child<QPushButton>(m_pDlg, "closeButton")->click();
        QVERIFY(!m_pDlg->isVisible());
    }

    void positionAndSizeSettings()
    {
        QTemporaryDir cDir;
        QSettings cEmpty(cDir.filePath("empty.ini"), QSettings::IniFormat);
        // With no stored values readSettings() falls back to 520 x 580 at (200, 200), which
        // differs from the 651 x 680 of a new dialog.
        m_pDlg->readSettings(cEmpty);
        QCOMPARE(m_pDlg->size(), QSize(520, 580));
        QCOMPARE(m_pDlg->pos(), QPoint(200, 200));

        m_pDlg->resize(600, 610);
        m_pDlg->move(30, 40);
        {
            // The inner block ends the life of cOut, whose destructor writes pending values to the
            // file before cIn opens it.
            QSettings cOut(cDir.filePath("dlg.ini"), QSettings::IniFormat);
            m_pDlg->writeSettings(cOut);
        }
        QSettings cIn(cDir.filePath("dlg.ini"), QSettings::IniFormat);
        QCOMPARE(cIn.value("ColorSettings/size").toSize(), QSize(600, 610));
        QCOMPARE(cIn.value("ColorSettings/pos").toPoint(), QPoint(30, 40));
        // Moves the size away from the saved one, so that the check below can pass through
        // readSettings() alone.
        m_pDlg->resize(300, 300);
        m_pDlg->readSettings(cIn);
        QCOMPARE(m_pDlg->size(), QSize(600, 610));
    }

    void screenshots()
    {
        addAllTiles();
        m_pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
        QCOMPARE(m_pDlg->size(), QSize(651, 680));
        // In the order of the tabs, as the index also selects the tab.
        const char* const apszNames[] = {"colordialog_background", "colordialog_foreground", "colordialog_traces",
                                         "colordialog_graphs"};
        for (int i = 0; i < 4; ++i) {
            m_pDlg->set_Tab(i);
            // Both helpers answer with a text that is empty when nothing is wrong; QVERIFY2 prints
            // the second one if something is cut off in width or height.
            QCOMPARE(saveScreenshot(*m_pDlg, apszNames[i]), QString());
            const QString sCut = LayoutCheck::cutOff(*m_pDlg, Qt::Horizontal | Qt::Vertical);
            QVERIFY2(sCut.isEmpty(), qPrintable(sCut));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code for Q_OBJECT, needed here because the class is declared in a .cpp file.
QTEST_MAIN(TestColorDialog)
#include "tst_colordialog.moc"
