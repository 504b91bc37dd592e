// The shared chart images: their size, the print colours around a render and
// the image file on the desktop.
#include "ChartExport.h"
#include "CWidgetBase.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A chart that paints its colour state and counts the switches.
class CColourChart : public CWidgetBase
{
public:
    // Keeps each call in order, so a test can see that the colours were switched on and then off
    // again, not merely how they ended up.
    void SetHardcopyColors(bool bOn) override
    {
        m_bPrint = bOn;
        lstSwitches << bOn;
    }
    void PaintToObj(QPainter& cPainter, QRect& cRect)
    {
        cRects << cRect;
        // Fills the whole rectangle, so any pixel of the image tells which colour state was active
        // during the paint.
        cPainter.fillRect(cRect, m_bPrint ? Qt::white : Qt::black);
    }
    bool m_bPrint = false;
    QList<bool> lstSwitches;
    QList<QRect> cRects;
};

} // namespace

class TestChartExport : public QObject
{
    Q_OBJECT

private slots:
    void imageSizes()
    {
        // Without the flag the given size is ignored and 800 x 600 comes back; with it the size is
        // passed through.
        QCOMPARE(ChartExport::imageSize(false, 10, 20), QSize(800, 600));
        QCOMPARE(ChartExport::imageSize(true, 1024, 300), QSize(1024, 300));
    }

    void renderSwitchesColoursAroundThePaint()
    {
        CColourChart cChart;
        const QImage cPrint = ChartExport::render(cChart, true, QSize(40, 30)).toImage();
        QCOMPARE(cChart.lstSwitches, (QList<bool>{true, false}));
        // The corners of a QRect are inclusive, so (39, 29) means 40 x 30 pixels.
        QCOMPARE(cChart.cRects.last(), QRect(QPoint(0, 0), QPoint(39, 29)));
        QCOMPARE(cPrint.pixelColor(20, 15), QColor(Qt::white));
        const QImage cScreen = ChartExport::render(cChart, false, QSize(40, 30)).toImage();
        // Still the two switches of the print render: a screen render makes none.
        QCOMPARE(cChart.lstSwitches.size(), 2);
        QCOMPARE(cScreen.pixelColor(20, 15), QColor(Qt::black));
        // No image to make: a null pixmap, the chart neither switched nor painted.
        for (const QSize& cEmpty : {QSize(0, 0), QSize(-5, 30), QSize(40, 0)})
            QVERIFY(ChartExport::render(cChart, true, cEmpty).isNull());
        QCOMPARE(cChart.lstSwitches.size(), 2);
        QCOMPARE(cChart.cRects.size(), 2);
    }

    void imageFileOnTheDesktopElseHome()
    {
        QImage cImage(64, 48, QImage::Format_RGB32);
        cImage.fill(Qt::darkCyan);
        const QString sDay = QDate::currentDate().toString("yyMMdd") + ".png";
        const QString sDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // Removes the desktop folder with its contents, so the first save has to fall back to the
        // home directory.
        QDir(sDesktop).removeRecursively();
        QString sFile;
        QVERIFY(ChartExport::saveToDesktop(cImage, sFile));
        QCOMPARE(sFile, QDir::homePath() + "/" + sDay);
        // PNG is lossless, so the file read back must equal the image exactly.
        QCOMPARE(QImage(sFile), cImage);
        QVERIFY(QDir().mkpath(sDesktop));
        QVERIFY(ChartExport::saveToDesktop(cImage, sFile));
        QCOMPARE(sFile, sDesktop + "/" + sDay);
        QVERIFY(QFileInfo::exists(sFile));
        // A folder that cannot take the file.
        QVERIFY(QFile::remove(sFile));
        // A directory that bears the file's name blocks the write. The save must then report
        // failure, although the desktop folder itself exists.
        QVERIFY(QDir().mkpath(sFile));
        QVERIFY(!ChartExport::saveToDesktop(cImage, sFile));
        QVERIFY(QDir(sFile).removeRecursively());
    }
};

// The widget and the pixmaps need the application object created here.
QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
