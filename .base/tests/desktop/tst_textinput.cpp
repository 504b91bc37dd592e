/*
 * Calls the static text prompt while a scripted object answers for the user. The answer is an
 * optional string, so a confirmed empty field holds a value and a cancelled prompt holds none;
 * callers must test for the value before they look at the text. Each prompt, the cancelled one
 * included, is recorded with its title, label and preset.
 */
#include "CTextInput.h"

#include <QtTest>
#include <QtWidgets>

class TestTextInput : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersKeepEmptyTextApartFromCancel()
    {
        QWidget cParent;
        CScriptedTextInput cScript;
        cScript.push(QString("TCPIP::10.0.0.7::INSTR"));
        // An empty string that is pushed counts as OK here, unlike a prompt beyond the end of the
        // script.
        cScript.push(QString(""));
        QCOMPARE(CTextInput::getText(&cParent, "Add Sensor Manually", "\nresource\n", QLineEdit::Normal, "last"),
                 CTextInput::Answer(QString("TCPIP::10.0.0.7::INSTR")));
        // OK on an empty field is an answer, not a cancel.
        const CTextInput::Answer cEmpty = CTextInput::getText(nullptr, "Edit Comment", "Comment:");
        QVERIFY(cEmpty.has_value());
        QVERIFY(cEmpty->isEmpty());
        // Beyond the script the user cancels.
        QVERIFY(!CTextInput::getText(nullptr, "Again", "x").has_value());

        const QList<CTextInput::Request>& lstAsked = cScript.requests();
        QCOMPARE(lstAsked.size(), 3);
        QCOMPARE(lstAsked[0].pParent.data(), &cParent);
        QCOMPARE(lstAsked[0].sTitle, QString("Add Sensor Manually"));
        QCOMPARE(lstAsked[0].sLabel, QString("\nresource\n"));
        QCOMPARE(lstAsked[0].eEcho, QLineEdit::Normal);
        QCOMPARE(lstAsked[0].sPreset, QString("last"));
        QVERIFY(lstAsked[1].sPreset.isEmpty());
    }
};

QTEST_MAIN(TestTextInput)
#include "tst_textinput.moc"
