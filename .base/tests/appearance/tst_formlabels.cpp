/*
 * Tests three form labels, QLeftColLabel, QSpacerLabel and QHeadLine, which turn a size property
 * into a style sheet of their own. The sheet helpers rebuild the expected text, and whole strings
 * are compared, so a change in a widget's sheet, even in spacing or order, needs the same change
 * here. Other tests show the widgets and read the sizes that result, or grab them to look for the
 * frame drawn in designer mode. The scaling override is cleared after each test, as it affects the
 * head line's starting size.
 */
#include "CStyleSheetRepository.h"
#include "QHeadLine.h"
#include "QLeftColLabel.h"
#include "QSpacerLabel.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// %2 stands twice on purpose: arg() replaces each occurrence of the lowest marker left, so one
// height fills both min-height and max-height and fixes the label's height.
const char* const s_pszSpacerSheet =
    "QSpacerLabel { min-width: %1em; min-height: %2; max-height: %2; padding-right: 3px; padding-left: 3px; "
    "padding-top: 0px; padding-bottom: 0px; }";

QString leftColSheet(int iEm)
{
    return QString("QLeftColLabel { min-width: %1em; min-height: 1em; padding: 3px; }").arg(iEm);
}

QString spacerSheet(int iEm, int iHeight)
{
    return QString(s_pszSpacerSheet).arg(iEm).arg(iHeight);
}

QString headLineSheet(int iPixels)
{
    return QString("QHeadLine { font-size: %1px; min-height: 1em; }").arg(iPixels);
}

// Renders the widget alone and tells whether its top-left pixel has the overlay's frame colour.
bool framedIn(QWidget* pWidget, const QColor& cPen)
{
    // The match is exact, so the frame has to cover the corner pixel fully, without blending.
    return pWidget->grab().toImage().pixelColor(0, 0) == cPen;
}

} // namespace

class TestFormLabels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CStyleSheetRepository::clearScreenScalingOverride(); }

    void newLabels()
    {
        QWidget cParent;
        QLeftColLabel cLeft(&cParent);
        QCOMPARE(cLeft.parentWidget(), &cParent);
        QCOMPARE(cLeft.styleSheet(), leftColSheet(7));
        QCOMPARE(cLeft.alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(cLeft.minWidthEm(), 7);

        QSpacerLabel cSpacer(&cParent);
        QCOMPARE(cSpacer.styleSheet(), spacerSheet(7, 0));
        QCOMPARE(cSpacer.alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(cSpacer.minWidthEm(), 7);

        QHeadLine cHead(&cParent);
        QCOMPARE(cHead.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        // The size is read back from the widget because it depends on the screen's scaling; the
        // next test pins the numbers.
        QCOMPARE(cHead.styleSheet(), headLineSheet(cHead.fontSize()));
        QVERIFY(!cHead.isWindow());
    }

    void headLineScalesOnlyAtConstruction_data()
    {
        QTest::addColumn<double>("dFactor");
        QTest::addColumn<int>("iPixels");
        // 16 pixels times the factor, so 1.25 gives 20.
        QTest::newRow("96 dpi") << 1.0 << 16;
        QTest::newRow("120 dpi") << 1.25 << 20;
        QTest::newRow("144 dpi") << 1.5 << 24;
        QTest::newRow("192 dpi") << 2.0 << 32;
    }

    void headLineScalesOnlyAtConstruction()
    {
        QFETCH(double, dFactor);
        QFETCH(int, iPixels);
        // Has to come before the constructor, which is where the scaling is applied.
        CStyleSheetRepository::setScreenScalingOverride(dFactor);
        QHeadLine cHead(nullptr);
        QCOMPARE(cHead.fontSize(), iPixels);
        QCOMPARE(cHead.styleSheet(), headLineSheet(iPixels));
        // An explicit size is taken as it is: at factor 2.0 this stays 20 and doesn't become 40.
        cHead.setFontSize(20);
        QCOMPARE(cHead.styleSheet(), headLineSheet(20));
        QCOMPARE(cHead.property("fontSize").toInt(), 20);
    }

    void sizeRange_data()
    {
        QTest::addColumn<int>("iValue");
        QTest::addColumn<bool>("bApplied");
        // The accepted range is 2 to 64, both included. Values outside are ignored, not clamped:
        // 65 leaves the old size instead of giving 64.
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("64") << 64 << true;
        QTest::newRow("65") << 65 << false;
        QTest::newRow("80") << 80 << false;
        QTest::newRow("-5") << -5 << false;
    }

    void sizeRange()
    {
        QFETCH(int, iValue);
        QFETCH(bool, bApplied);
        // Through the setters...
        QLeftColLabel cLeft(nullptr);
        cLeft.setMinWidthEm(iValue);
        QSpacerLabel cSpacer(nullptr);
        cSpacer.setMinWidthEm(iValue);
        QHeadLine cHead(nullptr);
        // Depends on the scaling in force, so it is noted before the setter runs and expected
        // again if the value is refused.
        const int iHeadStart = cHead.fontSize();
        cHead.setFontSize(iValue);
        const int iEm = bApplied ? iValue : 7;
        QCOMPARE(cLeft.styleSheet(), leftColSheet(iEm));
        QCOMPARE(cSpacer.styleSheet(), spacerSheet(iEm, 0));
        QCOMPARE(cHead.styleSheet(), headLineSheet(bApplied ? iValue : iHeadStart));
        // ...and through the meta-object system alike.
        QLeftColLabel cLeftProperty(nullptr);
        // setProperty succeeds even for a refused value, since it only tells that the property
        // exists and the value converts. The refusal shows in the value read back.
        QVERIFY(cLeftProperty.setProperty("minWidthEm", iValue));
        QCOMPARE(cLeftProperty.property("minWidthEm").toInt(), iEm);
        QCOMPARE(cLeftProperty.styleSheet(), leftColSheet(iEm));
        QSpacerLabel cSpacerProperty(nullptr);
        QVERIFY(cSpacerProperty.setProperty("minWidthEm", iValue));
        QCOMPARE(cSpacerProperty.styleSheet(), spacerSheet(iEm, 0));
    }

    void spacerHeightFollowsDesignerMode()
    {
        QWidget cForm;
        auto* pLayout = new QVBoxLayout(&cForm);
        auto* pSpacer = new QSpacerLabel(&cForm);
        pSpacer->setMinWidthEm(9);
        pLayout->addWidget(pSpacer);
        cForm.show();
        // Style sheet sizes reach the widget's minimum and maximum only when it is polished;
        // before that the getters below would give the plain defaults.
        pSpacer->ensurePolished();
        QCOMPARE(pSpacer->maximumHeight(), 0);
        QCOMPARE(pSpacer->minimumHeight(), 0);
        const int iWidth = pSpacer->minimumWidth();
        QVERIFY(iWidth > 0);

        // Designer mode gives the otherwise flat spacer a height of 19 pixels. The width of 9 em
        // must survive, as the whole sheet is written anew.
        pSpacer->setQtDesignerMode(true);
        QCOMPARE(pSpacer->styleSheet(), spacerSheet(9, 19));
        QCOMPARE(pSpacer->maximumHeight(), 19);
        QCOMPARE(pSpacer->minimumHeight(), 19);
        QCOMPARE(pSpacer->minimumWidth(), iWidth);

        // Switching back must restore the zero height, so the mode can be toggled freely.
        pSpacer->setQtDesignerMode(false);
        QCOMPARE(pSpacer->styleSheet(), spacerSheet(9, 0));
        QCOMPARE(pSpacer->maximumHeight(), 0);
    }

    void leftColumnWidthIsInEm()
    {
        QWidget cForm;
        auto* pLayout = new QVBoxLayout(&cForm);
        auto* pNarrow = new QLeftColLabel(&cForm);
        auto* pWide = new QLeftColLabel(&cForm);
        pWide->setMinWidthEm(14);
        pLayout->addWidget(pNarrow);
        pLayout->addWidget(pWide);
        cForm.show();
        pNarrow->ensurePolished();
        pWide->ensurePolished();
        // Measured in the label's own font. The checks below are lower bounds, which leaves room
        // for the sheet's padding.
        const int iEm = QFontMetrics(pNarrow->font()).horizontalAdvance('M');
        QVERIFY(pNarrow->minimumWidth() >= 7 * iEm);
        QVERIFY(pWide->minimumWidth() >= 14 * iEm);
        QVERIFY(pWide->minimumWidth() > pNarrow->minimumWidth());
    }

    void designerOverlay()
    {
        const QColor cBlue(20, 20, 240);
        QLeftColLabel cLeft(nullptr);
        cLeft.resize(120, 24);
        // Checked before switching, so that the colour found afterwards can only come from
        // designer mode.
        QVERIFY(!framedIn(&cLeft, cBlue));
        cLeft.setQtDesignerMode(true);
        QVERIFY(framedIn(&cLeft, cBlue));

        QHeadLine cHead(nullptr);
        cHead.resize(120, 24);
        // The head line has a green frame of its own, unlike the blue of the two labels.
        QVERIFY(!framedIn(&cHead, QColor(20, 200, 50)));
        cHead.setQtDesignerMode(true);
        QVERIFY(framedIn(&cHead, QColor(20, 200, 50)));

        QSpacerLabel cSpacer(nullptr);
        // Switched on before the resize: outside designer mode the sheet's maximum height of 0
        // would leave nothing to draw on.
        cSpacer.setQtDesignerMode(true);
        cSpacer.resize(120, 19);
        QVERIFY(framedIn(&cSpacer, cBlue));
        // The frame lies inside the widget: its bottom-right corner is drawn too.
        const QImage cImage = cSpacer.grab().toImage();
        QCOMPARE(cImage.pixelColor(cImage.width() - 1, cImage.height() - 1), cBlue);
    }
};

QTEST_MAIN(TestFormLabels)
#include "tst_formlabels.moc"
