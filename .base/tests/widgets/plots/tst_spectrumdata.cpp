/*
 * Checks how the spectrum view turns sample blocks into levels, and levels into waterfall pixels.
 * Blocks are cut into half-overlapping windowed segments whose averaged spectrum, in dB, joins a
 * history; the current spectrum and the waterfall image are computed from that history. Several
 * tests write the history directly, to check the later stages without an FFT. In a spectrum of n
 * levels, index n / 2 is 0 Hz. The tests share one tracer, so its entries have to be cleared
 * before each of them.
 */
#include "CFFT.h"
#include "CSpectrumProbe.h"
#include "Tracer.h"

#include <QtTest>

#include <cmath>

using Samples = QVector<complex>;
using Levels = QList<double>;

namespace {

// A complex tone with dBin turns per n samples; a negative dBin turns the other way and lands
// below 0 Hz. iSize may exceed n, so that a block fills several segments.
Samples tone(int n, double dBin, int iSize)
{
    Samples c(iSize);
    for (int k = 0; k < iSize; ++k)
        c[k] = complex(std::cos(2.0 * M_PI * dBin * k / n), std::sin(2.0 * M_PI * dBin * k / n));
    return c;
}

Levels filled(int n, double dLevel)
{
    Levels c;
    for (int k = 0; k < n; ++k)
        c << dLevel;
    return c;
}

// Returns the first index if several levels share the maximum, and 0 for an empty list.
int peakIndex(const Levels &c)
{
    return static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
}

} // namespace

class TestSpectrumData : public QObject
{
    Q_OBJECT

private:
    Tracer m_cTracer;

    // Reading also takes the entries out of the tracer, so a second call returns just what was
    // logged since the first.
    QStringList loggedTexts()
    {
        QStringList psz;
        for (const Tracer::TraceEntry &cEntry : m_cTracer.GetTraceData())
            psz << cEntry.sText.trimmed();
        return psz;
    }

private slots:
    void initTestCase()
    {
        CStyleSheetRepository::setScreenScalingOverride(1.0);
        // Without time stamps the logged text can be compared as a whole.
        m_cTracer.SetTraceTimeEnabled(false);
        m_cTracer.SetTrcFlags(31);
    }
    // Runs before each test function and data row, and discards what earlier ones logged.
    void init() { m_cTracer.GetTraceData(); }

    void fftLength_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // Requests are rounded up to a power of two and kept within 16 to 8192. No row expects
        // 256, the length of a new view, so each one is a real change that has to clear the stored
        // data.
        QTest::newRow("10") << 10 << 16;
        QTest::newRow("17") << 17 << 32;
        QTest::newRow("1000") << 1000 << 1024;
        QTest::newRow("1024") << 1024 << 1024;
        QTest::newRow("100000") << 100000 << 8192;
        QTest::newRow("negative") << -5 << 16;
    }
    void fftLength()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        CSpectrumProbe cView;
        // History and reference curve are filled first; otherwise the checks for emptiness below
        // would pass without any clearing.
        cView.addData(Samples(256, complex(1, 0)));
        cView.setRefCurve({1.0}, 1);
        cView.setFFTLength(requested);
        QCOMPARE(cView.fftLength(), expected);
        QVERIFY(cView.history().isEmpty());
        QVERIFY(cView.refCurve(1).isEmpty());
        // The window has to be rebuilt with the length, since each coefficient depends on it.
        const QList<double> cExpected = CFFT::GetWindowCoeff(static_cast<unsigned>(expected), CFFT::WIN_BLACKMAN_HARRIS);
        QCOMPARE(QList<double>(cView.windowCoefficients().begin(), cView.windowCoefficients().end()), cExpected);
    }

    void sameFftLengthKeepsHistory()
    {
        CSpectrumProbe cView;
        cView.addData(Samples(256, complex(1, 0)));
        cView.setRefCurve({1.0}, 2);
        // 200 rounds up to the current 256. The rounded length decides, not the requested one, so
        // the data stays.
        cView.setFFTLength(200); // 256 again
        QCOMPARE(cView.history().size(), 1);
        QCOMPARE(cView.refCurve(2).size(), 1);
    }

    void bufferLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("cleared");
        // Lengths from 50 to 2000 are taken and clear the data. Others are ignored rather than
        // clamped: the default 500 and the stored data stay.
        QTest::newRow("49") << 49 << 500 << false;
        QTest::newRow("50") << 50 << 50 << true;
        QTest::newRow("2000") << 2000 << 2000 << true;
        QTest::newRow("2001") << 2001 << 500 << false;
    }
    void bufferLength()
    {
        QFETCH(int, length);
        QFETCH(int, expected);
        QFETCH(bool, cleared);
        CSpectrumProbe cView;
        cView.addData(Samples(256, complex(1, 0)));
        cView.setRefCurve({1.0}, 4);
        cView.setBufferLength(length);
        QCOMPARE(cView.bufferLength(), expected);
        QCOMPARE(cView.history().isEmpty(), cleared);
        QCOMPARE(cView.refCurve(4).isEmpty(), cleared);
    }

    // The history holds at most buffer length + 1 spectra, oldest dropped.
    void historyLimit()
    {
        CSpectrumProbe cView;
        cView.setBufferLength(50);
        // 60 blocks with amplitudes 1 to 60 go in and 51 spectra stay, so the first nine are
        // dropped.
        for (int k = 0; k < 60; ++k)
            cView.addData(Samples(256, complex(k + 1, 0)));
        QCOMPARE(cView.history().size(), 51);
        // the oldest kept is block 9 (amplitude 10): 20 log10(0.35875 * 10) at 0 Hz
        QVERIFY(std::fabs(cView.history().first().at(128) - 20.0 * std::log10(3.5875)) < 1e-9);
        QVERIFY(std::fabs(cView.history().last().at(128) - 20.0 * std::log10(0.35875 * 60)) < 1e-9);
    }

    // Only the first segment (offset 0) holds the first 128 samples, so the
    // 0 Hz level tells the number of segments it was averaged over.
    void halfOverlappingSegments_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("segments");
        // Segments start every 128 samples: (1000 - 256) / 128 = 5.8, so six fit, at offsets 0 to
        // 640. The last 104 samples do not fill another segment and are not used.
        QTest::newRow("1000 samples") << 1000 << 6;
        QTest::newRow("256 samples") << 256 << 1;
        QTest::newRow("384 samples") << 384 << 2;
    }
    void halfOverlappingSegments()
    {
        QFETCH(int, samples);
        QFETCH(int, segments);
        CSpectrumProbe cView;
        Samples cBlock(samples);
        for (int k = 0; k < 128; ++k)
            cBlock[k] = complex(1, 0);
        cView.addData(cBlock);
        // Just the first half of the window meets samples of 1, so the first segment has the
        // magnitude dSum / 256 at 0 Hz and the others have 0. Averaging the magnitudes divides
        // this by the number of segments; 1e-16 keeps the logarithm finite.
        double dSum = 0.0;
        for (int k = 0; k < 128; ++k)
            dSum += cView.windowCoefficients()[static_cast<size_t>(k)];
        const double dExpected = 20.0 * std::log10(dSum / 256 / segments + 1e-16);
        QVERIFY2(std::fabs(cView.history().last().at(128) - dExpected) < 1e-9,
                 qPrintable(QString::number(cView.history().last().at(128))));
    }

    void blockWithoutSegment()
    {
        CSpectrumProbe cView;
        // 100 samples do not fill one segment of 256, yet the block still adds a spectrum, with
        // each level at the floor 20 log10(1e-16) = -320 dB.
        cView.addData(Samples(100, complex(1, 1)));
        QCOMPARE(cView.history().size(), 1);
        QCOMPARE(cView.history().first(), filled(256, -320.0));
    }

    void blockLimit()
    {
        CSpectrumProbe cView;
        // The limit itself is still accepted: one sample more is refused with a message and leaves
        // the history empty.
        cView.addData(Samples(QtWidgetSpectrumEx::s_iMaxBlockLength + 1, complex(1, 0)));
        QVERIFY(cView.history().isEmpty());
        QCOMPARE(loggedTexts(), QStringList{"Data block length exceeds max. permissible length in FFT view (4 MSa)."});
        cView.addData(Samples(QtWidgetSpectrumEx::s_iMaxBlockLength, complex(1, 0)));
        QCOMPARE(cView.history().size(), 1);
        QVERIFY(loggedTexts().isEmpty());
    }

    // No correction for the window's gain: 20 log10(0.35875) at 0 Hz.
    void constantBlock()
    {
        CSpectrumProbe cView;
        cView.addData(Samples(256, complex(1, 0)));
        const Levels &c = cView.history().first();
        QCOMPARE(peakIndex(c), 128);
        QVERIFY(std::fabs(c.at(128) - 20.0 * std::log10(0.35875)) < 1e-9);
        QCOMPARE(QString::number(c.at(128), 'f', 2), QString("-8.90"));
    }

    void toneOnBin_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bin");
        QTest::newRow("256, bin 10") << 256 << 10;
        QTest::newRow("256, bin -100") << 256 << -100;
        QTest::newRow("1024, bin 511") << 1024 << 511;
    }
    void toneOnBin()
    {
        QFETCH(int, n);
        QFETCH(int, bin);
        CSpectrumProbe cView;
        cView.setFFTLength(n);
        // Three lengths give five half-overlapping segments. With the odd bin 511 the tone changes
        // sign from one segment to the next, so averaging complex values would nearly cancel it;
        // averaging magnitudes keeps the level at 0.35875.
        cView.addData(tone(n, bin, 3 * n));
        const Levels &c = cView.history().first();
        // Bin -100 of 256 lands on index 28, and bin 511 of 1024 on 1023, the last one.
        QCOMPARE(peakIndex(c), n / 2 + bin);
        QVERIFY(std::fabs(c.at(n / 2 + bin) - 20.0 * std::log10(0.35875)) < 1e-9);
    }

    void refCurve()
    {
        CSpectrumProbe cView;
        cView.setRefCurve({0.0, 1.0, -10.0}, 3);
        // Linear values become dB by magnitude, so -10 gives 20 dB. Zero ends at -640 dB, a lower
        // floor than the -320 dB of measured spectra.
        QCOMPARE(cView.refCurve(3), (Levels{-640.0, 0.0, 20.0}));
        // Curves are numbered 1 to 4. The indices just outside must neither store anything nor
        // touch a neighbour.
        for (int iIndex : {0, 5})
            cView.setRefCurve({1.0}, iIndex);
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(cView.refCurve(i).size(), i == 3 ? 3 : 0);
    }

    // A ready spectrum stays while the history is empty; then the mean of
    // the history, each level clamped to the range plus 1 dB, replaces it.
    void currentSpectrum()
    {
        CSpectrumProbe cView;
        const QVector<double> cReady(16, -42.0);
        cView.setSpectrumData(cReady);
        cView.computeSpectrum();
        QCOMPARE(cView.spectrum(), filled(16, -42.0));

        // The mean is taken over dB levels, not over powers: -500 counts as -101 and 30 as 1,
        // which gives -120 / 3 = -40.
        cView.history() = {filled(256, -20.0), filled(256, -500.0), filled(256, 30.0)};
        cView.computeSpectrum();
        QCOMPARE(cView.spectrum().size(), 256);
        // (-20 + -101 + 1) / 3
        QVERIFY(std::fabs(cView.spectrum().at(7) + 40.0) < 1e-12);
    }

    void colorTables_data()
    {
        QTest::addColumn<int>("map");
        QTest::addColumn<QRgb>("top");
        QTest::addColumn<QRgb>("middle");
        QTest::addColumn<QRgb>("bottom");
        QTest::newRow("rainbow") << 0 << qRgb(255, 255, 0) << qRgb(192, 0, 0) << qRgb(0, 0, 64);
        QTest::newRow("black/white") << 1 << qRgb(16, 16, 16) << qRgb(96, 96, 96) << qRgb(240, 240, 240);
        QTest::newRow("green") << 2 << qRgb(48, 192, 48) << qRgb(21, 96, 21) << qRgb(0, 0, 0);
        QTest::newRow("noise") << 3 << qRgb(16, 16, 64) << qRgb(112, 112, 192) << qRgb(0, 0, 0);
    }
    void colorTables()
    {
        QFETCH(int, map);
        QFETCH(QRgb, top);
        QFETCH(QRgb, middle);
        QFETCH(QRgb, bottom);
        CSpectrumProbe cView;
        const char *pszSlots[] = {"col_rainbow", "col_blackwhite", "col_green", "col_noise"};
        cView.col_noise(); // a different map first, so that each row selects its own
        // The slot is called by name, so the call returns false if it is renamed or no longer a
        // slot.
        QVERIFY(QMetaObject::invokeMethod(&cView, pszSlots[map]));
        QCOMPARE(cView.colorTable().size(), 101);
        QCOMPARE(cView.colorTable().at(0), top);
        QCOMPARE(cView.colorTable().at(50), middle);
        QCOMPARE(cView.colorTable().at(100), bottom);
        // Table entry i belongs to level -i dB. Levels beyond either end take the colour of that
        // end, unlike in the waterfall, where a level above the top gets the bottom colour.
        QCOMPARE(cView.getColor(20), cView.getColor(0));
        QCOMPARE(cView.getColor(-500), cView.getColor(-100));
        QVERIFY(cView.recomputeNeeded());
    }

    // Between stops: level -10 lies 0.6 of the way from s3 (208, 80, 0) to s4 (255, 255, 0).
    void colorBetweenStops()
    {
        CSpectrumProbe cView;
        // 208 + 0.6 * 47 = 236.2 and 80 + 0.6 * 175 = 185; the fraction is dropped.
        QCOMPARE(cView.getColor(-10), qRgb(236, 185, 0));
    }

    void waterfallPixels()
    {
        CSpectrumProbe cView;
        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        // Has to come before the history is assigned, because a changed length clears it.
        cView.setFFTLength(16);
        // clock 1 Hz: 16 columns land on the 16 bins
        cView.history() = {filled(16, -100.0), filled(16, 1.0), filled(16, 0.0), filled(16, -50.0)};
        cView.updateWaterfallImage(16, 6);
        const QImage &cImage = cView.waterfall();
        QCOMPARE(cImage.size(), QSize(16, 6));
        const QRgb cBottom = cView.colorTable().at(100);
        QCOMPARE(cImage.pixel(3, 0), cView.colorTable().at(50)); // newest on top
        QCOMPARE(cImage.pixel(3, 1), cView.colorTable().at(0));
        QCOMPARE(cImage.pixel(3, 2), cBottom); // +1 dB lies above the top
        QCOMPARE(cImage.pixel(3, 3), cBottom); // -100 dB is the bottom
        QCOMPARE(cImage.pixel(3, 4), cBottom); // rows without a spectrum
        QCOMPARE(cImage.pixel(15, 0), cView.colorTable().at(50));
    }

    // A column that falls between bins takes the interpolated level.
    void waterfallInterpolates()
    {
        CSpectrumProbe cView;
        cView.setFFTLength(16);
        Levels cLevels = filled(16, -90.0);
        cLevels[8] = -10.0;
        cView.history() = {cLevels};
        cView.updateWaterfallImage(31, 1); // column 2k lies on bin k, 2k + 1 halfway
        // Column 16 lies on bin 8 and shows its -10 dB. Columns 15 and 17 lie halfway to a
        // neighbour: (-90 - 10) / 2 = -50.
        QCOMPARE(cView.waterfall().pixel(16, 0), cView.colorTable().at(10));
        QCOMPARE(cView.waterfall().pixel(15, 0), cView.colorTable().at(50));
        QCOMPARE(cView.waterfall().pixel(17, 0), cView.colorTable().at(50));
    }

    // Columns outside the clock's band under user scaling, and an axis that
    // cannot be drawn, keep the fill colour.
    void waterfallWithoutBins()
    {
        CSpectrumProbe cView;
        cView.setFFTLength(16);
        cView.history() = {filled(16, -50.0)};
        cView.setUserScaling(true, 0.0, 1.0); // twice the band of a 1 Hz clock
        // An odd width puts column 20 exactly in the middle, at 0 Hz, while columns 0 and 40 lie
        // at the ends of the axis, outside the band.
        cView.updateWaterfallImage(41, 1);
        const QRgb cBottom = cView.colorTable().at(100);
        QCOMPARE(cView.waterfall().pixel(0, 0), cBottom);
        QCOMPARE(cView.waterfall().pixel(40, 0), cBottom);
        QCOMPARE(cView.waterfall().pixel(20, 0), cView.colorTable().at(50));
        // User scaling has to be off again, so that the clock sets the axis and its invalid values
        // take effect.
        cView.setUserScaling(false, 0.0, 0.0);
        for (double dClock : {0.0, -1.0}) {
            cView.setClockFreq(dClock);
            cView.updateWaterfallImage(41, 1);
            QVERIFY(!containsColor(cView.waterfall(), cView.colorTable().at(50)));
        }
        cView.setClockFreq(1.0);
        // A single column has no width to spread the axis over and keeps the fill colour, even
        // with a valid clock; a width of 0 gives a null image.
        cView.updateWaterfallImage(1, 1);
        QCOMPARE(cView.waterfall().pixel(0, 0), cBottom);
        cView.updateWaterfallImage(0, 5);
        QVERIFY(cView.waterfall().isNull());
    }
};

QTEST_MAIN(TestSpectrumData)
#include "tst_spectrumdata.moc"
