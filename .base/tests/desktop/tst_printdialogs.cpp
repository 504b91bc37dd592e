/*
 * Runs the print dialog call against a script whose answers are PDF paths. An accepted call
 * redirects the caller's printer to the pushed path, and the test then paints a page to prove that
 * the printer really writes there. Cancelled calls return false and leave the printer without an
 * output file. Requests record the printer's settings as they were passed in.
 */
#include "CPrintDialogs.h"

#include <QtTest>
#include <QtWidgets>

class TestPrintDialogs : public QObject
{
    Q_OBJECT

private slots:
    void acceptedDialogPrintsToTheScriptedPdf()
    {
        QTemporaryDir cDir;
        const QString sPdf = cDir.filePath("page.pdf");
        QWidget cParent;
        CScriptedPrintDialogs cScript;
        cScript.push(sPdf);
        cScript.push(QString());

        // These settings have to be made before exec, since the request checked below records them
        // from the printer.
        QPrinter cPrinter(QPrinter::HighResolution);
        cPrinter.setCreator("Creator X");
        cPrinter.setResolution(300);
        cPrinter.setPageOrientation(QPageLayout::Landscape);
        cPrinter.setColorMode(QPrinter::GrayScale);
        QVERIFY(CPrintDialogs::exec(&cPrinter, &cParent));
        QCOMPARE(cPrinter.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(cPrinter.outputFileName(), sPdf);
        {
            // The scope ends the painting, which completes the PDF, before the file is opened for
            // reading.
            QPainter cPainter(&cPrinter);
            QVERIFY(cPainter.isActive());
            cPainter.drawText(100, 100, "page");
        }
        QFile cFile(sPdf);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes.
        QVERIFY(cFile.read(5) == "%PDF-");

        // An empty answer, and any dialog beyond the script, cancel.
        QPrinter cSecond;
        QVERIFY(!CPrintDialogs::exec(&cSecond, nullptr));
        QVERIFY(!CPrintDialogs::exec(&cSecond, nullptr));
        QVERIFY(cSecond.outputFileName().isEmpty());

        const QList<CPrintDialogs::Request>& lstShown = cScript.requests();
        QCOMPARE(lstShown.size(), 3);
        QCOMPARE(lstShown[0].pParent.data(), &cParent);
        QCOMPARE(lstShown[0].sCreator, QString("Creator X"));
        QCOMPARE(lstShown[0].iResolution, 300);
        QCOMPARE(lstShown[0].eOrientation, QPageLayout::Landscape);
        QCOMPARE(lstShown[0].eColorMode, QPrinter::GrayScale);
        QVERIFY(lstShown[1].pParent.isNull());
    }
};

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
