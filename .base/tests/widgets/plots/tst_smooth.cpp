/*
 * Checks a smoothing filter that takes one value at a time and returns the mean or the peak of the
 * latest ones. A table of settings, inputs and expected outputs drives the basic cases; separate
 * slots cover what depends on the order of calls, such as enabling late, resetting or shortening
 * the length. Each test builds its own filter, because the window carries over from one value to
 * the next.
 */
#include "CSmooth.h"

#include <QtTest>

using Values = QList<double>;

namespace {

Values feed(CSmooth &cSmooth, const Values &cInputs)
{
    Values cOut;
    for (double d : cInputs)
        cOut << cSmooth.smooth(d);
    return cOut;
}

} // namespace

class TestSmooth : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("peak");
        QTest::addColumn<Values>("inputs");
        QTest::addColumn<Values>("expected");
        QTest::newRow("disabled passes inputs") << false << 32 << false << Values{3, -1, 7} << Values{3, -1, 7};
        // length + 1 values: the 1 leaves only with the fourth input
        QTest::newRow("mean, length 2") << true << 2 << false << Values{1, 2, 3, 4} << Values{1, 1.5, 2, 3};
        QTest::newRow("peak, length 1") << true << 1 << true << Values{1, 5, 2, 0} << Values{1, 5, 5, 2};
        QTest::newRow("mean, length 0") << true << 0 << false << Values{4, 8, 2} << Values{4, 8, 2};
        QTest::newRow("negative length acts as 0") << true << -3 << false << Values{4, 8, 2} << Values{4, 8, 2};
        // The window holds three values, so -5 leaves with the fourth input and max(-7, -6, -8) =
        // -6 remains. A peak that started at 0 would return 0 throughout.
        QTest::newRow("peak of negatives") << true << 2 << true << Values{-5, -7, -6, -8} << Values{-5, -5, -5, -6};
    }
    void sequences()
    {
        QFETCH(bool, enabled);
        QFETCH(int, length);
        QFETCH(bool, peak);
        QFETCH(Values, inputs);
        QFETCH(Values, expected);
        CSmooth cSmooth;
        cSmooth.enable(enabled);
        cSmooth.setLength(length);
        cSmooth.setPeakMode(peak);
        QCOMPARE(feed(cSmooth, inputs), expected);
    }

    void newObjectReturnsInputsAndZero()
    {
        CSmooth cSmooth;
        QCOMPARE(cSmooth.getValue(), 0.0);
        QCOMPARE(feed(cSmooth, Values{2, 9}), (Values{2, 9}));
    }

    // Updates run while disabled; enabling returns what they smoothed.
    void enablingLaterShowsTheWindow()
    {
        CSmooth cSmooth;
        feed(cSmooth, Values{1, 2, 3, 6});
        QCOMPARE(cSmooth.getValue(), 6.0);
        cSmooth.enable(true);
        // (1 + 2 + 3 + 6) / 4 = 3, so the default length keeps at least four values.
        QCOMPARE(cSmooth.getValue(), 3.0);
    }

    void resetKeepsSettings()
    {
        CSmooth cSmooth;
        cSmooth.enable(true);
        cSmooth.setLength(1);
        cSmooth.setPeakMode(true);
        feed(cSmooth, Values{10, 20});
        cSmooth.reset();
        QCOMPARE(cSmooth.getValue(), 0.0);
        // one value alone, then still peak mode over two values
        QCOMPARE(feed(cSmooth, Values{3, 1, 0}), (Values{3, 3, 1}));
    }

    // A shorter length does not trim: each update drops one and adds one.
    void shortenedLengthKeepsWindowSize()
    {
        CSmooth cSmooth;
        cSmooth.enable(true);
        cSmooth.setLength(3);
        feed(cSmooth, Values{1, 2, 3, 4}); // window of four
        cSmooth.setLength(0);
        // 2, 3, 4, 5 average 3.5, then 3, 4, 5, 6 average 4.5.
        QCOMPARE(feed(cSmooth, Values{5, 6}), (Values{3.5, 4.5}));
        cSmooth.reset();
        // The reset empties the window, so length 0 takes effect and each input comes back alone.
        QCOMPARE(feed(cSmooth, Values{5, 6}), (Values{5, 6}));
    }
};

QTEST_APPLESS_MAIN(TestSmooth)
#include "tst_smooth.moc"
