// Feed names resolved to the channel boxes of a data sink, and forgotten
// again whenever the source or a channel box changes.
#include "CFeedRoutes.h"
#include "CSinkFeeds.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include <memory>
#include <vector>

class TestFeedRoutes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void routes_data();
    void routes();
    void changesAreSeen();

private:
    // The source "Cont" (announced first) or "Trace", three channel boxes.
    CSinkFeeds m_cFeeds;
    std::unique_ptr<QComboBox> m_pSource;
    std::vector<std::unique_ptr<QComboBox>> m_vChannels;
    QList<QComboBox*> m_lstChannels;
};

void TestFeedRoutes::init()
{
    m_cFeeds = CSinkFeeds();
    m_pSource.reset(new QComboBox);
    m_vChannels.clear();
    m_lstChannels.clear();
    for (int i = 0; i < 3; ++i) {
        m_vChannels.emplace_back(new QComboBox);
        m_lstChannels << m_vChannels.back().get();
    }
    for (const char* pszFeed : {"Cont:Pav:W", "Cont:Ratio:1", "Trace:Pav:W"})
        m_cFeeds.announce(m_pSource.get(), QLatin1String(pszFeed));
    m_cFeeds.fillChannels(m_lstChannels, QStringLiteral("Cont"), QStringLiteral("OFF"));
    // Channel 1 and 3 take "Pav [W]", channel 2 "Ratio".
    m_lstChannels[0]->setCurrentIndex(1);
    m_lstChannels[1]->setCurrentIndex(2);
    m_lstChannels[2]->setCurrentIndex(1);
}

void TestFeedRoutes::routes_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<bool>("bValid");
    QTest::addColumn<QString>("sUnit");
    QTest::addColumn<QVector<int>>("vChannels");
    QTest::newRow("two boxes") << "Cont:Pav:W" << true << "W" << QVector<int>{0, 2};
    QTest::newRow("one box") << "Cont:Ratio:1" << true << "1" << QVector<int>{1};
    QTest::newRow("same channel, other unit") << "Cont:Pav:dBm" << true << "dBm" << QVector<int>{};
    QTest::newRow("other source") << "Trace:Pav:W" << true << "W" << QVector<int>{};
    QTest::newRow("fourth field ignored") << "Cont:Pav:W:extra" << true << "W" << QVector<int>{0, 2};
    QTest::newRow("no unit") << "Cont:Pav" << false << "" << QVector<int>{};
    QTest::newRow("empty channel") << "Cont::W" << false << "W" << QVector<int>{};
    QTest::newRow("empty") << "" << false << "" << QVector<int>{};
}

void TestFeedRoutes::routes()
{
    QFETCH(QString, sName);
    QFETCH(bool, bValid);
    QFETCH(QString, sUnit);
    QFETCH(QVector<int>, vChannels);
    CFeedRoutes cRoutes(m_pSource.get(), m_lstChannels);
    // Asked twice: the kept answer is the same as the first.
    for (int iPass = 0; iPass < 2; ++iPass) {
        const CFeedRoutes::CRoute& cRoute = cRoutes.route(sName);
        QCOMPARE(cRoute.bValid, bValid);
        if (bValid)
            QCOMPARE(cRoute.sUnit, sUnit);
        QCOMPARE(cRoute.vChannels, vChannels);
    }
}

void TestFeedRoutes::changesAreSeen()
{
    CFeedRoutes cRoutes(m_pSource.get(), m_lstChannels);
    const QString sPav = QStringLiteral("Cont:Pav:W");
    QCOMPARE(cRoutes.route(sPav).vChannels, (QVector<int>{0, 2}));
    // Another current item of a channel box.
    m_lstChannels[1]->setCurrentIndex(1);
    QCOMPARE(cRoutes.route(sPav).vChannels, (QVector<int>{0, 1, 2}));
    m_lstChannels[0]->setCurrentIndex(0);
    QCOMPARE(cRoutes.route(sPav).vChannels, (QVector<int>{1, 2}));
    // The current item's data changed in place.
    m_lstChannels[1]->setItemData(1, QStringLiteral("Pk"), CSinkFeeds::s_iNameRole);
    QCOMPARE(cRoutes.route(sPav).vChannels, (QVector<int>{2}));
    // Another source: its feeds go where the rebuilt boxes select them.
    m_pSource->setCurrentIndex(1);
    QCOMPARE(cRoutes.route(sPav).vChannels, QVector<int>{});
    m_cFeeds.fillChannels(m_lstChannels, QStringLiteral("Trace"), QStringLiteral("OFF"));
    m_lstChannels[1]->setCurrentIndex(1);
    QCOMPARE(cRoutes.route(QStringLiteral("Trace:Pav:W")).vChannels, QVector<int>{1});
    // A box refilled with its current index unchanged.
    m_cFeeds.fillChannels(m_lstChannels, QStringLiteral("Trace"), QStringLiteral("OFF"));
    QCOMPARE(cRoutes.route(QStringLiteral("Trace:Pav:W")).vChannels, QVector<int>{});
}

QTEST_MAIN(TestFeedRoutes)
#include "tst_feedroutes.moc"
