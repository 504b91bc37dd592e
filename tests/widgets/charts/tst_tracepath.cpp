/*
 * Checks that thinning a trace before painting leaves the picture unchanged. The pixel tests paint
 * the full input and the reduced output on two equal black images and compare them; the other
 * tests compare point lists directly, since order and repeats do not show in such pixels. Inputs
 * come from seeded noise and simple formulas. The path and dot collectors are reused over several
 * runs, so that anything left from an earlier run shows up as a difference.
 */
#include "TracePath.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <random>

// addColumn and QFETCH carry the points in a QVariant, which needs the type declared.
Q_DECLARE_METATYPE(QVector<QPoint>)

namespace {

const QSize c_cImage(200, 120);

// A path of iCount points over iColumns pixel columns, its levels from fLevel(i).
template <typename TLevel>
QVector<QPoint> path(int iCount, int iColumns, TLevel fLevel)
{
    // iCount has to be at least 2, as x divides by iCount - 1. The points spread from x = 10 to 10
    // + iColumns - 1: of 2000 points over 150 columns the last lands on 10 + 149 = 159, and about
    // 13 share a column.
    QVector<QPoint> c;
    for (int i = 0; i < iCount; ++i)
        c << QPoint(10 + int(std::lround(double(i) * (iColumns - 1) / (iCount - 1))), fLevel(i));
    return c;
}

QVector<QPoint> noise(int iCount, int iColumns, int iLow, int iHigh, unsigned uSeed)
{
    std::mt19937 cGen(uSeed);
    std::uniform_int_distribution<int> cLevel(iLow, iHigh);
    return path(iCount, iColumns, [&](int) { return cLevel(cGen); });
}

QImage blank()
{
    QImage c(c_cImage, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill two images could differ before anything
    // is painted.
    c.fill(Qt::black);
    return c;
}

} // namespace

class TestTracePath : public QObject
{
    Q_OBJECT

private slots:
    void reducedPathCoversTheSamePixels_data()
    {
        QTest::addColumn<QVector<QPoint>>("cPath");
        QTest::newRow("dense noise") << noise(2000, 150, 5, 110, 1);
        QTest::newRow("sparse noise") << noise(40, 150, 5, 110, 2);
        QTest::newRow("one point per column") << noise(150, 150, 5, 110, 3);
        QTest::newRow("flat") << path(900, 150, [](int) { return 60; });
        QTest::newRow("steps") << path(900, 150, [](int i) { return (i / 50) % 2 ? 20 : 100; });
        QTest::newRow("spikes") << path(900, 150, [](int i) { return i % 97 == 0 ? 2 : 90; });
        QTest::newRow("beyond the image") << noise(1200, 150, -400, 500, 4);
        QTest::newRow("one column") << noise(30, 1, 5, 110, 5);
        // A level holds for seven points while about four share a column, so equal neighbours
        // occur inside columns and across their borders.
        QTest::newRow("repeated points") << path(600, 150, [](int i) { return 30 + (i / 7) % 3; });
    }
    void reducedPathCoversTheSamePixels()
    {
        QFETCH(QVector<QPoint>, cPath);
        QImage cSegments = blank();
        {
            QPainter p(&cSegments);
            p.setPen(QPen(Qt::yellow, 1));
            for (int i = 1; i < cPath.size(); ++i)
                p.drawLine(cPath.at(i - 1), cPath.at(i));
        }
        // One path serves paint after paint: a path before the clear leaves nothing behind.
        TracePath::ColumnPath cColumns;
        for (const QPoint &c : noise(500, 150, 5, 110, 9))
            cColumns.add(c);
        cColumns.points();
        for (const QPoint &c : noise(300, 150, 5, 110, 10))
            cColumns.add(c); // a column left open
        cColumns.clear();
        for (const QPoint &c : qAsConst(cPath))
            cColumns.add(c);
        const QVector<QPoint> cReduced = cColumns.points();
        QImage cThinned = blank();
        {
            QPainter p(&cThinned);
            p.setPen(QPen(Qt::yellow, 1));
            QVector<QLine> cLines;
            TracePath::segments(cReduced, cLines);
            p.drawLines(cLines);
        }
        QCOMPARE(cThinned, cSegments);
        // At most four points per column, none repeated next to itself.
        QVERIFY(cReduced.size() <= 4 * 150);
        for (int i = 1; i < cReduced.size(); ++i)
            QVERIFY(cReduced.at(i) != cReduced.at(i - 1));
        QCOMPARE(cReduced.first(), cPath.first());
        QCOMPARE(cReduced.last(), cPath.last());
    }

    // Antialiased segments differ with their order: each column keeps the
    // order of its points.
    void columnsKeepTheirOrder_data()
    {
        QTest::addColumn<QVector<QPoint>>("cPath");
        QTest::addColumn<QVector<QPoint>>("cReduced");
        // The first, lowest, highest and last levels stay in the order they came: 50, 10, 90, 40.
        // The 60, 30 and 70 lie between the extremes and drop out.
        QTest::newRow("lowest first")
            << QVector<QPoint>{{5, 50}, {5, 60}, {5, 10}, {5, 30}, {5, 90}, {5, 70}, {5, 40}}
            << QVector<QPoint>{{5, 50}, {5, 10}, {5, 90}, {5, 40}};
        QTest::newRow("highest first")
            << QVector<QPoint>{{5, 50}, {5, 90}, {5, 30}, {5, 10}, {5, 40}}
            << QVector<QPoint>{{5, 50}, {5, 90}, {5, 10}, {5, 40}};
        // Column 5 begins on its lowest point and ends on its highest, so two points are enough;
        // the equal pair in column 6 becomes one.
        QTest::newRow("extremes at the ends")
            << QVector<QPoint>{{5, 10}, {5, 50}, {5, 90}, {6, 20}, {6, 20}, {7, 30}}
            << QVector<QPoint>{{5, 10}, {5, 90}, {6, 20}, {7, 30}};
    }
    void columnsKeepTheirOrder()
    {
        QFETCH(QVector<QPoint>, cPath);
        TracePath::ColumnPath cColumns;
        for (const QPoint &c : qAsConst(cPath))
            cColumns.add(c);
        QTEST(cColumns.points(), "cReduced");
    }

    void uniqueDotsDrawTheSamePixels()
    {
        QVector<QPoint> cDots = noise(3000, 150, -20, 140, 6);
        // y % 3 is negative for a negative y, so the shift runs from -22 to -18 and x from -12 to
        // 141, on both sides of the clip's left edge at 5.
        for (QPoint &c : cDots)
            c.rx() += c.y() % 3 - 20; // some left of the clip
        const QRect cClip(5, 3, 150, 100);
        QImage cAll = blank();
        {
            QPainter p(&cAll);
            p.setClipRect(cClip);
            p.setPen(QPen(Qt::yellow, 1));
            p.drawPoints(cDots.constData(), cDots.size());
        }
        QVector<QPoint> cUnique = cDots;
        TracePath::uniqueDots(cUnique, cClip);
        QImage cOnce = blank();
        {
            QPainter p(&cOnce);
            // No clip is set here, so a dot that uniqueDots() left outside cClip would show
            // wherever it lies on the image.
            p.setPen(QPen(Qt::yellow, 1));
            p.drawPoints(cUnique.constData(), cUnique.size());
        }
        QCOMPARE(cOnce, cAll);
        QSet<QPair<int, int>> cSeen;
        for (const QPoint &c : cUnique) {
            QVERIFY(cClip.contains(c));
            // The images cannot tell a dot painted twice from one painted once, so repeats are
            // looked for in the list itself.
            QVERIFY(!cSeen.contains({c.x(), c.y()}));
            cSeen.insert({c.x(), c.y()});
        }
    }

    // One set serves paint after paint: each reset forgets the dots before,
    // also where the clip keeps its size, moves, changes size or is empty.
    void dotSetStartsAfreshOnEachReset()
    {
        const QRect acClips[] = {QRect(5, 3, 150, 100), QRect(5, 3, 150, 100), QRect(9, 0, 150, 100),
                                 QRect(0, 0, 60, 40), QRect(0, 0, 0, 0), QRect(5, 3, 150, 100)};
        TracePath::DotSet cSet;
        unsigned uSeed = 11;
        for (const QRect &cClip : acClips) {
            // Each round has its own seed, so dots remembered from the round before would upset
            // this round's list.
            const QVector<QPoint> cDots = noise(2000, 150, -20, 140, uSeed++);
            cSet.reset(cClip);
            for (const QPoint &c : cDots)
                cSet.add(c);
            QVector<QPoint> cExpected = cDots;
            TracePath::uniqueDots(cExpected, cClip);
            QCOMPARE(QVector<QPoint>(cSet.dots(), cSet.dots() + cSet.count()), cExpected);
        }
    }
};

QTEST_MAIN(TestTracePath)
#include "tst_tracepath.moc"
