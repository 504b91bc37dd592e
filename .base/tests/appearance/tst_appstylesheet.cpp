/*
 * Checks the application style sheet that CStyleSheetRepository builds from the current colours of
 * CColorRepository. The sheet is split into rules, whose bodies are compared with text put
 * together from the same repository's colours, for several colour sets, window brightnesses and
 * scaling factors. The images it names are loaded and their pixels examined, and finally Qt itself
 * parses and draws the sheet on a window full of widgets. Colours and scaling are static state
 * shared by the tests, so init() and cleanup() reset them around each run, and a colour or factor
 * has to be set before the sheet is created.
 */
#include "CColorRepository.h"
#include "CStyleSheetRepository.h"
#include "QHeadLine.h"
#include "QLeftColLabel.h"
#include "QSpacerLabel.h"

#include <QtTest>
#include <QtWidgets>
#include <QSvgRenderer>

using Repo = CColorRepository;
using Sheets = CStyleSheetRepository;

namespace {

// One rule of the sheet. A selector list joined by commas stays a single string, so a lookup has
// to give the whole list exactly as the sheet writes it.
struct Rule
{
    QString sSelector;
    // Runs of white space are reduced to single blanks, which is how the expected bodies are
    // written.
    QString sBody;
};

// Splits a sheet into its rules; fails the test on unbalanced braces.
QList<Rule> splitRules(const QString& sSheet)
{
    QList<Rule> cRules;
    int iFrom = 0;
    for (;;) {
        // For "A { x } B { y }" the first round finds the braces at 2 and 6, stores "A" with "x"
        // and goes on at 7; the second stores "B" with "y".
        const int iOpen = sSheet.indexOf('{', iFrom);
        if (iOpen < 0) {
            // Only what follows the last rule is looked at here; the rules found so far are still
            // returned.
            if (sSheet.indexOf('}', iFrom) >= 0)
                qWarning("A closing brace without an opening one");
            break;
        }
        const int iClose = sSheet.indexOf('}', iOpen);
        const int iNextOpen = sSheet.indexOf('{', iOpen + 1);
        // Rules may not nest. A missing closing brace, or another opening one before it, gives an
        // empty list, so that lookups and counts in the tests fail.
        if (iClose < 0 || (iNextOpen >= 0 && iNextOpen < iClose)) {
            qWarning("Unbalanced braces after offset %d", iOpen);
            return {};
        }
        cRules.append({ sSheet.mid(iFrom, iOpen - iFrom).trimmed(),
                        sSheet.mid(iOpen + 1, iClose - iOpen - 1).simplified() });
        iFrom = iClose + 1;
    }
    return cRules;
}

// The bodies of every rule with this selector, in sheet order.
QStringList bodiesOf(const QList<Rule>& cRules, const QString& sSelector)
{
    QStringList sBodies;
    for (const Rule& cRule : cRules)
        if (cRule.sSelector == sSelector)
            sBodies << cRule.sBody;
    return sBodies;
}

// Returns the body only if the selector occurs exactly once. Otherwise the result is a text such
// as "<0 rules>" or "<2 rules>", which equals no real body and explains the failure in the test
// output.
QString bodyOf(const QList<Rule>& cRules, const QString& sSelector)
{
    const QStringList sBodies = bodiesOf(cRules, sSelector);
    return sBodies.size() == 1 ? sBodies.first() : QString("<%1 rules>").arg(sBodies.size());
}

QStringList imageUrls(const QString& sSheet)
{
    QStringList sUrls;
    // Captures what stands between "url(" and the next ")", so "url(:/a.png)" gives ":/a.png".
    // Quotes, if there were some, would stay in the result.
    QRegularExpressionMatchIterator it = QRegularExpression("url\\(([^)]*)\\)").globalMatch(sSheet);
    while (it.hasNext())
        sUrls << it.next().captured(1);
    // Many rules share an image; the first mention of each is kept, in sheet order.
    sUrls.removeDuplicates();
    return sUrls;
}

// Starts from the standard set and a fresh colour map, then makes the user set current before
// giving it the window colour. The user set is still current on return, so the next sheet is built
// from it.
void useWindowColor(const QColor& cWindow)
{
    Repo::setColorSet(Repo::SetStandard);
    Repo::initColorMap();
    Repo::setColorSet(Repo::SetUser);
    Repo::SetUsrColor(Repo::AppBackgroundWindow, cWindow);
}

// Gives the three channels without blanks, as the sheet writes them inside "rgba(":
// QColor(0x202020) becomes "32,32,32", and the caller adds the alpha.
QString rgb(const QColor& c)
{
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Collects the style-sheet complaints that Qt reports as warnings.
QStringList s_sComplaints;
// Set when the collecting handler is installed; that handler calls it without a null check, so it
// must not be used on its own.
QtMessageHandler s_pPreviousHandler = nullptr;

// Has the signature of a Qt message handler. Matching texts are stored, and each message is passed
// on, so the test output loses nothing.
void collectComplaints(QtMsgType eType, const QMessageLogContext& cContext, const QString& sMsg)
{
    if (sMsg.contains("Could not parse") || sMsg.contains("Unknown property")
        || sMsg.contains("does not have a property"))
        s_sComplaints << sMsg;
    s_pPreviousHandler(eType, cContext, sMsg);
}

// A form with every kind of widget the sheet styles, in every state it names.
QMainWindow* buildDemoWindow()
{
    // The window is returned without a parent and belongs to the caller; the other widgets are
    // owned by it, directly or through their layouts and containers.
    auto* pWindow = new QMainWindow;
    QMenu* pMenu = pWindow->menuBar()->addMenu("&File");
    pMenu->addAction("Open");
    QAction* pCheck = pMenu->addAction("Checked");
    pCheck->setCheckable(true);
    pCheck->setChecked(true);
    pMenu->addSeparator();
    pMenu->addAction("Disabled")->setEnabled(false);
    pWindow->addToolBar("Tools")->addAction("Tool");
    pWindow->statusBar()->showMessage("Ready");
    auto* pDock = new QDockWidget("Dock", pWindow);
    pDock->setWidget(new QListWidget);
    pWindow->addDockWidget(Qt::LeftDockWidgetArea, pDock);

    auto* pMdi = new QMdiArea;
    pWindow->setCentralWidget(pMdi);
    auto* pForm = new QWidget;
    auto* pLayout = new QGridLayout(pForm);
    int iRow = 0;
    // Places a widget in column 1 and moves on to the next row; iRow is captured by reference, so
    // it keeps counting between calls.
    const auto add = [&](QWidget* pWidget) { pLayout->addWidget(pWidget, iRow++, 1); };
    auto* pCaption = new QLeftColLabel;
    pCaption->setText("Caption");
    // Column 0 is filled directly and does not advance iRow, so the caption stands beside the
    // headline added next.
    pLayout->addWidget(pCaption, 0, 0);
    add(new QHeadLine);
    add(new QSpacerLabel);
    auto* pGroup = new QGroupBox("Group");
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    auto* pCheckBox = new QCheckBox("Check");
    pCheckBox->setChecked(true);
    pGroupLayout->addWidget(pCheckBox);
    pGroupLayout->addWidget(new QRadioButton("Radio"));
    add(pGroup);
    add(new QLineEdit("text"));
    add(new QTextEdit("rich"));
    add(new QPlainTextEdit("plain"));
    add(new QSpinBox);
    add(new QDoubleSpinBox);
    add(new QTimeEdit);
    add(new QDateTimeEdit);
    auto* pCombo = new QComboBox;
    pCombo->addItems({ "one", "two" });
    add(pCombo);
    auto* pEditable = new QComboBox;
    pEditable->setEditable(true);
    add(pEditable);
    auto* pButton = new QPushButton("Push");
    pButton->setCheckable(true);
    pButton->setChecked(true);
    add(pButton);
    auto* pDisabled = new QPushButton("Disabled");
    pDisabled->setEnabled(false);
    add(pDisabled);
    auto* pExpander = new QToolButton;
    // Selectors that test a property are matched when a widget is polished, so the property is set
    // before the window is shown.
    pExpander->setProperty("expanding", true);
    pExpander->setCheckable(true);
    add(pExpander);
    auto* pTable = new QTableWidget(3, 2);
    pTable->setAlternatingRowColors(true);
    pTable->setSortingEnabled(true);
    add(pTable);
    auto* pTree = new QTreeWidget;
    auto* pItem = new QTreeWidgetItem(pTree, { "parent" });
    new QTreeWidgetItem(pItem, { "child" });
    // The check state gives the item an indicator, and the child under the expanded parent brings
    // in the branch drawing.
    pItem->setCheckState(0, Qt::Checked);
    pItem->setExpanded(true);
    add(pTree);
    auto* pList = new QListWidget;
    pList->addItem("item");
    add(pList);
    auto* pTabs = new QTabWidget;
    pTabs->addTab(new QWidget, "One");
    pTabs->addTab(new QWidget, "Two");
    add(pTabs);
    auto* pSlider = new QSlider(Qt::Horizontal);
    add(pSlider);
    auto* pProgress = new QProgressBar;
    pProgress->setValue(40);
    add(pProgress);
    auto* pSplitter = new QSplitter;
    pSplitter->addWidget(new QFrame);
    pSplitter->addWidget(new QFrame);
    add(pSplitter);
    auto* pScroll = new QScrollArea;
    auto* pTall = new QWidget;
    pTall->setMinimumSize(400, 900);
    pScroll->setWidget(pTall);
    add(pScroll);
    add(new QSizeGrip(pForm));
    // The form has had no parent until now; addSubWindow() wraps it in a sub-window, which takes
    // ownership.
    QMdiSubWindow* pSub = pMdi->addSubWindow(pForm);
    pSub->show();
    pWindow->resize(900, 1400);
    return pWindow;
}

} // namespace

class TestAppStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a colour set chosen by
    // one run does not leak into the next.
    void init()
    {
        Repo::setColorSet(Repo::SetStandard);
        Repo::initColorMap();
        Repo::setBrightness(0);
        Repo::setContrast(0.0);
    }

    // Runs after a failed check as well, where the test function has already returned, so an
    // override never outlives its row.
    void cleanup() { Sheets::clearScreenScalingOverride(); }

    void structure()
    {
        // Walks through the sets by number, which relies on the enumerators from SetStandard to
        // SetBeach following one another.
        for (int iSet = Repo::SetStandard; iSet <= Repo::SetBeach; ++iSet) {
            Repo::setColorSet(Repo::ColorSet(iSet));
            const QString sSheet = Sheets::createAppStylesheet();
            QVERIFY(sSheet.startsWith("QWidget {"));
            // The two counts alone would accept nested braces, so the number of separated rules
            // has to agree. A rule added to the sheet changes all three numbers.
            QCOMPARE(sSheet.count('{'), 184);
            QCOMPARE(sSheet.count('}'), 184);
            QCOMPARE(splitRules(sSheet).size(), 184);
            // A '%' or "$(" in the finished sheet counts as a placeholder that was not filled in.
            // This also means that the sheet cannot use percentages.
            QVERIFY(!sSheet.contains('%'));
            QVERIFY(!sSheet.contains("$("));
            QVERIFY(!sSheet.contains('\n'));
        }
    }

    void sheetFollowsTheColors()
    {
        Repo::setColorSet(Repo::SetDark);
        // Expected colours are read from the repository and not written as numbers, so a changed
        // palette does not break the test but a rule using the wrong colour does.
        const Repo cColors;
        const QList<Rule> cRules = splitRules(Sheets::createAppStylesheet());
        const QString sWindow = cColors.GetColor(Repo::AppBackgroundWindow, true).name();
        const QString sSelection = cColors.GetColor(Repo::AppSelection, true).name();
        const QString sBorderSel = cColors.GetColor(Repo::AppBorderSel, true).name();
        const QColor cAltWin = cColors.GetAltWinBackgroundColor();
        QCOMPARE(bodyOf(cRules, "QWidget"), "background: " + sWindow + ";");
        QCOMPARE(bodyOf(cRules, "QWidget[alternate=\"true\"]"), "background: " + cAltWin.name() + ";");
        QCOMPARE(bodyOf(cRules, "QLabel:disabled"),
                 "color: " + cColors.GetColor(Repo::AppTextDisabled, true).name() + ";");
        // Highlighted menu items: the selection at alpha 30, framed in App.Border.Sel.
        const QString sHighlight = "background: rgba(" + rgb(cColors.GetColor(Repo::AppSelection, true)) + ",30);";
        // The menu bar item gets a whole border, while the menu item changes only the colour of a
        // border set elsewhere.
        QCOMPARE(bodyOf(cRules, "QMenuBar::item:selected"), "border: 1px solid " + sBorderSel + "; " + sHighlight);
        QCOMPARE(bodyOf(cRules, "QMenu::item:selected"), "border-color: " + sBorderSel + "; " + sHighlight);
        // Checked tool buttons and disabled push buttons: the translucent backgrounds at alpha 80.
        QVERIFY(bodyOf(cRules, "QToolButton:checked, QToolButton:pressed")
                    .endsWith("background: rgba(" + rgb(cColors.GetColor(Repo::AppSelection, true)) + ",80);"));
        QVERIFY(bodyOf(cRules, "QPushButton:disabled, QtRichTextPushButton:disabled, CImgButton:disabled")
                    .endsWith("background: rgba(" + rgb(cAltWin) + ",80);"));
        // The full body is compared, so the order of the properties matters too.
        QCOMPARE(bodyOf(cRules, "QLineEdit, QTextEdit"),
                 "padding: 2px; border: 1px solid " + cColors.GetColor(Repo::AppBorders, true).name()
                     + "; color: " + cColors.GetColor(Repo::AppText, true).name() + "; background: "
                     + cColors.GetColor(Repo::AppBackgroundText, true).name()
                     + "; selection-background-color: " + cColors.GetColor(Repo::AppTextDisabled, true).name() + ";");
        QCOMPARE(bodyOf(cRules, "QProgressBar:chunk"), "width: 3px; background-color: " + sSelection + ";");
        // Disabled indicators have the alternate background, checked or not.
        QCOMPARE(bodyOf(cRules, "QTreeWidget::indicator:checked:disabled, QListWidget::indicator:checked:disabled, "
                                "QCheckBox::indicator:checked:disabled"),
                 "background: " + cAltWin.name() + ";");
        QCOMPARE(bodyOf(cRules, "QTreeWidget::indicator:unchecked:disabled, QListWidget::indicator:unchecked:disabled, "
                                "QCheckBox::indicator:unchecked:disabled"),
                 "background: " + cAltWin.name() + ";");
        // Two rules for MDI sub-windows: the border, then the background.
        QCOMPARE(bodiesOf(cRules, "QMdiSubWindow"),
                 QStringList({ "border: 3px solid " + cColors.GetColor(Repo::AppBorders, true).name() + ";",
                               "background-color: " + sWindow + ";" }));
        // The rule must exist with nothing in it; if it were missing, bodyOf() would give "<0
        // rules>".
        QCOMPARE(bodyOf(cRules, "QMdiSubWindow:active"), QString());
    }

    void iconLetterAndAlternateBackground_data()
    {
        QTest::addColumn<int>("iValue");
        QTest::addColumn<QString>("sLetter");
        // The two rows are neighbours: 129 is the highest value with light images, 130 the lowest
        // with dark ones.
        QTest::newRow("value 129: light images") << 129 << "w";
        QTest::newRow("value 130: dark images") << 130 << "b";
    }

    void iconLetterAndAlternateBackground()
    {
        QFETCH(int, iValue);
        QFETCH(QString, sLetter);
        // In HSV the value is the largest of the three channels, so the rows differ by one step in
        // brightness at the same hue and saturation.
        const QColor cWindow = QColor::fromHsv(30, 40, iValue).toRgb();
        useWindowColor(cWindow);
        const QString sSheet = Sheets::createAppStylesheet();
        const QList<Rule> cRules = splitRules(sSheet);
        // The alternate background moves away from the window colour towards the middle: a dark
        // window has its value multiplied by 1.1, a bright one divided by 1.1.
        const QColor cAltWin = sLetter == "w" ? cWindow.lighter(110) : cWindow.darker(110);
        QCOMPARE(bodyOf(cRules, "QMdiArea"), "background: " + cAltWin.name() + ";");
        QCOMPARE(bodyOf(cRules, "QSizeGrip"),
                 "background-image: url(:/icons16/sizegrip-" + sLetter + ".png); width: 16px; height: 16px;");
        // The dot ties the letter to the end of the file name, just before the extension. Images
        // without a variant contain neither text and pass.
        const QString sOther = sLetter == "w" ? "-b." : "-w.";
        for (const QString& sUrl : imageUrls(sSheet))
            QVERIFY2(!sUrl.contains(sOther), qPrintable(sUrl));
        QVERIFY(sSheet.contains("arrow-down-" + sLetter + ".svg"));
    }

    void scaledSizes_data()
    {
        QTest::addColumn<double>("dFactor");
        QTest::addColumn<int>("iThree");
        QTest::addColumn<int>("iThirtyTwo");
        QTest::newRow("1.0") << 1.0 << 3 << 32;
        // 3 times 1.5 is 4.5, which is rounded up to 5; 32 times 1.5 is exactly 48.
        QTest::newRow("1.5") << 1.5 << 5 << 48;
        QTest::newRow("2.0") << 2.0 << 6 << 64;
    }

    void scaledSizes()
    {
        QFETCH(double, dFactor);
        QFETCH(int, iThree);
        QFETCH(int, iThirtyTwo);
        // Has to be set before the sheet is created, because the factor is worked into the sizes
        // in the text. cleanup() removes it.
        Sheets::setScreenScalingOverride(dFactor);
        const QList<Rule> cRules = splitRules(Sheets::createAppStylesheet());
        QCOMPARE(bodyOf(cRules, "QGroupBox::title"),
                 QString("padding: 0 %1px 0 %1px; subcontrol-origin: margin; subcontrol-position: top center;")
                     .arg(iThree));
        QVERIFY(bodyOf(cRules, "QMainWindow::separator").endsWith(QString("width: %1px; height: %1px;").arg(iThree)));
        QCOMPARE(bodyOf(cRules, "QTabBar::scroller"), QString("width: %1px;").arg(iThirtyTwo));
        // Hairlines and the unscaled paddings stay as written.
        QVERIFY(bodyOf(cRules, "cDlgScenario QPushButton").startsWith("padding: 3px 1em 3px 1em; border: 1px solid"));
        // The same kind of padding, but scaled: at 1.5 it reads 5px where the rule checked before
        // keeps its 3px. The part in em is the same in both.
        QVERIFY(bodyOf(cRules, "QMessageBox QPushButton")
                    .startsWith(QString("padding: %1px 1em %1px 1em;").arg(iThree)));
    }

    void everyImageResolves_data()
    {
        QTest::addColumn<QString>("sUrl");
        QTest::addColumn<QSize>("cSize");
        QTest::addColumn<QColor>("cInk");
        // A white window gives the sheet with dark images and a black one that with light images.
        // The colour left behind does no harm, as init() runs again before the first row.
        useWindowColor(Qt::white);
        const QStringList sDark = imageUrls(Sheets::createAppStylesheet());
        useWindowColor(Qt::black);
        const QStringList sLight = imageUrls(Sheets::createAppStylesheet());
        QCOMPARE(sDark.size(), 10);
        QCOMPARE(sLight.size(), 10);
        // The keys are parts of the file names. The hyphen in "splitter-" keeps it from matching
        // "splitterv", which has the same two lengths the other way round.
        const QMap<QString, QSize> cSizes = {
            { "arrow", QSize(24, 24) },   { "checkmark", QSize(32, 32) }, { "circle", QSize(32, 32) },
            { "splitter-", QSize(22, 5) }, { "splitterv", QSize(5, 22) },  { "undock", QSize(22, 22) },
            { "sizegrip", QSize(16, 16) },
        };
        QStringList sAll = sDark + sLight;
        // An image used by both variants would otherwise get two rows.
        sAll.removeDuplicates();
        for (const QString& sUrl : sAll) {
            // Stays invalid if no key matches, so an image of an unlisted kind fails the size
            // check instead of passing unseen.
            QSize cSize;
            for (auto it = cSizes.cbegin(); it != cSizes.cend(); ++it)
                if (sUrl.contains(it.key()))
                    cSize = it.value();
            // The dock's float button is one image for both variants.
            const QColor cInk = sUrl.contains("undock") ? QColor()
                              : sUrl.contains("-b.")    ? QColor(0x101010)
                                                        : QColor(0xf0f0f0);
            // The path serves as the name of the row, so a failure names the image.
            QTest::addRow("%s", qPrintable(sUrl)) << sUrl << cSize << cInk;
        }
    }

    void everyImageResolves()
    {
        QFETCH(QString, sUrl);
        QFETCH(QSize, cSize);
        QFETCH(QColor, cInk);
        // The text taken from the sheet is a plain resource path, so it can be used as a file name
        // as it is.
        QVERIFY(QFile::exists(sUrl));
        QImage cImage;
        if (sUrl.endsWith(".svg")) {
            QSvgRenderer cRenderer(sUrl);
            QVERIFY(cRenderer.isValid());
            QCOMPARE(cRenderer.defaultSize(), cSize);
            // Drawn at four times its size, 24 by 24 becoming 96 by 96, so that thin strokes also
            // have fully covered pixels and not just smoothed edges.
            cImage = QImage(cSize * 4, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels; without the fill they could be counted as
            // drawn.
            cImage.fill(Qt::transparent);
            // The painter ends with this block, before the pixels are read below.
            QPainter cPainter(&cImage);
            cRenderer.render(&cPainter);
        } else {
            QVERIFY(cImage.load(sUrl));
            QCOMPARE(cImage.size(), cSize);
        }
        // Something is drawn, and a variant's opaque pixels are in its own colour.
        int iOpaque = 0;
        for (int y = 0; y < cImage.height(); ++y)
            for (int x = 0; x < cImage.width(); ++x) {
                const QColor cPixel = cImage.pixelColor(x, y);
                // Smoothed edges are partly transparent and their colour can be off by rounding,
                // so only fully opaque pixels are judged.
                if (cPixel.alpha() < 255)
                    continue;
                ++iOpaque;
                // The ink is invalid for the image without variants, which then only has to draw
                // something.
                if (cInk.isValid())
                    QCOMPARE(cPixel.rgb(), cInk.rgb());
            }
        // Catches a picture that loads but is empty, for which the colour check in the loop would
        // never run.
        QVERIFY(iOpaque > 0);
    }

    void qtAcceptsTheSheet()
    {
        // The list is static, so complaints from an earlier run are dropped first.
        s_sComplaints.clear();
        s_pPreviousHandler = qInstallMessageHandler(collectComplaints);
        // One bright and one dark window, with values 255 and 32 on either side of the change at
        // 130, so Qt gets to see the sheet with both kinds of images.
        for (const QColor& cWindow : { QColor(Qt::white), QColor(0x202020) }) {
            useWindowColor(cWindow);
            const QString sSheet = Sheets::createAppStylesheet();
            // Set before the demo window is built, so its widgets are styled from the start.
            qApp->setStyleSheet(sSheet);
            QScopedPointer<QMainWindow> pWindow(buildDemoWindow());
            pWindow->show();
            // Widgets that are not visible, such as those on the second tab, would not be polished
            // by show(). Polishing matches the rules to the widget and so brings out complaints.
            for (QWidget* pWidget : pWindow->findChildren<QWidget*>())
                pWidget->ensurePolished();
            // Draws the whole window at once, while the collecting handler is still installed.
            pWindow->grab();
            QApplication::processEvents();
            // The sheet took effect: labels are drawn in App.Text.
            const QLabel* pLabel = pWindow->findChild<QLeftColLabel*>();
            // Reads the palette and not pixels: the style sheet puts its text colour there when it
            // is applied.
            QCOMPARE(pLabel->palette().color(QPalette::WindowText), Repo().GetColor(Repo::AppText, true));
        }
        // Handler and sheet are put back before the verdict, because a failing check returns from
        // the function at once.
        qInstallMessageHandler(s_pPreviousHandler);
        qApp->setStyleSheet(QString());
        QVERIFY2(s_sComplaints.isEmpty(), qPrintable(s_sComplaints.join('\n')));
    }
};

QTEST_MAIN(TestAppStyleSheet)
#include "tst_appstylesheet.moc"
