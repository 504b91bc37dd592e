// The run-time panels that the panel editor builds from a layout: classes,
// references, geometry and settings of the six panel types, their captions,
// the size of the panel area and the removal of old panels.
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetIQTrace.h"
#include "CWidgetTimeslot.h"
#include "CWidgetTrace.h"
#include "EditWidget.h"
#include "PanelLayout.h"
#include "Tracer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The plotted samples of a graph panel, which the plot keeps to itself.
struct GraphData : CWidgetIQTrace
{
    // The returned reference points into the plot itself, so it is valid only as long as the plot
    // lives.
    static const QVector<complex>& of(const CWidgetIQTrace& cPlot)
    {
        // A derived class may name the inherited protected member, but only through its own type.
        // The resulting member pointer still belongs to CWidgetIQTrace, so it can be applied to a
        // plain plot without a cast, and no GraphData object is ever created.
        constexpr QVector<complex> CWidgetIQTrace::*s_pData = &GraphData::m_cData;
        return cPlot.*s_pData;
    }
};

// Looks at direct children only, so that widgets nested inside a panel are not counted as panels.
// Classes derived from T match as well. The list follows the order of the children, which the
// caption checks by index depend on.
template <typename T>
QList<T*> panels(QWidget& cContainer)
{
    return cContainer.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// Separates captions from panels by the "_P_REF_" property: a label that carries it counts as a
// panel and is left out. The property must never have been set on a caption, since even an empty
// string would make it valid.
QList<QLabel*> captions(QWidget& cContainer)
{
    QList<QLabel*> lstCaptions;
    for (QLabel* pLabel : panels<QLabel>(cContainer)) {
        if (!pLabel->property("_P_REF_").isValid())
            lstCaptions.append(pLabel);
    }
    return lstCaptions;
}

// The order matters: sixPanelTypes() picks its entries by index, and debugLines() expects its
// messages in the same sequence. The farthest edges are 460 + 200 - 1 = 659 on the right and 340 +
// 160 - 1 = 499 at the bottom, which lead to the expected area of 664 x 504.
const QList<LayoutEntry> s_lstSix = {
    {QStringLiteral("Numeric"), QRect(20, 20, 160, 80), QStringLiteral("num"), QStringLiteral("Power")},
    {QStringLiteral("Bar"), QRect(200, 20, 240, 120), QStringLiteral("bars"), QStringLiteral("Slots")},
    {QStringLiteral("Trace"), QRect(20, 160, 420, 160), QStringLiteral("trace"), QStringLiteral("Envelope")},
    {QStringLiteral("Graph"), QRect(20, 340, 420, 160), QStringLiteral("graph"), QStringLiteral("Series")},
    {QStringLiteral("Table"), QRect(460, 20, 200, 120), QStringLiteral("table"), QStringLiteral("Values")},
    {QStringLiteral("Text"), QRect(460, 160, 200, 340), QStringLiteral("text"), QStringLiteral("Notes")},
};

} // namespace

// Each test loads a layout into an EditWidget, lets setupWidget() fill a plain QWidget and then
// inspects the children of that widget. The area is a fresh local in every test, so no panels
// carry over.
class TestScriptPanels : public QObject
{
    Q_OBJECT

private slots:
    void sixPanelTypes();
    void debugLines();
    void numericPanelWithItsReference();
    void unknownTypeOnlySizesTheArea();
    void areaFollowsTheFarEdges();
    void emptyLayoutClearsTheArea();
    void screenshot();
};

void TestScriptPanels::sixPanelTypes()
{
    EditWidget cEditor;
    loadLayout(cEditor, s_lstSix);
    QWidget cArea;
    // The QPointer becomes null when the button is destroyed. No event loop runs before the check,
    // so the old child has to be deleted within setupWidget() and not by a deferred deletion.
    QPointer<QWidget> pOld = new QPushButton(QStringLiteral("old"), &cArea);
    cEditor.setupWidget(&cArea);
    QVERIFY(pOld.isNull());
    QCOMPARE(cArea.size(), QSize(664, 504));

    // A failing check returns from the lambda only, so the test function goes on although the test
    // already counts as failed. isHidden() tells whether the panel itself was shown; isVisible()
    // would be false here because the area is never shown.
    auto check = [&cArea](QWidget* pPanel, const LayoutEntry& cEntry) {
        QVERIFY2(pPanel, qPrintable(cEntry.sType));
        QCOMPARE(pPanel->parentWidget(), &cArea);
        QCOMPARE(pPanel->geometry(), cEntry.cRect);
        QCOMPARE(pPanel->property("_P_REF_").toString(), cEntry.sReference);
        QVERIFY(!pPanel->isHidden());
    };
    const auto lstNumeric = panels<CWidgetBasicNumeric>(cArea);
    QCOMPARE(lstNumeric.size(), 1);
    check(lstNumeric.first(), s_lstSix.at(0));
    QCOMPARE(lstNumeric.first()->styleSheet(), CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame"), true));

    const auto lstBars = panels<CWidgetTimeslot>(cArea);
    QCOMPARE(lstBars.size(), 1);
    check(lstBars.first(), s_lstSix.at(1));

    const auto lstTraces = panels<CWidgetTrace>(cArea);
    QCOMPARE(lstTraces.size(), 1);
    CWidgetTrace* pTrace = lstTraces.first();
    check(pTrace, s_lstSix.at(2));
    // Logarithmic from -50 to 50 dB; switching shows the linear range of 0 to 10 W.
    QSignalSpy cScaling(pTrace, &CWidgetTrace::scaling_mode_changed);
    pTrace->SetLinearMode(true);
    pTrace->SetLinearMode(false);
    QCOMPARE(cScaling.count(), 2);
    // The numbers after the mode fit an upper end and a span: 10 and 10 give 0 to 10, while 50 and
    // 100 give -50 to 50.
    QCOMPARE(cScaling.at(0), QVariantList({true, 10.0, 10.0}));
    QCOMPARE(cScaling.at(1), QVariantList({false, 50.0, 100.0}));

    const auto lstGraphs = panels<CWidgetIQTrace>(cArea);
    QCOMPARE(lstGraphs.size(), 1);
    check(lstGraphs.first(), s_lstSix.at(3));
    const QVector<complex>& cSamples = GraphData::of(*lstGraphs.first());
    // The size is checked first because the loop below would also pass on an empty vector.
    QCOMPARE(cSamples.size(), 100);
    for (const complex& cSample : cSamples)
        QVERIFY(cSample == complex(0.0, 0.0));

    const auto lstTables = panels<QTableWidget>(cArea);
    QCOMPARE(lstTables.size(), 1);
    check(lstTables.first(), s_lstSix.at(4));
    QCOMPARE(lstTables.first()->columnCount(), 2);
    QCOMPARE(lstTables.first()->rowCount(), 1);
    QVERIFY(lstTables.first()->horizontalHeader()->isHidden());
    QVERIFY(lstTables.first()->verticalHeader()->isHidden());

    const auto lstTexts = panels<QTextEdit>(cArea);
    QCOMPARE(lstTexts.size(), 1);
    check(lstTexts.first(), s_lstSix.at(5));
    QVERIFY(lstTexts.first()->isReadOnly());

    const QList<QLabel*> lstCaptions = captions(cArea);
    QCOMPARE(lstCaptions.size(), 6);
    // Captions sit directly above their panels with the same left edge and width and a height of
    // 20. The numeric panel at (20, 20) with width 160 thus has its caption at (20, 0).
    for (int i = 0; i < 6; ++i) {
        const QRect& cRect = s_lstSix.at(i).cRect;
        QCOMPARE(lstCaptions.at(i)->text(), s_lstSix.at(i).sComment);
        QCOMPARE(lstCaptions.at(i)->geometry(), QRect(cRect.left(), cRect.top() - 20, cRect.width(), 20));
    }
    // Six panels and six captions: children() counts every direct QObject child, so a leftover or
    // helper object would show up here.
    QCOMPARE(cArea.children().size(), 12);
}

void TestScriptPanels::debugLines()
{
    Tracer cLog;
    cLog.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelDebug);
    cLog.GetTraceData();
    EditWidget cEditor;
    loadLayout(cEditor, s_lstSix);
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    QStringList lstLines;
    for (const Tracer::TraceEntry& cEntry : cLog.GetTraceData()) {
        // Cuts off whatever the log puts in front of the marker, so that only the script message
        // is compared.
        if (cEntry.sText.contains(QStringLiteral("Script: ")))
            lstLines << cEntry.sText.mid(cEntry.sText.indexOf(QStringLiteral("Script: ")));
    }
    QCOMPARE(lstLines, QStringList({QStringLiteral("Script: Creating new numeric entry."),
                                    QStringLiteral("Script: Creating new bar graph panel."),
                                    QStringLiteral("Script: Creating new trace panel."),
                                    QStringLiteral("Script: Creating new plot panel."),
                                    QStringLiteral("Script: Creating new table."),
                                    QStringLiteral("Script: Creating new text panel.")}));
}

void TestScriptPanels::numericPanelWithItsReference()
{
    EditWidget cEditor;
    loadLayout(cEditor, {{QStringLiteral("Numeric"), QRect(40, 60, 80, 60), QStringLiteral("power"),
                          QStringLiteral("Output power")}});
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    const auto lstNumeric = panels<CWidgetBasicNumeric>(cArea);
    QCOMPARE(lstNumeric.size(), 1);
    QCOMPARE(lstNumeric.first()->property("_P_REF_").toString(), QStringLiteral("power"));
    const QList<QLabel*> lstCaptions = captions(cArea);
    QCOMPARE(lstCaptions.size(), 1);
    QCOMPARE(lstCaptions.first()->text(), QStringLiteral("Output power"));
    QCOMPARE(lstCaptions.first()->geometry(), QRect(40, 40, 80, 20));
}

// Neither entry creates a panel or a caption: "Gauge" is no known type, and "numeric" differs from
// "Numeric" by its case. The first entry still sets the size, with its edges at 399 and 299 giving
// 404 x 304.
void TestScriptPanels::unknownTypeOnlySizesTheArea()
{
    EditWidget cEditor;
    loadLayout(cEditor, {{QStringLiteral("Gauge"), QRect(100, 200, 300, 100)},
                         {QStringLiteral("numeric"), QRect(0, 20, 80, 60)}});
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    QVERIFY(cArea.children().isEmpty());
    QCOMPARE(cArea.size(), QSize(404, 304));
}

// QRect::right() is left + width - 1, hence 21 + 80 - 1 = 100. The expected width is 100 + 5 and
// not 103 + 5, which fits a size that grows only when an edge lies beyond the size reached so far:
// 103 is still within 105. The height goes from 84 to 205 because 200 exceeds 84.
void TestScriptPanels::areaFollowsTheFarEdges()
{
    EditWidget cEditor;
    // Right edges 100 and 103, bottom edges 79 and 200.
    loadLayout(cEditor, {{QStringLiteral("Table"), QRect(21, 20, 80, 60)},
                         {QStringLiteral("Text"), QRect(24, 141, 80, 60)}});
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    QCOMPARE(cArea.size(), QSize(105, 205));
}

void TestScriptPanels::emptyLayoutClearsTheArea()
{
    EditWidget cEditor;
    loadLayout(cEditor, s_lstSix);
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    QCOMPARE(cArea.children().size(), 12);
    cEditor.clear();
    // The second call on the same area has to remove the twelve children of the first and shrink
    // the area to nothing.
    cEditor.setupWidget(&cArea);
    QVERIFY(cArea.children().isEmpty());
    QCOMPARE(cArea.size(), QSize(0, 0));
    // A null area has to be accepted; the test only needs the call to return.
    cEditor.setupWidget(nullptr);
}

void TestScriptPanels::screenshot()
{
    EditWidget cEditor;
    loadLayout(cEditor, s_lstSix);
    QWidget cArea;
    cEditor.setupWidget(&cArea);
    cArea.show();
    // The window must be on the screen before its picture is taken, otherwise the panels may not
    // be painted yet.
    QVERIFY(QTest::qWaitForWindowExposed(&cArea));
    CWidgetBasicNumeric* pNumeric = panels<CWidgetBasicNumeric>(cArea).first();
    pNumeric->SetValue(0.00123, QStringLiteral("W"));
    pNumeric->setValid(true);
    auto* pTable = panels<QTableWidget>(cArea).first();
    // The table takes ownership of its items, so they are not deleted here.
    pTable->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1.5")));
    pTable->setItem(0, 1, new QTableWidgetItem(QStringLiteral("word")));
    panels<QTextEdit>(cArea).first()->setPlainText(QStringLiteral("Script output panel"));
    // An empty string means success; otherwise the text tells the problem and becomes the failure
    // message.
    const QString sProblem = saveScreenshot(cArea, QStringLiteral("script_panels"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Widgets need a full QApplication, so the guiless main of the script tests would not do here.
QTEST_MAIN(TestScriptPanels)
#include "tst_scriptpanels.moc"
