/*
 * Checks how a simulated VISA library lists, names and opens instruments, working through the
 * fixture's m_cApi and its resource-manager session m_iRm. The constructor hands the fixture one
 * instrument definition; searches are compared with a list of the same names in the same order,
 * and opens are checked by reading back the name that the session reports. Slots ending in _data
 * supply the rows for the slot of the same name. Further cases follow handles from creation to
 * closing and count what is left with the simulator's state reply.
 */
#include "SimVisaFixture.h"

#include <QtTest>

namespace {

const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::0::INSTR]\n"
                                     "[USB0::0x1D7E::0x0140::200001::INSTR]\n"
                                     "[USB0::0x0AAD::0x0001::X1::INSTR]\n"
                                     "[TCPIP0::127.0.0.5::inst0::INSTR]\n"
                                     "socket = 5025\n"
                                     "[TCPIP0::127.0.0.6::INSTR]\n"
                                     "[GPIB0::12::INSTR]\n"
                                     "[GPIB1::3::INSTR]\n";

// Order matters twice: searches must return names in this order, and the rows below pick entries
// by position, so mid(0, 2) is the two 0x1D7E instruments and mid(5, 2) the two GPIB ones. A new
// entry in the definition needs one here at the same place. The socket resource is absent since a
// search does not list it.
const QStringList s_cAll = {
    "USB0::0x1D7E::0x0138::100937::0::INSTR", "USB0::0x1D7E::0x0140::200001::INSTR", "USB0::0x0AAD::0x0001::X1::INSTR",
    "TCPIP0::127.0.0.5::inst0::INSTR", "TCPIP0::127.0.0.6::INSTR", "GPIB0::12::INSTR", "GPIB1::3::INSTR",
};

} // namespace

// Resource search with VISA expressions, opening by resource name, and the
// life of resource-manager sessions, find lists and sessions.
class TestSimVisaResources : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaResources()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // Every resource that the expression finds, through viFindRsrc and viFindNext.
    QStringList find(const QString& sExpression, ViStatus* pStatus = nullptr)
    {
        ViFindList iList = VI_NULL;
        ViUInt32 iCount = 0;
        char szName[VI_FIND_BUFLEN] = {};
        const ViStatus iStatus = m_cApi.findRsrc(m_iRm, sExpression.toLatin1().constData(), &iList, &iCount, szName);
        if (pStatus)
            *pStatus = iStatus;
        QStringList cNames;
        // Anything but plain success ends here, before a find list is read or closed; the caller
        // learns the reason through pStatus.
        if (iStatus != VI_SUCCESS)
            return cNames;
        // The search itself delivers the first match, so findNext() is asked only for the rest:
        // two matches mean one successful call and one that ends the loop.
        cNames << szName;
        while (m_cApi.findNext(iList, szName) == VI_SUCCESS)
            cNames << szName;
        // QCOMPARE returns without a value and so cannot be used in a function that returns a
        // list. A wrong count instead adds a text that is no resource name, which makes the
        // caller's comparison fail and shows the number.
        if (cNames.size() != int(iCount))
            cNames << QString("count %1 disagrees").arg(iCount);
        m_cApi.close(iList);
        return cNames;
    }

private slots:
    void searchMatchesWholeNamesWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("sExpression");
        QTest::addColumn<QStringList>("cExpected");
        QTest::newRow("everything") << "?*" << s_cAll;
        QTest::newRow("every INSTR") << "?*INSTR" << s_cAll;
        QTest::newRow("maker's USB") << "USB[0-9]::0x1D7E::?*INSTR" << QStringList(s_cAll.mid(0, 2));
        QTest::newRow("lower case") << "usb?::0x1d7e::?*instr" << QStringList(s_cAll.mid(0, 2));
        QTest::newRow("GPIB") << "GPIB?*INSTR" << QStringList(s_cAll.mid(5, 2));
        // Both alternatives are followed by 0, so GPIB1 drops out. The result keeps the listed
        // order, TCPIP before GPIB, whatever the order in the group.
        QTest::newRow("alternatives") << "(GPIB|TCPIP)0::?*" << QStringList{ s_cAll[3], s_cAll[4], s_cAll[5] };
        QTest::newRow("negated set") << "GPIB[^0]::?*" << QStringList{ s_cAll[6] };
        QTest::newRow("one or more") << "TCPIP0::127.0.0.[0-9]+::INSTR" << QStringList{ s_cAll[4] };
        QTest::newRow("point is literal") << "TCPIP0::127x0x0x6::INSTR" << QStringList();
        // The expression holds one backslash; it makes the R after it an ordinary letter, so this
        // equals the plain name.
        QTest::newRow("escaped special") << "USB0::0x1D7E::0x0138::100937::0::INST\\R" << QStringList{ s_cAll[0] };
        QTest::newRow("name as listed") << "USB0::0x1D7E::0x0138::100937::0::INSTR" << QStringList{ s_cAll[0] };
        // A search compares names as listed: the interface number must be written.
        QTest::newRow("name without interface") << "USB0::0x1D7E::0x0138::100937::INSTR" << QStringList();
        QTest::newRow("prefix only") << "USB" << QStringList();
    }

    void searchMatchesWholeNamesWithoutRegardToCase()
    {
        QFETCH(QString, sExpression);
        QFETCH(QStringList, cExpected);
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(find(sExpression, &iStatus), cExpected);
        QCOMPARE(iStatus, cExpected.isEmpty() ? VI_ERROR_RSRC_NFOUND : VI_SUCCESS);
    }

    void malformedExpressionsAreRefused_data()
    {
        QTest::addColumn<QString>("sExpression");
        QTest::newRow("nothing to repeat") << "*USB";
        QTest::newRow("open group") << "USB(";
        QTest::newRow("open set") << "USB[0-9";
        QTest::newRow("trailing escape") << "USB\\";
        QTest::newRow("attribute condition") << "?*INSTR{VI_ATTR_MANF_ID==0x1D7E}";
        QTest::newRow("empty") << "";
    }

    void malformedExpressionsAreRefused()
    {
        QFETCH(QString, sExpression);
        // Nonzero start values show that a refused search itself sets the list and the count to
        // zero.
        ViFindList iList = 77;
        ViUInt32 iCount = 77;
        char szName[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.findRsrc(m_iRm, sExpression.toLatin1().constData(), &iList, &iCount, szName), VI_ERROR_INV_EXPR);
        QCOMPARE(iList, VI_NULL);
        QCOMPARE(iCount, ViUInt32(0));
    }

    void findListRunsOutAndCloses()
    {
        ViFindList iList = VI_NULL;
        ViUInt32 iCount = 0;
        char szName[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.findRsrc(m_iRm, "GPIB?*", &iList, &iCount, szName), VI_SUCCESS);
        QCOMPARE(m_cApi.findNext(iList, szName), VI_SUCCESS);
        // Running out does not close the list: the state still counts one until close().
        QCOMPARE(m_cApi.findNext(iList, szName), VI_ERROR_RSRC_NFOUND);
        QCOMPARE(m_cApi.reply("state").contains("find_lists=1"), true);
        QCOMPARE(m_cApi.close(iList), VI_SUCCESS);
        QCOMPARE(m_cApi.findNext(iList, szName), VI_ERROR_INV_OBJECT);
        // Without a find list the first name and the count still come.
        QCOMPARE(m_cApi.findRsrc(m_iRm, "GPIB?*", nullptr, &iCount, szName), VI_SUCCESS);
        QCOMPARE(iCount, ViUInt32(2));
        QCOMPARE(QString(szName), s_cAll[5]);
        // A search given no place for a list must not leave one open that nobody could close.
        QCOMPARE(m_cApi.reply("state").contains("find_lists=0"), true);
        QCOMPARE(m_cApi.findRsrc(VI_NULL, "?*", &iList, &iCount, szName), VI_ERROR_INV_OBJECT);
    }

    void openTakesEveryWayOfWritingTheName_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sListed");
        QTest::addColumn<ViStatus>("iStatus");
        QTest::newRow("as listed") << s_cAll[0] << s_cAll[0] << VI_SUCCESS;
        QTest::newRow("no board, no interface") << "USB::0x1d7e::0x0138::100937::INSTR" << s_cAll[0] << VI_SUCCESS;
        // 7550 is 0x1D7E and 312 is 0x0138, so numbers are compared by value and not by spelling.
        QTest::newRow("decimal ids, no class") << "usb0::7550::312::100937" << s_cAll[0] << VI_SUCCESS;
        QTest::newRow("other interface number") << "USB0::0x1D7E::0x0138::100937::1::INSTR" << QString() << VI_ERROR_RSRC_NFOUND;
        // A missing interface number counts as 0, in the listed name as well as in the one asked
        // for.
        QTest::newRow("interface 0 of a name without") << "USB0::0x1D7E::0x0140::200001::0::INSTR" << s_cAll[1] << VI_SUCCESS;
        QTest::newRow("other serial") << "USB0::0x1D7E::0x0138::100938::INSTR" << QString() << VI_ERROR_RSRC_NFOUND;
        QTest::newRow("other board") << "USB1::0x1D7E::0x0138::100937::INSTR" << QString() << VI_ERROR_RSRC_NFOUND;
        QTest::newRow("LAN default device") << "TCPIP::127.0.0.5::INSTR" << s_cAll[3] << VI_SUCCESS;
        QTest::newRow("LAN named device") << "TCPIP0::127.0.0.6::INST0::INSTR" << s_cAll[4] << VI_SUCCESS;
        QTest::newRow("LAN other device") << "TCPIP0::127.0.0.5::inst1::INSTR" << QString() << VI_ERROR_RSRC_NFOUND;
        QTest::newRow("raw socket") << "TCPIP0::127.0.0.5::5025::SOCKET" << "TCPIP0::127.0.0.5::5025::SOCKET" << VI_SUCCESS;
        QTest::newRow("other socket port") << "TCPIP0::127.0.0.5::5026::SOCKET" << QString() << VI_ERROR_RSRC_NFOUND;
        QTest::newRow("no socket port") << "TCPIP0::127.0.0.6::5025::SOCKET" << QString() << VI_ERROR_RSRC_NFOUND;
        QTest::newRow("GPIB") << "GPIB::12" << s_cAll[5] << VI_SUCCESS;
        QTest::newRow("GPIB other board") << "GPIB1::12::INSTR" << QString() << VI_ERROR_RSRC_NFOUND;
        // From here on the names cannot be read as a resource at all, which gives
        // VI_ERROR_INV_RSRC_NAME; a well-formed name with no instrument behind it gives
        // VI_ERROR_RSRC_NFOUND.
        QTest::newRow("unknown interface") << "FOO0::1::INSTR" << QString() << VI_ERROR_INV_RSRC_NAME;
        QTest::newRow("USB without serial") << "USB0::0x1D7E::0x0138::INSTR" << QString() << VI_ERROR_INV_RSRC_NAME;
        QTest::newRow("socket without port") << "TCPIP0::127.0.0.5::SOCKET" << QString() << VI_ERROR_INV_RSRC_NAME;
        QTest::newRow("blank in a field") << "USB0::0x1D7E::0x0138:: 100937::INSTR" << QString() << VI_ERROR_INV_RSRC_NAME;
        // GPIB primary addresses run from 0 to 30, so 31 is the first one refused.
        QTest::newRow("GPIB address too high") << "GPIB0::31::INSTR" << QString() << VI_ERROR_INV_RSRC_NAME;
        QTest::newRow("empty") << "" << QString() << VI_ERROR_INV_RSRC_NAME;
    }

    void openTakesEveryWayOfWritingTheName()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sListed);
        QFETCH(ViStatus, iStatus);
        ViSession iSession = 77;
        QCOMPARE(m_cApi.open(m_iRm, sName.toLatin1().constData(), VI_NO_LOCK, 0, &iSession), iStatus);
        if (iStatus != VI_SUCCESS) {
            // A failed open must overwrite the 77 with VI_NULL, so no caller can go on with a
            // leftover handle.
            QCOMPARE(iSession, VI_NULL);
            return;
        }
        char szName[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.getAttribute(iSession, VI_ATTR_RSRC_NAME, szName), VI_SUCCESS);
        // The session reports the listed spelling: opening usb0::7550::312::100937 still gives the
        // name with 0x1D7E and ::0::INSTR.
        QCOMPARE(QString(szName), sListed);
    }

    void openChecksSessionAndAccessMode()
    {
        ViSession iSession = VI_NULL;
        QCOMPARE(m_cApi.open(VI_NULL, s_cAll[5].toLatin1().constData(), VI_NO_LOCK, 0, &iSession), VI_ERROR_INV_OBJECT);
        QCOMPARE(m_cApi.open(m_iRm, "GPIB0::12::INSTR", VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK, 0, &iSession), VI_ERROR_INV_ACC_MODE);
        QCOMPARE(m_cApi.open(m_iRm, "GPIB0::12::INSTR", 8, 0, &iSession), VI_ERROR_INV_ACC_MODE);
        QCOMPARE(m_cApi.open(m_iRm, "GPIB0::12::INSTR", VI_LOAD_CONFIG, 0, &iSession), VI_SUCCESS);
        // An instrument session is no resource manager.
        ViSession iNested = VI_NULL;
        QCOMPARE(m_cApi.open(iSession, "GPIB0::12::INSTR", VI_NO_LOCK, 0, &iNested), VI_ERROR_INV_OBJECT);
    }

    void closingTheManagerClosesWhatItOpened()
    {
        ViSession iOther = VI_NULL;
        QCOMPARE(m_cApi.openDefaultRM(&iOther), VI_SUCCESS);
        QVERIFY(iOther != m_iRm);
        ViSession iMine = VI_NULL;
        ViSession iTheirs = VI_NULL;
        ViFindList iList = VI_NULL;
        ViUInt32 iCount = 0;
        char szName[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.open(m_iRm, "GPIB0::12::INSTR", VI_NO_LOCK, 0, &iMine), VI_SUCCESS);
        QCOMPARE(m_cApi.findRsrc(m_iRm, "?*", &iList, &iCount, szName), VI_SUCCESS);
        QCOMPARE(m_cApi.open(iOther, "GPIB0::12::INSTR", VI_NO_LOCK, 0, &iTheirs), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue("GPIB0::12::INSTR", "sessions"), QString("2"));

        // Closing this manager takes iMine and iList with it, while iTheirs belongs to iOther and
        // must go on working until that one is closed.
        QCOMPARE(m_cApi.close(m_iRm), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iMine, "*CLS"), VI_ERROR_INV_OBJECT);
        QCOMPARE(m_cApi.findNext(iList, szName), VI_ERROR_INV_OBJECT);
        QCOMPARE(m_cApi.writeBytes(iTheirs, "*CLS"), VI_SUCCESS);
        QCOMPARE(m_cApi.close(m_iRm), VI_ERROR_INV_OBJECT);
        QCOMPARE(m_cApi.close(iOther), VI_SUCCESS);
        QCOMPARE(m_cApi.close(VI_NULL), VI_WARN_NULL_OBJECT);
        // The text is matched as one run, so all four counters must be zero together and in this
        // order.
        QVERIFY(m_cApi.reply("state").contains("rm_sessions=0\nsessions=0\nfind_lists=0\nevents=0"));
    }

    void statusDescriptionsNameTheCode_data()
    {
        QTest::addColumn<ViStatus>("iStatus");
        QTest::addColumn<ViStatus>("iResult");
        QTest::addColumn<QString>("sPrefix");
        QTest::newRow("success") << VI_SUCCESS << VI_SUCCESS << "VI_SUCCESS: ";
        QTest::newRow("time-out") << VI_ERROR_TMO << VI_SUCCESS << "VI_ERROR_TMO: ";
        QTest::newRow("count reached") << VI_SUCCESS_MAX_CNT << VI_SUCCESS << "VI_SUCCESS_MAX_CNT: ";
        QTest::newRow("unknown") << ViStatus(0x12345678) << VI_WARN_UNKNOWN_STATUS << "Unknown status code 0x12345678.";
        // ViStatus is signed; -1 must be printed as its 32-bit pattern, not with a minus sign.
        QTest::newRow("no session") << ViStatus(-1) << VI_WARN_UNKNOWN_STATUS << "Unknown status code 0xFFFFFFFF.";
    }

    void statusDescriptionsNameTheCode()
    {
        QFETCH(ViStatus, iStatus);
        QFETCH(ViStatus, iResult);
        QFETCH(QString, sPrefix);
        char szText[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.statusDesc(VI_NULL, iStatus, szText), iResult);
        QVERIFY2(QString(szText).startsWith(sPrefix), szText);
    }
};

QTEST_GUILESS_MAIN(TestSimVisaResources)
#include "tst_simvisa_resources.moc"
