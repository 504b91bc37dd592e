/*
 * Calls the static message box functions while a scripted object answers in place of the user. The
 * pushed button answers the first box, the later boxes find the script used up, and each of the
 * three leaves a request with its kind, texts and buttons for the checks at the end.
 */
#include "CMessageBoxes.h"

#include <QtTest>
#include <QtWidgets>

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersRecordEachBox()
    {
        QWidget cParent;
        CScriptedMessageBoxes cScript;
        cScript.push(QMessageBox::Yes);
        QCOMPARE(CMessageBoxes::question(&cParent, "Title", "Sure ?", QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No),
                 QMessageBox::Yes);
        // Beyond the script the box is dismissed.
        QCOMPARE(CMessageBoxes::warning(nullptr, "Careful", "Hot"), QMessageBox::NoButton);
        // NoButton is not among the buttons of the box, so a dismissed box can be told from one
        // answered with Ok.
        QCOMPARE(CMessageBoxes::information(nullptr, "Note", "Done"), QMessageBox::NoButton);

        const QList<CMessageBoxes::Request>& lstAsked = cScript.requests();
        QCOMPARE(lstAsked.size(), 3);
        QCOMPARE(lstAsked[0].eKind, CMessageBoxes::Question);
        QCOMPARE(lstAsked[0].pParent.data(), &cParent);
        QCOMPARE(lstAsked[0].sTitle, QString("Title"));
        QCOMPARE(lstAsked[0].sText, QString("Sure ?"));
        QCOMPARE(lstAsked[0].eButtons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(lstAsked[0].eDefault, QMessageBox::No);
        QCOMPARE(lstAsked[1].eKind, CMessageBoxes::Warning);
        // The call named no buttons, so the request shows the default, a lone Ok.
        QCOMPARE(lstAsked[1].eButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(lstAsked[2].eKind, CMessageBoxes::Information);
        QCOMPARE(lstAsked[2].sText, QString("Done"));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
