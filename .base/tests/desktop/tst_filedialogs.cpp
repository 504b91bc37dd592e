#include "CFileDialogs.h"

#include <QtTest>
#include <QtWidgets>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersInOrderAndRecordTheQuestions()
    {
        QWidget cParent;
        CScriptedFileDialogs cScript;
        cScript.push("/tmp/a.col");
        cScript.push("/tmp/b.col");
        QCOMPARE(CFileDialogs::getSaveFileName(&cParent, "Save it", "/home/x", "*.col"), QString("/tmp/a.col"));
        QCOMPARE(CFileDialogs::getOpenFileName(nullptr, "Load it", "/srv", "Sets(*.col)"), QString("/tmp/b.col"));
        // Beyond the script the user cancels.
        QCOMPARE(CFileDialogs::getOpenFileName(nullptr, "Again", "", ""), QString());

        // The cancelled call is recorded too, which makes three requests for two pushed answers.
        const QList<CFileDialogs::Request>& lstAsked = cScript.requests();
        QCOMPARE(lstAsked.size(), 3);
        QCOMPARE(lstAsked[0].eKind, CFileDialogs::Save);
        QCOMPARE(lstAsked[0].pParent.data(), &cParent);
        QCOMPARE(lstAsked[0].sTitle, QString("Save it"));
        QCOMPARE(lstAsked[0].sFolder, QString("/home/x"));
        QCOMPARE(lstAsked[0].sFilter, QString("*.col"));
        QCOMPARE(lstAsked[1].eKind, CFileDialogs::Open);
        QVERIFY(lstAsked[1].pParent.isNull());
        QCOMPARE(lstAsked[1].sFilter, QString("Sets(*.col)"));
        QCOMPARE(cScript.pending(), 0);
    }

    void nestedScriptsRestoreTheOuterOne()
    {
        {
            CScriptedFileDialogs cOuter;
            cOuter.push("outer");
            {
                CScriptedFileDialogs cInner;
                cInner.push("inner");
                QCOMPARE(CFileDialogs::getOpenFileName(nullptr, "t", "", ""), QString("inner"));
            }
            QCOMPARE(CFileDialogs::getOpenFileName(nullptr, "t", "", ""), QString("outer"));
            // The first call went to cInner alone, so cOuter has recorded one request and its
            // answer was still unused when its turn came.
            QCOMPARE(cOuter.requests().size(), 1);
        }
        // Back to the real dialogs.
        QVERIFY(!*CFileDialogs::handlerSlot());
    }
};

// QTEST_MAIN creates the QApplication without which a QWidget cannot be constructed.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
