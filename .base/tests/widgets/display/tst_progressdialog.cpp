/*
 * Tests the progress dialog and its spinning wheel, with time taken from a manually driven clock.
 * The dialog tests call startUp, setValue, slot_showDialog and timerUpdate directly instead of
 * waiting for timers, then read child widgets found by object name. The wheel tests grab the
 * widget into an image, and the pixel helpers at the top turn that image into one opacity per
 * spoke. Colour set and clock are shared by the whole process, so init sets both before each test
 * row and cleanup resets the clock.
 */
#include "CClock.h"
#include "CColorRepository.h"
#include "QtProgressDialog.h"
#include "QtProgressWidget.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

#include <cmath>

namespace {

// How far a pixel is from the background toward the spoke colour, 0 to 1.
double blendOf(QRgb uPixel, const QColor& cBack, const QColor& cFore)
{
    const int aDiff[] = {cFore.red() - cBack.red(), cFore.green() - cBack.green(), cFore.blue() - cBack.blue()};
    const int aGot[] = {qRed(uPixel) - cBack.red(), qGreen(uPixel) - cBack.green(), qBlue(uPixel) - cBack.blue()};
    // The channel with the widest span suffers least from 8-bit rounding: one step is 1/200 of a
    // span of 200, but 1/20 of a span of 20.
    int iBest = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::abs(aDiff[i]) > std::abs(aDiff[iBest]))
            iBest = i;
    }
    // The two colours must differ in at least one channel, or the divisor is zero. Both
    // differences carry the same sign, so light on dark and dark on light both give 0 to 1.
    return double(aGot[iBest]) / aDiff[iBest];
}

// The strongest blend along the ray of a spoke at angle (degrees, clockwise on screen).
double spokeAlpha(const QImage& cImage, double dDegrees, const QColor& cBack, const QColor& cFore)
{
    // Image y grows downward, so growing angles turn clockwise and -90 degrees points straight up.
    const double dRad = dDegrees * M_PI / 180.0;
    const int iM = std::min(cImage.width(), cImage.height());
    double dBest = 0.0;
    // The ray runs from 2 pixels outside a quarter of the size to 2 pixels short of the edge. For
    // a 64 x 64 wheel that is radius 18 to 30, which keeps the coordinates within 2 to 62 and so
    // inside the image.
    for (double dR = iM / 4 + 2; dR <= iM / 2 - 2; dR += 0.5) {
        const int iX = int(std::floor(cImage.width() / 2 + dR * std::cos(dRad)));
        const int iY = int(std::floor(cImage.height() / 2 + dR * std::sin(dRad)));
        dBest = std::max(dBest, blendOf(cImage.pixel(iX, iY), cBack, cFore));
    }
    return dBest;
}

// Returns null when no label has this object name; the callers dereference the result unchecked.
QLabel* percentLabel(QtProgressDialog& cDlg)
{
    return cDlg.findChild<QLabel*>("l_percent");
}

} // namespace

class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row.
    void init()
    {
        CColorRepository::setColorSet(CColorRepository::SetDark);
        CClock::setManual(true);
    }
    void cleanup() { CClock::reset(); }

    void form()
    {
        QtProgressDialog cDlg(nullptr);
        QCOMPARE(cDlg.objectName(), QString("QtProgressDialog"));
        QCOMPARE(cDlg.size(), QSize(590, 183));
        QCOMPARE(cDlg.minimumSize(), QSize(410, 150));
        QVERIFY(cDlg.windowTitle().isEmpty());
        // CustomizeWindowHint turns off the default title bar buttons, and comparing the complete
        // set also fails on an extra flag such as a close button hint.
        QCOMPARE(cDlg.windowFlags(),
                 Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
        QVERIFY(cDlg.windowIcon().pixmap(32, 32).isNull());
        QCOMPARE(percentLabel(cDlg)->text(), QString("0 %"));
        QCOMPARE(cDlg.findChild<QLabel*>("l_text")->text(), QString("..."));
        QWidget* pAnimation = cDlg.findChild<QWidget*>("w_animation");
        QtProgressWidget* pWheel = cDlg.findChild<QtProgressWidget*>();
        QVERIFY(pWheel);
        // indexOf gives -1 for a widget outside the layout, so 0 proves that the wheel is its
        // first item.
        QCOMPARE(pAnimation->layout()->indexOf(pWheel), 0);
        QCOMPARE(cDlg.findChild<QPushButton*>("pb_cancel")->text(), QString("Cancel"));
    }

    // Shown when the estimated total and remaining times (0.1 x elapsed / fraction) reach 10 ms.
    void showDecision_data()
    {
        QTest::addColumn<int>("iPercent");
        QTest::addColumn<int>("iElapsedMs");
        QTest::addColumn<bool>("bShown");
        // A fraction of 0 allows no estimate by division, yet the dialog is expected to appear.
        QTest::newRow("no progress shows at the first tick") << 0 << 200 << true;
        QTest::newRow("done before the first tick") << 100 << 150 << false;
        // In both 99 % rows the estimated total is over the limit (0.1 x 200 / 0.99 is about 20
        // ms, at 400 ms about 40 ms), so it is the short remaining time that has to keep the
        // dialog hidden.
        QTest::newRow("99 % at 200 ms") << 99 << 200 << false;
        QTest::newRow("99 % at 400 ms") << 99 << 400 << false;
        QTest::newRow("50 % at 200 ms") << 50 << 200 << true;
        // With nothing elapsed the estimate is 0.1 x 0 / 0.01 = 0 ms, below the limit.
        QTest::newRow("1 % at once") << 1 << 0 << false;
        QTest::newRow("90 % at 200 ms") << 90 << 200 << true;
    }

    // The clock advances after startUp, so the elapsed time falls within the operation. The slot
    // is called by hand in place of a timer.
    void showDecision()
    {
        QFETCH(int, iPercent);
        QFETCH(int, iElapsedMs);
        QFETCH(bool, bShown);
        QtProgressDialog cDlg(nullptr);
        cDlg.startUp("Zeroing");
        cDlg.setValue(iPercent);
        CClock::advanceMs(iElapsedMs);
        cDlg.slot_showDialog();
        QCOMPARE(cDlg.isVisible(), bShown);
        // The text has to be set in the hidden rows too; the shutDown below likewise has to cope
        // with a dialog that never appeared.
        QCOMPARE(cDlg.findChild<QLabel*>("l_text")->text(), QString("Zeroing"));
        cDlg.shutDown();
        QVERIFY(!cDlg.isVisible());
    }

    void shownDialogIsCentredOnThePrimaryScreen()
    {
        QtProgressDialog cDlg(nullptr);
        cDlg.startUp("x");
        cDlg.slot_showDialog();
        const QRect cScreen = QGuiApplication::primaryScreen()->geometry();
        // Halves are integer divisions: a 590 x 183 dialog on a 1920 x 1080 screen at the origin
        // belongs at (665, 448).
        QCOMPARE(cDlg.pos(), QPoint(cScreen.left() + (cScreen.width() - cDlg.width()) / 2,
                                    cScreen.top() + (cScreen.height() - cDlg.height()) / 2));
    }

    // 101 and -1 lie just past the two ends of the range, so 40 must survive both. Each reading of
    // the label follows a timerUpdate, which brings it up to date.
    void percentOutsideTheRangeIsIgnored()
    {
        QtProgressDialog cDlg(nullptr);
        cDlg.startUp("x");
        cDlg.setValue(40);
        cDlg.setValue(101);
        cDlg.setValue(-1);
        cDlg.timerUpdate();
        QCOMPARE(percentLabel(cDlg)->text(), QString("40 %"));
        // A new operation starts at 0 %.
        cDlg.startUp("y");
        cDlg.timerUpdate();
        QCOMPARE(percentLabel(cDlg)->text(), QString("0 %"));
    }

    // Both dialogs get the same value on purpose: if the last written percentage were shared
    // between instances, the second would see no change and keep its initial text.
    void eachDialogWritesItsOwnPercentage()
    {
        QtProgressDialog cFirst(nullptr);
        cFirst.setValue(50);
        cFirst.timerUpdate();
        QCOMPARE(percentLabel(cFirst)->text(), QString("50 %"));
        QtProgressDialog cSecond(nullptr);
        cSecond.setValue(50);
        cSecond.timerUpdate();
        QCOMPARE(percentLabel(cSecond)->text(), QString("50 %"));
    }

    // One click gives exactly one signal and leaves the dialog open; closing it is up to the
    // receiver.
    void cancelEmitsCanceled()
    {
        QtProgressDialog cDlg(nullptr);
        QSignalSpy cSpy(&cDlg, &QtProgressDialog::canceled);
        cDlg.startUp("x");
        cDlg.slot_showDialog();
        cDlg.findChild<QPushButton*>("pb_cancel")->click();
        QCOMPARE(cSpy.count(), 1);
        QVERIFY(cDlg.isVisible());
    }

    // Twelve spokes, the head up at first, alphas 255 down by 30 to 45.
    void spokesFadeBehindTheHead_data()
    {
        QTest::addColumn<int>("iTicks");
        QTest::newRow("first frame") << 0;
        QTest::newRow("after one tick") << 1;
        QTest::newRow("after five ticks") << 5;
    }

    void spokesFadeBehindTheHead()
    {
        QFETCH(int, iTicks);
        QtProgressWidget cWheel(nullptr);
        cWheel.resize(64, 64);
        for (int i = 0; i < iTicks; ++i)
            cWheel.updateAngle();
        const QImage cImage = cWheel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const CColorRepository cColors;
        const QColor cBack = cColors.GetColor(CColorRepository::AppBackgroundWindow, true);
        const QColor cFore = cColors.GetColor(CColorRepository::AppText, true);
        // The corner lies outside the wheel, so this confirms the background before any blend is
        // computed against it.
        QCOMPARE(QColor(cImage.pixel(1, 1)), cBack);
        // 255 - 30 k reaches 45 at k = 7; k = 8 would give 15, but the last four spokes stay at
        // 45.
        const int aAlpha[] = {255, 225, 195, 165, 135, 105, 75, 45, 45, 45, 45, 45};
        for (int k = 0; k < 12; ++k) {
            // The head moves 30 degrees clockwise per tick and spoke k trails it by 30 k degrees.
            // After one tick the head is at -60 and spoke 1 at -90, where the head was.
            const double dAngle = -90.0 + 30.0 * iTicks - 30.0 * k;
            const double dGot = spokeAlpha(cImage, dAngle, cBack, cFore);
            // Neighbouring alphas differ by 30 / 255, about 0.118, so a tolerance of 0.05 cannot
            // mistake one fading step for the next.
            QVERIFY2(std::abs(dGot - aAlpha[k] / 255.0) < 0.05,
                     qPrintable(QString("spoke %1: %2 instead of %3").arg(k).arg(dGot).arg(aAlpha[k] / 255.0)));
        }
    }

    void smallWheelShowsOnlyTheBackground()
    {
        QtProgressWidget cWheel(nullptr);
        // The height of 60 alone would leave room for spokes, so the narrow side has to suppress
        // them.
        cWheel.resize(15, 60);
        const QImage cImage = cWheel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb uBack = CColorRepository().GetColor(CColorRepository::AppBackgroundWindow, true).rgb();
        for (int y = 0; y < cImage.height(); ++y) {
            for (int x = 0; x < cImage.width(); ++x)
                QCOMPARE(cImage.pixel(x, y), uBack);
        }
    }

    // A red opaque and a half-transparent blue pixel.
    void imageOperations_data()
    {
        QTest::addColumn<bool>("bAlpha");
        QTest::addColumn<double>("dAmount");
        QTest::addColumn<int>("iSaturation");
        QTest::addColumn<int>("iRedAlpha");
        QTest::addColumn<int>("iBlueAlpha");
        // Amounts outside 0 to 1 are expected to act like the nearer end: -1 as 0, and 2 as 1.
        QTest::newRow("desaturate -1") << false << -1.0 << 255 << 255 << 128;
        QTest::newRow("desaturate 0") << false << 0.0 << 255 << 255 << 128;
        QTest::newRow("desaturate 0.5") << false << 0.5 << 128 << 255 << 128;
        QTest::newRow("desaturate 1") << false << 1.0 << 0 << 255 << 128;
        QTest::newRow("desaturate 2") << false << 2.0 << 0 << 255 << 128;
        QTest::newRow("alpha -1") << true << -1.0 << 255 << 255 << 128;
        QTest::newRow("alpha 0") << true << 0.0 << 255 << 255 << 128;
        // The amount scales the alpha a pixel already has: 128 becomes 64, and 255 becomes 127,
        // with the half cut off.
        QTest::newRow("alpha 0.5") << true << 0.5 << 255 << 127 << 64;
        QTest::newRow("alpha 1") << true << 1.0 << 255 << 0 << 0;
        QTest::newRow("alpha 2") << true << 2.0 << 255 << 0 << 0;
    }

    void imageOperations()
    {
        QFETCH(bool, bAlpha);
        QFETCH(double, dAmount);
        QFETCH(int, iSaturation);
        QFETCH(int, iRedAlpha);
        QFETCH(int, iBlueAlpha);
        // This format is not premultiplied, so a pixel keeps its colour at alpha 0 and its
        // saturation can still be checked there.
        QImage cImage(2, 1, QImage::Format_ARGB32);
        cImage.setPixel(0, 0, qRgba(255, 0, 0, 255));
        cImage.setPixel(1, 0, qRgba(0, 0, 255, 128));
        if (bAlpha)
            QtProgressWidget::setAlpha(cImage, dAmount);
        else
            QtProgressWidget::desaturate(cImage, dAmount);
        const QColor cRed = QColor::fromRgba(cImage.pixel(0, 0));
        const QColor cBlue = QColor::fromRgba(cImage.pixel(1, 0));
        QCOMPARE(cRed.hsvSaturation(), iSaturation);
        QCOMPARE(cBlue.hsvSaturation(), iSaturation);
        QCOMPARE(cRed.alpha(), iRedAlpha);
        QCOMPARE(cBlue.alpha(), iBlueAlpha);
        // Full value at every saturation means that desaturating runs towards white, not towards
        // grey.
        QCOMPARE(cRed.value(), 255);
        // A colour without saturation has no hue (Qt reports -1), so the hue is compared only
        // while some colour is left.
        if (iSaturation > 0) {
            QCOMPARE(cRed.hsvHue(), 0);
            QCOMPARE(cBlue.hsvHue(), 240);
        }
    }

    void imageOperationsLeaveOtherDepthsAlone_data()
    {
        QTest::addColumn<int>("iFormat");
        QTest::addColumn<QSize>("cSize");
        QTest::newRow("8 bit") << int(QImage::Format_Indexed8) << QSize(3, 3);
        QTest::newRow("16 bit") << int(QImage::Format_RGB16) << QSize(3, 3);
        QTest::newRow("24 bit") << int(QImage::Format_RGB888) << QSize(3, 3);
        QTest::newRow("empty") << int(QImage::Format_ARGB32) << QSize(0, 0);
    }

    void imageOperationsLeaveOtherDepthsAlone()
    {
        QFETCH(int, iFormat);
        QFETCH(QSize, cSize);
        QImage cImage(cSize, QImage::Format(iFormat));
        if (iFormat == QImage::Format_Indexed8) {
            // The colour table has to exist before the fill, which takes an index here: 1 selects
            // blue.
            cImage.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
            cImage.fill(1);
        } else {
            cImage.fill(QColor(200, 30, 30));
        }
        // copy() duplicates the pixels, so changes to cImage cannot reach the reference.
        const QImage cBefore = cImage.copy();
        QtProgressWidget::desaturate(cImage, 1.0);
        QtProgressWidget::setAlpha(cImage, 1.0);
        QCOMPARE(cImage, cBefore);
    }

    void screenshot()
    {
        QtProgressDialog cDlg(nullptr);
        cDlg.startUp("Reading the sensor's calibration data...");
        cDlg.setValue(42);
        // 42 % after 2000 ms gives an estimated total of 0.1 x 2000 / 0.42, about 476 ms, well
        // over the limit, so the dialog is shown for the picture.
        CClock::advanceMs(2000);
        cDlg.slot_showDialog();
        cDlg.timerUpdate();
        QCOMPARE(saveScreenshot(cDlg, "busydialog"), QString());
    }
};

// Supplies main with the QApplication that widgets need. The moc include has to follow the class,
// because Q_OBJECT is used in a source file.
QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
