#include "CLayoutCheck.h"
#include "WindowFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    // A form without layout keeps every place where the texts fit; a text that
    // does not fit widens its control and moves the rest of its row along.
    void widenToTexts()
    {
        QWidget cForm;
        cForm.resize(400, 120);
        auto* pShort = new QCheckBox(QStringLiteral("A"), &cForm);
        pShort->setGeometry(10, 10, 100, 21);
        auto* pLong = new QCheckBox(QStringLiteral("A long caption that needs room"), &cForm);
        pLong->setGeometry(10, 40, 60, 21);
        auto* pBeside = new QCheckBox(QStringLiteral("B"), &cForm);
        pBeside->setGeometry(80, 40, 100, 21);
        auto* pBelow = new QPushButton(QStringLiteral("&OK"), &cForm);
        pBelow->setGeometry(300, 80, 75, 26);
        ::widenToTexts(cForm);
        const int iGrowth = pLong->width() - 60;
        QVERIFY(iGrowth > 100);
        QCOMPARE(pShort->geometry(), QRect(10, 10, 100, 21));
        QCOMPARE(pLong->geometry(), QRect(10, 40, 60 + iGrowth, 21));
        QCOMPARE(pBeside->geometry(), QRect(80 + iGrowth, 40, 100, 21));
        QCOMPARE(pBelow->geometry(), QRect(300, 80, 75, 26));
        // The form keeps the right margin of its widest row, 25 px.
        QCOMPARE(cForm.size(), QSize(std::max(400, 80 + iGrowth + 100 + 25), 120));
        cForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cForm));
        QCOMPARE(LayoutCheck::cutOff(cForm), QString());
    }

    // A scrolled form grows its window to show it whole, tab row included;
    // a window already large enough keeps its size.
    void growToScrollContents_data()
    {
        QTest::addColumn<QSize>("cStart");
        QTest::addColumn<bool>("bGrows");
        QTest::newRow("small") << QSize(200, 150) << true;
        QTest::newRow("large enough") << QSize(780, 560) << false;
    }

    void growToScrollContents()
    {
        QFETCH(QSize, cStart);
        QFETCH(bool, bGrows);
        QWidget cWindow;
        auto* pLayout = new QVBoxLayout(&cWindow);
        auto* pArea = new QScrollArea(&cWindow);
        pArea->setWidgetResizable(true);
        pLayout->addWidget(pArea);
        auto* pForm = new QWidget;
        auto* pFormLayout = new QVBoxLayout(pForm);
        auto* pTabs = new QTabWidget;
        pTabs->setUsesScrollButtons(false);
        for (const char* pszTab : {"Measurements", "Data Format", "Drawing", "Hardcopy", "Timeout"})
            pTabs->addTab(new QLabel(QStringLiteral("Page")), QString::fromLatin1(pszTab));
        pFormLayout->addWidget(pTabs);
        pFormLayout->addWidget(new QPushButton(QStringLiteral("&Apply")));
        pArea->setWidget(pForm);
        cWindow.resize(cStart);

        ::growToScrollContents(cWindow, *pArea);
        QCOMPARE(cWindow.size() != cStart, bGrows);
        cWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
        QCoreApplication::processEvents();
        QCOMPARE(LayoutCheck::cutOff(cWindow, Qt::Horizontal | Qt::Vertical), QString());
    }

    // A fixed size too small for the layout grows and stays fixed; one large
    // enough stays as it is.
    void growToLayout_data()
    {
        QTest::addColumn<QSize>("cFixed");
        QTest::addColumn<bool>("bGrows");
        QTest::newRow("too small") << QSize(60, 40) << true;
        QTest::newRow("large enough") << QSize(700, 200) << false;
    }

    void growToLayout()
    {
        QFETCH(QSize, cFixed);
        QFETCH(bool, bGrows);
        QWidget cWindow;
        auto* pLayout = new QVBoxLayout(&cWindow);
        pLayout->addWidget(new QCheckBox(QStringLiteral("Correction of Source &Gamma")));
        pLayout->addWidget(new QPushButton(QStringLiteral("&Apply")));
        cWindow.setFixedSize(cFixed);
        ::growToLayout(cWindow);
        QCOMPARE(cWindow.minimumSize(), cWindow.maximumSize());
        QCOMPARE(cWindow.size() != cFixed, bGrows);
        cWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
        QCOMPARE(LayoutCheck::cutOff(cWindow), QString());
    }

    // The width that shows a scroll area's form, and the form of one inside
    // it, without scrolling sideways.
    void widthToShow()
    {
        QScrollArea cOuter;
        cOuter.setWidgetResizable(true);
        auto* pPanel = new QWidget;
        auto* pPanelLayout = new QVBoxLayout(pPanel);
        auto* pInner = new QScrollArea;
        pInner->setWidgetResizable(true);
        auto* pForm = new QWidget;
        auto* pFormLayout = new QVBoxLayout(pForm);
        pFormLayout->addWidget(new QCheckBox(QStringLiteral("A caption of some length, wider than the rest")));
        pInner->setWidget(pForm);
        pPanelLayout->addWidget(pInner);
        cOuter.setWidget(pPanel);
        cOuter.resize(::widthToShow(cOuter), 200);
        cOuter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cOuter));
        QCoreApplication::processEvents();
        QCOMPARE(LayoutCheck::scrollBars(cOuter), QStringList());
        // Narrower, the inner area scrolls.
        cOuter.resize(cOuter.width() - 40, 200);
        QCoreApplication::processEvents();
        QVERIFY(!LayoutCheck::scrollBars(cOuter).isEmpty());
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
