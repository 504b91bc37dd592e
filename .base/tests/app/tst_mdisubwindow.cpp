/*
 * Tests how QMdiSubWindowX answers a request to close: it refuses the close event and hides
 * instead, asking first when its title shows a run. Each test puts a CTestWindow into a sub-window
 * inside its own QMdiArea. Message boxes are answered from a script queued before close() is
 * called, since the question is asked inside that call. Signals are collected in order, so the
 * tests pin down both which are sent and when.
 */
#include "CMessageBoxes.h"
#include "CTestWindow.h"
#include "QMdiSubWindowX.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

// Makes the button type known to Qt's meta-type system, through which addColumn and QFETCH pass
// their values.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestMdiSubWindow : public QObject
{
    Q_OBJECT

private slots:
    // The question comes only for a title that shows a run; only Yes stops and hides.
    void closeRequest_data()
    {
        QTest::addColumn<QString>("sTitle");
        QTest::addColumn<QMessageBox::StandardButton>("eAnswer");
        QTest::addColumn<bool>("bAsked");
        QTest::addColumn<bool>("bVisible");
        QTest::addColumn<QStringList>("lstSignals");
        const QStringList lstHidden = {"window_closed"};
        // The order counts: the run is stopped before the window reports itself closed.
        const QStringList lstStopped = {"stop_from_close", "window_closed"};
        // A Yes is queued here as well, but no question may use it up.
        QTest::newRow("idle window") << "Trace" << QMessageBox::Yes << false << false << lstHidden;
        QTest::newRow("running, No") << "Trace  RUNNING" << QMessageBox::No << true << true << QStringList();
        QTest::newRow("running, Yes") << "Trace  RUNNING" << QMessageBox::Yes << true << false << lstStopped;
        // NoButton stands for a box closed without an answer and has to act like No.
        QTest::newRow("running, dismissed") << "Trace  RUNNING" << QMessageBox::NoButton << true << true
                                            << QStringList();
        // "xRuNx" shows that the letters "run" count in any case and also inside a word.
        QTest::newRow("mixed case inside, Yes") << "xRuNx" << QMessageBox::Yes << true << false << lstStopped;
        QTest::newRow("mixed case inside, No") << "xRuNx" << QMessageBox::No << true << true << QStringList();
    }

    void closeRequest()
    {
        QFETCH(QString, sTitle);
        QFETCH(QMessageBox::StandardButton, eAnswer);
        QFETCH(bool, bAsked);
        QFETCH(bool, bVisible);
        QFETCH(QStringList, lstSignals);

        QMdiArea cArea;
        // The guarded pointer turns null if the sub-window is deleted, which the end of the test
        // looks at.
        QPointer<QMdiSubWindowX> pSub = new QMdiSubWindowX(&cArea);
        // With this attribute an accepted close would delete the sub-window, so a wrongly accepted
        // close cannot go unnoticed.
        pSub->setAttribute(Qt::WA_DeleteOnClose);
        CTestWindow* pWindow = new CTestWindow;
        pSub->setWidget(pWindow);
        cArea.addSubWindow(pSub);
        pSub->setWindowTitle(sTitle);
        cArea.show();
        pSub->show();
        QStringList lstSeen;
        connect(pSub, &QMdiSubWindowX::stop_from_close, [&] { lstSeen << "stop_from_close"; });
        connect(pSub, &QMdiSubWindowX::window_closed, [&] {
            // Visibility is read at the moment of the signal: the window has to be hidden before
            // window_closed is sent, or the recorded text differs from the expected one.
            lstSeen << (pSub->isVisible() ? "window_closed while visible" : "window_closed");
        });

        CScriptedMessageBoxes cScript;
        cScript.push(eAnswer);
        // close() gives false in each row, also where the window disappears, because it is hidden
        // and not closed.
        QVERIFY(!pSub->close());
        QCOMPARE(lstSeen, lstSignals);
        QCOMPARE(pSub->isVisible(), bVisible);
        QCOMPARE(cScript.requests().size(), bAsked ? 1 : 0);
        if (bAsked) {
            const CMessageBoxes::Request& cAsked = cScript.requests().first();
            QCOMPARE(cAsked.eKind, CMessageBoxes::Question);
            QCOMPARE(cAsked.pParent.data(), pSub.data());
            QCOMPARE(cAsked.sTitle, QString("V&K Lumetra"));
            QCOMPARE(cAsked.sText, QString("Do you want to terminate this measurement ?"));
            QCOMPARE(cAsked.eButtons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(cAsked.eDefault, QMessageBox::No);
        }
        // The close was refused: nothing is deleted, even with delete-on-close set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A pending deletion has been carried out by the call above, so a pointer that is still
        // set proves there was none.
        QVERIFY(pSub);
        QCOMPARE(pSub->widget(), pWindow);
    }

    void shownAgainWithTheSameWindow()
    {
        QMdiArea cArea;
        QMdiSubWindowX* pSub = new QMdiSubWindowX(&cArea);
        CTestWindow* pWindow = new CTestWindow;
        pSub->setWidget(pWindow);
        cArea.addSubWindow(pSub);
        pSub->setWindowTitle("Trace");
        cArea.show();
        pSub->show();
        pSub->resize(300, 200);
        // A changed label marks the content; finding it after the second show() proves that the
        // window was kept and not built anew.
        pWindow->m_pLabel->setText("state kept");
        QSignalSpy cClosed(pSub, &QMdiSubWindowX::window_closed);
        pSub->close();
        QVERIFY(!pSub->isVisible());
        pSub->show();
        QVERIFY(pSub->isVisible());
        QCOMPARE(pSub->widget(), pWindow);
        QCOMPARE(pWindow->m_pLabel->text(), QString("state kept"));
        QCOMPARE(pSub->size(), QSize(300, 200));
        pSub->close();
        // One signal for each of the two closes, so showing the window again does not use it up.
        QCOMPARE(cClosed.count(), 2);
    }

    void screenshot()
    {
        QMdiArea cArea;
        cArea.resize(480, 320);
        QMdiSubWindowX* pSub = new QMdiSubWindowX(&cArea);
        pSub->setWidget(new CTestWindow);
        cArea.addSubWindow(pSub);
        pSub->setWindowTitle("Test");
        pSub->setGeometry(20, 20, 300, 180);
        cArea.show();
        pSub->show();
        QCOMPARE(saveScreenshot(cArea, "mdisubwindow"), QString());
    }
};

QTEST_MAIN(TestMdiSubWindow)
#include "tst_mdisubwindow.moc"
