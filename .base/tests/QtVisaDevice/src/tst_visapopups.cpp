// The two message boxes, answered by a click as a user would.
#include "VisaPopups.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

// Both functions under test return only once their box is closed, so a test first queues its
// answer with answerBox() and then makes the call. The box's own event loop runs the queued
// answer, which fills the three members and closes the box; the comparisons after the call read
// those members.
class TestVisaPopups : public QObject
{
    Q_OBJECT

private slots:
    void messagePopup();
    void confirmPopup_data();
    void confirmPopup();

private:
    // Runs fAnswer on the message box as soon as it is shown; the box's title,
    // text and buttons are kept for the test.
    void answerBox(std::function<void(QMessageBox*)> fAnswer)
    {
        // A zero timer fires at the next turn of an event loop, and that loop is the box's own.
        // Queued after the call, the answer would come too late.
        QTimer::singleShot(0, this, [this, fAnswer]() {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(pBox);
            m_sTitle = pBox->windowTitle();
            m_sText = pBox->text();
            m_cButtons = pBox->standardButtons();
            QVERIFY(!pBox->parent());
            fAnswer(pBox);
        });
    }

    QString m_sTitle;
    QString m_sText;
    QMessageBox::StandardButtons m_cButtons;
};

void TestVisaPopups::messagePopup()
{
    answerBox([](QMessageBox* pBox) { pBox->button(QMessageBox::Ok)->click(); });
    QCOMPARE(MessagePopup("Firmware", "Update done."), int(QMessageBox::Ok));
    QCOMPARE(m_sTitle, QString("Firmware"));
    QCOMPARE(m_sText, QString("Update done."));
    QCOMPARE(m_cButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestVisaPopups::confirmPopup_data()
{
    QTest::addColumn<int>("iAnswer");
    QTest::addColumn<bool>("bResult");
    // The result is inverted: Yes gives false, while No and a box closed without a choice give
    // true.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << false;
    QTest::newRow("No") << int(QMessageBox::No) << true;
    // NoButton marks the row that presses Escape; the box has no such button to click.
    QTest::newRow("closed") << int(QMessageBox::NoButton) << true;
}

void TestVisaPopups::confirmPopup()
{
    QFETCH(int, iAnswer);
    QFETCH(bool, bResult);
    answerBox([iAnswer](QMessageBox* pBox) {
        if (iAnswer == QMessageBox::NoButton)
            QTest::keyClick(pBox, Qt::Key_Escape);
        else
            pBox->button(QMessageBox::StandardButton(iAnswer))->click();
    });
    QCOMPARE(ConfirmPopup("Delete", "Delete the file?"), bResult);
    QCOMPARE(m_sText, QString("Delete the file?"));
    QCOMPARE(m_cButtons, QMessageBox::Yes | QMessageBox::No);
}

QTEST_MAIN(TestVisaPopups)
#include "tst_visapopups.moc"
