#include "TraceProbe.h"

#include <QPainter>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

using Change = std::function<void(CTraceAccess &)>;

void feed(CWidgetTrace &cChart)
{
    std::vector<double> v(2000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i > 500 && i < 1200 ? 1e-3 : 1e-6;
    cChart.SetTraceData(int(v.size()), v.data(), v.data(), v.data());
}

// A chart as the trace window sets it up, with a trace to paint over.
void setUp(CTraceAccess &cChart)
{
    cChart.resize(800, 600);
    cChart.SetTDiv(1e-4);
    cChart.SetTStart(-5e-4);
    cChart.SetYMax(20.0);
    cChart.SetYMin(-60.0);
    feed(cChart);
}

// Paints through PaintToObj into an image of cSize, which takes the kept
// backdrop when the paint rectangle is the whole image.
QImage paint(CTraceAccess &cChart, const QSize &cSize, QImage::Format eFormat = QImage::Format_ARGB32)
{
    QImage cImage(cSize, eFormat);
    cImage.fill(Qt::magenta);
    QPainter cPainter(&cImage);
    QRect cRect(QPoint(0, 0), cChart.size());
    cChart.PaintToObj(cPainter, cRect);
    return cImage;
}

// The picture drawn straight to the painter: the paint rectangle leaves a
// column of the image out, so no kept picture applies.
QImage paintDirect(CTraceAccess &cChart, QImage::Format eFormat = QImage::Format_ARGB32)
{
    return paint(cChart, cChart.size() + QSize(1, 0), eFormat).copy(QRect(QPoint(0, 0), cChart.size()));
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestTraceBackdrop : public QObject
{
    Q_OBJECT

private slots:
    void followsEachChange_data();
    void followsEachChange();
    void keptWhileNothingChanges();
    void scaledPainterDrawsStraight();
    void widgetPaintKeepsTheBackdrop();
};

void TestTraceBackdrop::followsEachChange_data()
{
    QTest::addColumn<Change>("fnChange");
    const bool bTwo[3] = {true, true, false};
    const QString sNames[3] = {"Avg", "Pk", "Rnd"};
    QTest::newRow("resize") << Change([](CTraceAccess &c) { c.resize(700, 500); });
    QTest::newRow("hard-copy colours") << Change([](CTraceAccess &c) { c.SetHardcopyColors(true); });
    QTest::newRow("top of the scale") << Change([](CTraceAccess &c) { c.SetYMax(10.0); });
    QTest::newRow("bottom of the scale") << Change([](CTraceAccess &c) { c.SetYMin(-40.0); });
    QTest::newRow("time base") << Change([](CTraceAccess &c) { c.SetTDiv(2e-4); });
    QTest::newRow("time start") << Change([](CTraceAccess &c) { c.SetTStart(-2e-4); });
    QTest::newRow("linear unit") << Change([](CTraceAccess &c) { c.SetLinearMode(true); });
    QTest::newRow("labels off") << Change([](CTraceAccess &c) { c.SetLabelsEn(false); });
    QTest::newRow("simulation") << Change([](CTraceAccess &c) { c.setSimulation(true); });
    QTest::newRow("traces shown") << Change([bTwo](CTraceAccess &c) { c.SetTraceEnable(bTwo); });
    QTest::newRow("trace names") << Change([sNames](CTraceAccess &c) { c.SetTraceName(sNames); });
    QTest::newRow("pulse table margin") << Change([](CTraceAccess &c) { c.SetViewPulseMeas(true); });
    QTest::newRow("readings on the right") << Change([](CTraceAccess &c) { c.bReadingsRight = true; });
}

// Each kind of change shows in the next paint as it does without a kept
// picture, and redraws the kept picture once.
void TestTraceBackdrop::followsEachChange()
{
    QFETCH(Change, fnChange);
    CTraceAccess cChart;
    setUp(cChart);
    const QImage cBefore = paint(cChart, cChart.size());
    const int iRedraws = cChart.m_cBackdrop.redraws();
    fnChange(cChart);
    const QImage cAfter = paint(cChart, cChart.size());
    QCOMPARE(cChart.m_cBackdrop.redraws(), iRedraws + 1);
    QVERIFY(cAfter != cBefore);
    QCOMPARE(cAfter, paintDirect(cChart));
}

// Without a change the picture is copied, not drawn again, and it is the
// picture drawn straight; a new target format draws it again in that format.
void TestTraceBackdrop::keptWhileNothingChanges()
{
    CTraceAccess cChart;
    setUp(cChart);
    const QImage cFirst = paint(cChart, cChart.size());
    QCOMPARE(cChart.m_cBackdrop.redraws(), 1);
    feed(cChart);
    QCOMPARE(paint(cChart, cChart.size()), paintDirect(cChart));
    QCOMPARE(cChart.m_cBackdrop.redraws(), 1);
    for (QImage::Format eFormat : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QCOMPARE(paint(cChart, cChart.size(), eFormat), paintDirect(cChart, eFormat));
    }
    QCOMPARE(cChart.m_cBackdrop.redraws(), 3);
}

// A printout's painter scales: the backdrop is drawn straight, not copied.
void TestTraceBackdrop::scaledPainterDrawsStraight()
{
    CTraceAccess cChart;
    setUp(cChart);
    QImage cImage(1600, 1200, QImage::Format_ARGB32);
    cImage.fill(Qt::magenta);
    QPainter cPainter(&cImage);
    cPainter.scale(2.0, 2.0);
    QRect cRect(0, 0, 800, 600);
    cChart.PaintToObj(cPainter, cRect);
    QCOMPARE(cChart.m_cBackdrop.redraws(), 0);
}

// On screen the chart paints into the window's backing store, where the
// picture is kept as in an image.
void TestTraceBackdrop::widgetPaintKeepsTheBackdrop()
{
    CTraceAccess cChart;
    setUp(cChart);
    cChart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cChart));
    cChart.repaint();
    cChart.repaint();
    QCOMPARE(cChart.m_cBackdrop.redraws(), 1);
}

QTEST_MAIN(TestTraceBackdrop)
#include "tst_tracebackdrop.moc"
