// The tile picture of the two multi-sensor windows on the clipboard, in an
// image file and on the printed page.
#include "CFontRepository.h"
#include "CPrintDialogs.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "MultiWindowShared.h"
#include "OTAMultiDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Exports the tile picture of MultiDlg and OTAMultiDlg and reads each result back from outside:
// the clipboard and the saved file as images, the printed page as a PDF that command line tools
// render or turn into text. The tests learn where a window saved its file from the text of its
// send_message signal. This struct opens the private channel index and panel refresh that
// scanAndAssign needs to fill a window. The desktop folder is state shared through the file
// system: init and cleanup reset its location and remove it, and a test that wants files there
// creates it first.
struct MultiDlgTestAccess
{
    // A reference, because assign() writes the channel through it before it calls update().
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
};

using MultiDlgTestSteps::scanAndAssign;

namespace {

typedef MultiDlgTestAccess M;

QString run(const QString& sProgram, const QStringList& lstArguments, int* piExit = nullptr)
{
    QProcess cProcess;
    cProcess.start(sProgram, lstArguments);
    // Waits without a limit; the default would give up after 30 seconds.
    cProcess.waitForFinished(-1);
    // A program that crashed gives -1, so a check for exit code 0 fails for it too.
    if (piExit != nullptr)
        *piExit = cProcess.exitStatus() == QProcess::NormalExit ? cProcess.exitCode() : -1;
    return QString::fromUtf8(cProcess.readAllStandardOutput());
}

// The smallest rectangle of the pixels of cImage inside cArea that fnMatch accepts.
template <typename TMatch>
QRect boundsOf(const QImage& cImage, const QRect& cWanted, TMatch fnMatch)
{
    // pixel() is valid only inside the image, and a rendered page may be a pixel smaller than the
    // area asked for.
    const QRect cArea = cWanted & cImage.rect();
    // Stays null, and so isEmpty(), when no pixel matches. Matches at (3,5) and (7,6) give x 3, y
    // 5, width 5, height 2.
    QRect cBounds;
    for (int y = cArea.top(); y <= cArea.bottom(); ++y) {
        for (int x = cArea.left(); x <= cArea.right(); ++x) {
            if (fnMatch(cImage.pixel(x, y)))
                cBounds |= QRect(x, y, 1, 1);
        }
    }
    return cBounds;
}

// Points the desktop folder of the test's HOME at sFolder; empty restores it.
void setDesktopFolder(const QString& sFolder)
{
    // QStandardPaths on Linux takes XDG_DESKTOP_DIR from this file, so a rewrite moves the desktop
    // folder for the running process. Without the file it is Desktop under the home folder.
    const QString sDirs = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/user-dirs.dirs";
    QFile::remove(sDirs);
    if (sFolder.isEmpty())
        return;
    QFile cFile(sDirs);
    if (cFile.open(QIODevice::WriteOnly))
        cFile.write(QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(sFolder).toUtf8());
}

} // namespace

class TestMultiExport : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init()
    {
        CVisaSensorTest::init();
        // Must come before the path is asked for: with a redirect still in place,
        // removeRecursively() below would act on the redirected folder.
        setDesktopFolder(QString());
        m_sDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QDir(m_sDesktop).removeRecursively();
    }
    void cleanup()
    {
        // imageFileNames ends with the desktop at /proc. QtTest runs cleanup after a failed check
        // too, so the redirect does not reach the next test.
        setDesktopFolder(QString());
        QDir(m_sDesktop).removeRecursively();
        CVisaSensorTest::cleanup();
    }

    void pictureSize_data();
    void pictureSize();
    void imageFileNames();
    void pageLayout_data();
    void pageLayout();
    void printedReport();

private:
    // A window with three channels that have shown values.
    static std::unique_ptr<MultiDlg> filledWindow()
    {
        auto pMulti = std::make_unique<MultiDlg>();
        scanAndAssign<MultiDlg, M>(
            *pMulti, {{"ZRM-Z00", "100", "", ""}, {"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}});
        return pMulti;
    }

    QString m_sDesktop;
};

void TestMultiExport::pictureSize_data()
{
    QTest::addColumn<bool>("bOta");
    QTest::addColumn<bool>("bCustom");
    QTest::addColumn<QSize>("cSize");
    // Every row asks for 1000 by 500; with bCustom false the picture must still come out at 800 by
    // 600.
    QTest::newRow("multi, size ignored") << false << false << QSize(800, 600);
    QTest::newRow("multi, custom size") << false << true << QSize(1000, 500);
    QTest::newRow("ota, size ignored") << true << false << QSize(800, 600);
    QTest::newRow("ota, custom size") << true << true << QSize(1000, 500);
}

void TestMultiExport::pictureSize()
{
    QFETCH(bool, bOta);
    QFETCH(bool, bCustom);
    QFETCH(QSize, cSize);
    std::unique_ptr<BaseDlg> pWindow;
    if (bOta)
        pWindow = std::make_unique<OTAMultiDlg>();
    else
        pWindow = filledWindow();
    // The signal is looked up by name on the object's real class, so a BaseDlg pointer is enough.
    QSignalSpy cMessages(pWindow.get(), SIGNAL(send_message(QString)));
    // Without this folder MultiDlg saves to the home folder, as imageFileNames shows.
    QVERIFY(QDir().mkpath(m_sDesktop));

    pWindow->copytoclipboard(true, bCustom, 1000, 500);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics copied to clipboard"));
    const QImage cCopied = QApplication::clipboard()->image();
    QCOMPARE(cCopied.size(), cSize);

    pWindow->savetofile(false, bCustom, 1000, 500);
    const QString sMessage = cMessages.last().at(0).toString();
    QVERIFY2(sMessage.startsWith(QStringLiteral("Graphics saved to ") + m_sDesktop + QLatin1Char('/')), qPrintable(sMessage));
    // "Graphics saved to " has 18 characters and the message ends in a period: "Graphics saved to
    // /d/a.png." gives "/d/a.png".
    const QString sFile = sMessage.mid(18).chopped(1);
    const QImage cSaved(sFile);
    QCOMPARE(cSaved.size(), cSize);
    // Images of different formats do not compare as plain pixels, so both are brought to RGB32
    // first.
    QCOMPARE(cSaved.convertToFormat(QImage::Format_RGB32), cCopied.convertToFormat(QImage::Format_RGB32));
    int iExit = -1;
    const QString sCheck = run(QStringLiteral("pngcheck"), {sFile}, &iExit);
    QVERIFY2(iExit == 0 && sCheck.startsWith(QStringLiteral("OK")), qPrintable(sCheck));
    // The tiles, not an empty picture.
    const QString sProblem =
        saveScreenshot(cSaved, bOta ? QStringLiteral("otamultidlg_image") : QStringLiteral("multidlg_image"));
    // The over-the-air window has no sensors assigned here, so a problem reported for its picture
    // is not counted.
    QVERIFY2(bOta || sProblem.isEmpty(), qPrintable(sProblem));
}

void TestMultiExport::imageFileNames()
{
    MultiDlg cMulti;
    QSignalSpy cMessages(&cMulti, &MultiDlg::send_message);
    const QString sDay = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString sHome = QDir::homePath() + QLatin1Char('/');
    // A file left by an earlier run would push the names expected below on to the next suffix.
    for (const QString& sName : {sDay + ".png", sDay + "_2.png"})
        QFile::remove(sHome + sName);

    // No desktop folder: the home folder; a second save keeps the first file.
    cMulti.savetofile(false, false, 0, 0);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics saved to %1.").arg(sHome + sDay + ".png"));
    cMulti.savetofile(false, true, 300, 200);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics saved to %1.").arg(sHome + sDay + "_2.png"));
    // The two saves had different sizes, so this shows that the second did not overwrite the
    // first.
    QCOMPARE(QImage(sHome + sDay + ".png").size(), QSize(800, 600));
    QCOMPARE(QImage(sHome + sDay + "_2.png").size(), QSize(300, 200));
    // cleanup removes only the desktop folder, so files in the home folder have to go here.
    for (const QString& sName : {sDay + ".png", sDay + "_2.png"})
        QVERIFY(QFile::remove(sHome + sName));

    // The over-the-air window names its files to the second.
    QVERIFY(QDir().mkpath(m_sDesktop));
    OTAMultiDlg cOta;
    QSignalSpy cOtaMessages(&cOta, &OTAMultiDlg::send_message);
    cOta.savetofile(false, false, 0, 0);
    cOta.savetofile(false, false, 0, 0);
    // Group 1 is the date and time, group 2 the suffix for a name already taken. The folder is
    // escaped because it may hold characters special to a pattern.
    const QRegularExpression cName(QStringLiteral("^Graphics saved to %1/(\\d{6}-\\d{6})(_2)?\\.png\\.$")
                                       .arg(QRegularExpression::escape(m_sDesktop)));
    const QRegularExpressionMatch cFirst = cName.match(cOtaMessages.at(0).at(0).toString());
    const QRegularExpressionMatch cSecond = cName.match(cOtaMessages.at(1).at(0).toString());
    QVERIFY2(cFirst.hasMatch() && cFirst.captured(2).isEmpty(), qPrintable(cOtaMessages.at(0).at(0).toString()));
    QVERIFY2(cSecond.hasMatch(), qPrintable(cOtaMessages.at(1).at(0).toString()));
    // Compares year and month only, so a day that changes after sDay was taken does no harm within
    // a month.
    QVERIFY(cFirst.captured(1).startsWith(sDay.mid(0, 4)));
    // Within the same second the second save gets "_2"; later a name of its own.
    QVERIFY(cSecond.captured(1) != cFirst.captured(1) || cSecond.captured(2) == QLatin1String("_2"));
    QCOMPARE(QDir(m_sDesktop).entryList(QDir::Files).size(), 2);

    // A folder that cannot take the file, for root too.
    setDesktopFolder(QStringLiteral("/proc"));
    // Makes sure the redirect is in force; otherwise the save below would go to the ordinary
    // desktop folder.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral("/proc"));
    cMulti.savetofile(false, false, 0, 0);
    // The home folder stands in for a missing desktop folder, not for one that exists and refuses
    // the file.
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Failed to save image."));
}

void TestMultiExport::pageLayout_data()
{
    QTest::addColumn<QSizeF>("cPageMm");
    QTest::newRow("A4: the width limits the box") << QSizeF(210, 297);
    // Side margins of 20 mm leave 170 mm, which at 4:3 asks for a height of 127.5 mm. Margins of
    // 15 mm at top and bottom leave only 70 mm, before the header rows are taken off.
    QTest::newRow("short page: the bottom margin limits it") << QSizeF(210, 100);
}

void TestMultiExport::pageLayout()
{
    QFETCH(QSizeF, cPageMm);
    // The page printed into a PDF at 300 dpi and read back at 300 dpi.
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("page.pdf"));
    QSize cPagePx;
    {
        QPdfWriter cWriter(sPdf);
        cWriter.setResolution(300);
        cWriter.setPageSize(QPageSize(cPageMm, QPageSize::Millimeter));
        // Without margins, width() and height() cover the whole page, so the area given to
        // printTiles matches cPageMm.
        cWriter.setPageMargins(QMarginsF(0, 0, 0, 0));
        cPagePx = QSize(cWriter.width(), cWriter.height());
        // A picture that is not 4:3 is stretched into the 4:3 box.
        QImage cPicture(1000, 500, QImage::Format_RGB32);
        cPicture.fill(qRgb(255, 0, 0));
        // Declared after the writer and so destroyed before it: the painter ends, then the file is
        // completed. pdftoppm needs the finished file, hence the inner scope.
        QPainter cPainter(&cWriter);
        MultiWindowShared::printTiles(cPainter, QRect(QPoint(0, 0), cPagePx), cPageMm, QStringLiteral("Title"), cPicture);
    }
    const QString sStem = cDir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                     QStringLiteral("-singlefile"), sPdf, sStem});
    const QImage cPage = QImage(sStem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(qAbs(cPage.width() - cPagePx.width()) <= 1 && qAbs(cPage.height() - cPagePx.height()) <= 1);
    // Pixels per millimetre, about 11.8 at 300 dpi. From here on the layout is worked out anew, as
    // the expectation for what printTiles drew.
    const double kx = cPagePx.width() / cPageMm.width();
    const double ky = cPagePx.height() / cPageMm.height();
    // Font metrics depend on the resolution of the paint device, so the line height is measured on
    // a second writer set like the first.
    QPdfWriter cProbe(cDir.filePath(QStringLiteral("probe.pdf")));
    cProbe.setResolution(300);
    const int iLine = QFontMetrics(CFontRepository::GetExactFont(int(3.0 * ky)), &cProbe).height();
    // A header row is one and a half line heights in whole pixels: a line of 41 gives 61.
    const int L = 3 * iLine / 2;
    const int X = int(20 * kx);
    const int Y = int(15 * ky);
    const int Wp = cPagePx.width() - 2 * X;
    const int B = cPagePx.height() - Y;
    // The box starts six rows below the top margin.
    const int T = Y + 6 * L;
    // The largest 4:3 box that fits both ways: three quarters of the width between the margins, or
    // the height left above the bottom margin if that is less.
    const int bh = qMin(3 * Wp / 4, B - T);
    const int bw = 4 * bh / 3;
    const QRect cBox(int((Wp - bw) * 0.5 + X), T, bw, bh);
    const int S = int(15 * kx);
    const QRect cLogo(int(X + Wp * 0.5 - S / 2), B - S, S, S);

    // Edges within a pixel of the computed ones.
    const auto fNear = [](const QRect& cFound, const QRect& cExpected) {
        return qAbs(cFound.left() - cExpected.left()) <= 1 && qAbs(cFound.top() - cExpected.top()) <= 1
            && qAbs(cFound.right() - cExpected.right()) <= 1 && qAbs(cFound.bottom() - cExpected.bottom()) <= 1;
    };
    // On the short page the logo covers the middle of the box's lower edge; the red left beside it
    // still gives the full bounds.
    const QRect cRed = boundsOf(cPage, cPage.rect(), [](QRgb u) { return qRed(u) > 200 && qGreen(u) < 60 && qBlue(u) < 60; });
    QVERIFY2(fNear(cRed, cBox), qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(cRed.x()).arg(cRed.y()).arg(cRed.width()).arg(cRed.height())));
    // The logo (blue) fills its square centred on the bottom margin, over the
    // box when the page is short.
    const QRect cBlue = boundsOf(cPage, cPage.rect(), [](QRgb u) { return qBlue(u) > qRed(u) + 50; });
    // (The logo's rounded square leaves a few transparent pixels at its edges.)
    QVERIFY2(cLogo.adjusted(-1, -1, 1, 1).contains(cBlue) && cBlue.width() > S * 9 / 10 && cBlue.bottom() >= B - 10
                 && qAbs(cBlue.center().x() - (X + Wp / 2)) <= 2,
             qPrintable(QStringLiteral("logo %1,%2 %3x%4").arg(cBlue.x()).arg(cBlue.y()).arg(cBlue.width()).arg(cBlue.height())));
    const auto fInk = [](QRgb u) { return qGray(u) < 240; };
    // Nothing may be printed below the bottom margin, across the full page width.
    QVERIFY(boundsOf(cPage, QRect(0, B, cPagePx.width(), cPagePx.height() - B), fInk).isEmpty());
    // The header's rule from the left to the right margin, one row down.
    const QRect cRule = boundsOf(cPage, QRect(0, Y + L - 2, cPagePx.width(), 5), [](QRgb u) { return qGray(u) < 200; });
    // The strip searched is five rows high, from Y + L - 2 to Y + L + 2, so a height of at most 3
    // tells a thin rule from a filled area.
    QVERIFY2(cRule.left() <= X + 1 && cRule.right() >= X + Wp - 1 && cRule.height() <= 3,
             qPrintable(QStringLiteral("rule %1,%2 %3x%4 at %5").arg(cRule.x()).arg(cRule.y()).arg(cRule.width()).arg(cRule.height()).arg(Y + L)));
    // Title and date in their rows above the box.
    QVERIFY(!boundsOf(cPage, QRect(X, Y, Wp / 3, L - 2), fInk).isEmpty());
    // The right third of the third row, between 2 * L and 3 * L below the top margin.
    QVERIFY(!boundsOf(cPage, QRect(X + 2 * Wp / 3, Y + 2 * L, Wp / 3, L), fInk).isEmpty());
    // The last three of the six header rows stay blank.
    QVERIFY(boundsOf(cPage, QRect(X, Y + 3 * L, Wp, T - Y - 3 * L), fInk).isEmpty());
}

void TestMultiExport::printedReport()
{
    std::unique_ptr<MultiDlg> pMulti = filledWindow();
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("tiles.pdf"));
    CScriptedPrintDialogs cDialogs;
    // A cancelled dialog prints nothing.
    pMulti->hardcopy(false, 0, 0);
    // No path has been pushed yet, so this dialog counts as cancelled, but it is still recorded.
    // That is why the next one makes two.
    QCOMPARE(cDialogs.requests().size(), 1);
    QVERIFY(!QFile::exists(sPdf));
    // The pushed path is the answer to the next dialog, which then prints into that file.
    cDialogs.push(sPdf);
    pMulti->hardcopy(true, 1000, 500);
    QCOMPARE(cDialogs.requests().size(), 2);
    const CPrintDialogs::Request& cRequest = cDialogs.requests().last();
    QCOMPARE(cRequest.pParent.data(), static_cast<QWidget*>(pMulti.get()));
    QCOMPARE(cRequest.iResolution, 300);
    QCOMPARE(cRequest.sCreator, QStringLiteral("V&K Lumetra"));
    QCOMPARE(cRequest.eOrientation, QPageLayout::Portrait);
    QCOMPARE(cRequest.eColorMode, QPrinter::Color);
    int iExit = -1;
    const QString sInfo = run(QStringLiteral("pdfinfo"), {sPdf}, &iExit);
    QCOMPARE(iExit, 0);
    // The newline in the pattern keeps a count such as 10 from passing as 1.
    QVERIFY2(sInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(sInfo));
    // "-" sends the text to standard output, which run() returns. Finding the words there shows
    // that they were printed as text and not as part of a picture.
    const QString sText = run(QStringLiteral("pdftotext"), {sPdf, QStringLiteral("-")});
    for (const char* pszPart : {"Multi-Channel Printout", "V&K Lumetra"})
        QVERIFY2(sText.contains(QLatin1String(pszPart)), qPrintable(pszPart + QStringLiteral(" in ") + sText));
    const QString sStem = cDir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                     QStringLiteral("-singlefile"), sPdf, sStem});
    const QImage cPage(sStem + QStringLiteral(".png"));
    QVERIFY(!cPage.isNull());
    const QString sProblem = saveScreenshot(cPage, QStringLiteral("multidlg_printout"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));

    OTAMultiDlg cOta;
    const QString sOtaPdf = cDir.filePath(QStringLiteral("ota.pdf"));
    // The same scripted dialogs serve the other window, so it needs a path of its own.
    cDialogs.push(sOtaPdf);
    cOta.hardcopy(false, 0, 0);
    QVERIFY2(run(QStringLiteral("pdftotext"), {sOtaPdf, QStringLiteral("-")}).contains(QLatin1String("OTA Multi-Channel Printout")),
             qPrintable(sOtaPdf));
}

QTEST_MAIN(TestMultiExport)
#include "tst_multiexport.moc"
