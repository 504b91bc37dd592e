// The data logger's printout, saved data and clipboard copy, on a log of
// three channels.
#include "CFileDialogs.h"
#include "CLogCapture.h"
#include "CPrintDialogs.h"
#include "ChartExport.h"
#include "CClock.h"
#include "DataLogFixture.h"
#include "LogReader.h"
#include "RecordingDevice.h"

#include <QApplication>
#include <QClipboard>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace DataLogFixture;

namespace {

// A4 at 300 dpi without page margins.
const QRect s_cA4(0, 0, 2480, 3508);
// The same page in millimetres. The printout gets both sizes and so can turn millimetres into
// pixels: 2480 / 210 is about 11.8 pixels per mm, which is 300 dpi.
const QSizeF s_cA4Mm(210.0, 297.0);

// Three channels over 30 s of a capture time of 1 h.
void logSome(DataLogDlg& cDlg)
{
    prepare(cDlg);
    // Replaces the hour set by prepare with 2 days, 3 h and 4 min, or 183840 s. The printed log
    // time and the spacing of the saved points follow from this value.
    control<QSpinBox>(cDlg, "sb_days")->setValue(2);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(3, 4));
    cDlg.gui_start();
    for (int i = 0; i < 300; ++i) {
        // The times run from 0 to 29.9 s. The second channel stays within 3 to 5 and the third
        // within -31 to -29, and the check of the saved data relies on these ranges.
        const double t = 0.1 * i;
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1.5 + std::sin(t)), t);
        cDlg.slot_datasink_receive_data("Continuous:Average:1", 4 + std::cos(t), t);
        cDlg.slot_datasink_receive_data("Continuous:Lev:dBm", -30 + std::sin(2 * t), t);
    }
}

// Paints the chart as a reference for the clipboard tests. The colours are switched back
// afterwards, so the order of calls does not affect later images.
QImage screenImage(CWidgetLog& cChart, bool bPrintColors, const QSize& cSize)
{
    cChart.SetHardcopyColors(bPrintColors);
    QImage cImage(cSize, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is returned.
        QPainter cPainter(&cImage);
        QRect cRect(0, 0, cSize.width(), cSize.height());
        cChart.PaintToObj(cPainter, cRect);
    }
    cChart.SetHardcopyColors(false);
    return cImage;
}

} // namespace

class TestDataLogExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Reset before and after each test, so that a clock mode set by one does not reach the
        // next.
        CClock::reset();
        CClock::setManual(true);
    }
    void cleanup() { CClock::reset(); }
    void printoutOnA4At300Dpi();
    void printoutBoxOnAShortPage();
    void hardcopyThroughThePrintDialog();
    void savedDataAddsCsvOnlyWithoutSuffix();
    void clipboardInPrintOrScreenColours_data();
    void clipboardInPrintOrScreenColours();
    void exportsWithoutAnImageSaySo_data();
    void exportsWithoutAnImageSaySo();

private:
    // Shared by the tests of this class, which is why each uses file names of its own. The folder
    // is removed with the object.
    QTemporaryDir m_cDir;
};

void TestDataLogExport::printoutOnA4At300Dpi()
{
    DataLogDlg cDlg;
    logSome(cDlg);
    // One chart with the 4:3 ratio of the box and one much wider, so that both the plain and the
    // stretched case are covered.
    for (const QSize cChartSize : {QSize(800, 600), QSize(1000, 300)}) {
        CRecordingDevice cPage(s_cA4.width(), s_cA4.height(), 300);
        {
            QPainter cPainter(&cPage);
            cDlg.printReport(cPainter, s_cA4, s_cA4Mm, cChartSize);
        }
        for (const char* pszText : {"Data Log Printout", "V&K Lumetra", "Settings", "Log Time:",
                                    "2 days, 3 h, 4 min"})
            QVERIFY2(!cPage.textsWith(pszText).isEmpty(), pszText);
        // Margins 20 mm (236 px) and 15 mm (177 px): a 4:3 box as wide as the
        // content, then the logo of 15 mm centred at the bottom.
        QCOMPARE(cPage.pixmaps().size(), 2);
        const QRectF cBox = cPage.pixmaps()[0].cTarget;
        // With 236 px on either side, 2480 - 2 * 236 = 2008 px remain for the width, and 2008 * 3
        // / 4 = 1506 px follow for the height.
        QCOMPARE(cBox.left(), 236.0);
        QCOMPARE(cBox.width(), 2008.0);
        QCOMPARE(cBox.height(), 1506.0);
        QVERIFY(cBox.top() > 177.0 + 5 * 30);
        // Another aspect ratio is fitted into the box first, then stretched over it.
        const QSize cFitted = cChartSize.scaled(2008, 1506, Qt::KeepAspectRatio);
        // The 800 x 600 chart fills the box with 2008 x 1506. The 1000 x 300 chart is limited by
        // the width and gives 2008 x 602, which is then drawn over the full box.
        QCOMPARE(cPage.pixmaps()[0].cSize, cFitted);
        // The bottom margin starts at 3508 - 177 = 3331, so the logo's top is 177 px above that.
        // Its left edge is (2480 - 177) / 2 = 1151.5, rounded to 1152.
        QCOMPARE(cPage.pixmaps()[1].cTarget, QRectF(1152, 3331 - 177, 177, 177));
    }

    // The same on a PDF page.
    const QString sPdf = m_cDir.filePath("report.pdf");
    {
        QPdfWriter cWriter(sPdf);
        cWriter.setResolution(300);
        cWriter.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the paintable area is the whole page, as on the recording device above;
        // the report keeps its own margins.
        cWriter.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter cPainter(&cWriter);
        const QPageLayout cLayout = cWriter.pageLayout();
        QCOMPARE(cLayout.paintRectPixels(300).height(), s_cA4.height());
        cDlg.printReport(cPainter, cLayout.paintRectPixels(300), cLayout.paintRect(QPageLayout::Millimeter).size(), QSize(800, 600));
    }
    QFile cFile(sPdf);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    QVERIFY(cFile.read(5) == "%PDF-");
    QVERIFY2(cFile.size() > 20000, qPrintable(QString::number(cFile.size())));
}

void TestDataLogExport::printoutBoxOnAShortPage()
{
    DataLogDlg cDlg;
    CRecordingDevice cPage(3508, 2480, 300);
    {
        QPainter cPainter(&cPage);
        cDlg.printReport(cPainter, QRect(0, 0, 3508, 2480), QSizeF(297.0, 210.0), QSize(800, 600));
    }
    // Landscape: the room below the rows decides the height.
    const QRectF cBox = cPage.pixmaps()[0].cTarget;
    // The bottom margin of 177 px is the limit here. The width follows from the height at 4:3, and
    // the box is centred in the 3508 - 472 = 3036 px between the side margins.
    QCOMPARE(cBox.bottom(), 2480.0 - 177);
    QCOMPARE(int(cBox.width()), int(cBox.height()) * 4 / 3);
    QCOMPARE(int(cBox.left()), 236 + (3508 - 472 - int(cBox.width())) / 2);
}

void TestDataLogExport::hardcopyThroughThePrintDialog()
{
    DataLogDlg cDlg;
    logSome(cDlg);
    const QString sPdf = m_cDir.filePath("printed.pdf");
    CScriptedPrintDialogs cDialogs;
    // The answers are used in the order of the calls: an empty path cancels the first dialog, the
    // second one prints to the PDF.
    cDialogs.push(QString());
    cDialogs.push(sPdf);
    // With the first argument false the 0 x 0 is not taken as the image size, so the dialog is
    // still shown. With true the same size is refused before any dialog, as
    // exportsWithoutAnImageSaySo shows.
    cDlg.hardcopy(false, 0, 0);
    QVERIFY(!QFileInfo::exists(sPdf));
    cDlg.hardcopy(true, 400, 400);
    QVERIFY(QFileInfo(sPdf).size() > 20000);
    QCOMPARE(cDialogs.requests().size(), 2);
    const CPrintDialogs::Request& cShown = cDialogs.requests()[1];
    QCOMPARE(cShown.pParent.data(), &cDlg);
    QCOMPARE(cShown.sCreator, QString("V&K Lumetra"));
    QCOMPARE(cShown.iResolution, 300);
    QCOMPARE(cShown.eOrientation, QPageLayout::Portrait);
    QCOMPARE(cShown.eColorMode, QPrinter::Color);
    // The log goes on.
    QVERIFY(cDlg.logRunning());
}

void TestDataLogExport::savedDataAddsCsvOnlyWithoutSuffix()
{
    DataLogDlg cDlg;
    logSome(cDlg);
    cDlg.gui_stop();
    CScriptedFileDialogs cDialogs;
    // Two answers for three calls: the third dialog has none left and counts as cancelled, yet its
    // request is still recorded.
    cDialogs.push(m_cDir.filePath("plain"));
    cDialogs.push(m_cDir.filePath("other.txt"));
    cDlg.savedata(";");
    cDlg.savedata(";");
    cDlg.savedata(";"); // cancelled
    QCOMPARE(cDialogs.requests().size(), 3);
    QCOMPARE(cDialogs.requests()[0].sTitle, QString("Save data as"));
    QCOMPARE(cDialogs.requests()[0].sFolder, QString("data.csv"));
    QCOMPARE(cDialogs.requests()[0].sFilter, QString("Text (*.csv *.txt)"));
    QVERIFY(!QFileInfo::exists(m_cDir.filePath("plain")));
    QVERIFY(QFileInfo::exists(m_cDir.filePath("other.txt")));
    // The name without a suffix was saved as plain.csv, while other.txt kept its own. The file is
    // read in C notation, whatever the system's locale.
    const CLogTable cTable = readLog(m_cDir.filePath("plain.csv"), "chart", QLocale::c());
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstHeader.mid(0, 10),
             (QStringList{"Time", "Average0", "Min0", "Max0", "Average1", "Min1", "Max1", "Average2", "Min2", "Max2"}));
    // 30 s of a capture time of 2 days 3:04: points of 9.192 s, three of them complete.
    QCOMPARE(cTable.lstValues.size(), 3);
    const QList<double>& lstRow = cTable.lstValues[0];
    // The capture time is divided into 20000 points, 183840 / 20000 = 9.192 s each. 29.9 s of data
    // complete three of them, and the first carries the time at its end.
    QCOMPARE(lstRow[0], 183840.0 / 20000);
    QCOMPARE(lstRow.size(), 10);
    // Column 0 is the time, followed by average, minimum and maximum per channel. Columns 4 and 7
    // are therefore the averages of the second and third channel.
    QVERIFY(lstRow[4] >= 3.0 && lstRow[4] <= 5.0);
    QVERIFY(lstRow[7] >= -31.0 && lstRow[7] <= -29.0);
}

void TestDataLogExport::clipboardInPrintOrScreenColours_data()
{
    QTest::addColumn<bool>("bNoInvert");
    QTest::addColumn<bool>("bCustom");
    QTest::addColumn<QSize>("cSize");
    // This row leaves the custom size off and still expects 800 x 600; the other one asks for its
    // own size.
    QTest::newRow("print colours, 800 x 600") << false << false << QSize(800, 600);
    QTest::newRow("screen colours, 640 x 200") << true << true << QSize(640, 200);
}

void TestDataLogExport::clipboardInPrintOrScreenColours()
{
    QFETCH(bool, bNoInvert);
    QFETCH(bool, bCustom);
    QFETCH(QSize, cSize);
    DataLogDlg cDlg;
    logSome(cDlg);
    CWidgetLog& cChart = *cDlg.chart();
    const QImage cScreen = screenImage(cChart, false, cSize);
    const QImage cPrint = screenImage(cChart, true, cSize);
    // If both colour sets gave the same image, the comparison with the clipboard would prove
    // nothing.
    QVERIFY(cScreen != cPrint);
    QSignalSpy cMessages(&cDlg, &DataLogDlg::send_message);
    cDlg.copytoclipboard(bNoInvert, bCustom, cSize.width(), cSize.height());
    // Brought to the format of the reference images, because the clipboard may return another one.
    const QImage cCopied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(cCopied.size(), cSize);
    QVERIFY(cCopied == (bNoInvert ? cScreen : cPrint));
    // The chart on the screen is back in its screen colours.
    QVERIFY(screenImage(cChart, false, cSize) == cScreen);
    QCOMPARE(cMessages.size(), 1);
    QCOMPARE(cMessages[0][0].toString(), QString("Graphics copied to clipboard"));
}

void TestDataLogExport::exportsWithoutAnImageSaySo_data()
{
    QTest::addColumn<QSize>("cSize");
    QTest::newRow("0 x 0") << QSize(0, 0);
    QTest::newRow("negative width") << QSize(-5, 600);
    QTest::newRow("no height") << QSize(800, 0);
}

void TestDataLogExport::exportsWithoutAnImageSaySo()
{
    QFETCH(QSize, cSize);
    DataLogDlg cDlg;
    logSome(cDlg);
    CLogCapture cLog;
    QSignalSpy cMessages(&cDlg, &DataLogDlg::send_message);
    // A known text on the clipboard shows afterwards that the refused copy did not touch it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    cDlg.copytoclipboard(true, true, cSize.width(), cSize.height());
    QCOMPARE(cMessages.size(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    const QString sSize = QStringLiteral("%1 x %2").arg(cSize.width()).arg(cSize.height());
    QCOMPARE(cLog.takeErrors(),
             QStringList{"Cannot copy the data log to the clipboard: no image of " + sSize + " pixels."});
    // The printout neither asks for a printer.
    CScriptedPrintDialogs cDialogs;
    // A path is ready, so a dialog opened by mistake would go through and show up as a request
    // instead of passing as cancelled.
    cDialogs.push(m_cDir.filePath("never.pdf"));
    cDlg.hardcopy(true, cSize.width(), cSize.height());
    QCOMPARE(cDialogs.requests().size(), 0);
    QCOMPARE(cLog.takeErrors(), QStringList{"Cannot print the data log: no image of " + sSize + " pixels."});
}

// Windows, the clipboard and painting need a full QApplication, which this macro creates.
QTEST_MAIN(TestDataLogExport)
#include "tst_datalogexport.moc"
