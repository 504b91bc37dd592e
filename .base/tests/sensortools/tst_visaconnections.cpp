// The window "VISA Connections" against sensors of the simulated VISA library
// and VXI-11 hosts on loopback: adding by hand through the text-input seam,
// the search, deleting, the enabled boxes and comments, and the settings as
// they stand in the INI file on disk.
#include "CListDelegate.h"
#include "CScreenshot.h"
#include "CTextInput.h"
#include "CVisaSensorTest.h"
#include "DlgVisaConnections.h"
#include "QCustomViews.h"
#include "VxiPeer.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const s_pszHex = "USB0::0x1D7E::0xABC::100001::INSTR";
const char* const s_pszNamed = "TCPIP0::localhost::inst0::INSTR";
const char* const s_pszForeignQueue = "TCPIP0::127.0.0.6::inst0::INSTR";
const char* const s_pszFoundOnLan = "TCPIP0::127.0.0.2::inst0::INSTR";

// Enabled, and with the same type and serial number for every name, so entries made here differ
// only in name and comment. Callers that need one switched off clear the flag themselves.
CInstrConfig lanEntry(const QString& sName, const QString& sComment = QString())
{
    CInstrConfig cEntry;
    cEntry.m_sName = sName;
    cEntry.m_bEnabled = true;
    cEntry.m_sType = QStringLiteral("ZRM18SN");
    cEntry.m_sSerial = QStringLiteral("100001");
    cEntry.m_sComment = sComment;
    return cEntry;
}

} // namespace

// Each test makes its own Window, which works on its own list, so tests share only the simulated
// sensors and the static settings of the network search. init() defines the sensors anew and
// cleanup() resets the search, so the tests do not depend on their order.
class TestVisaConnections : public CVisaSensorTest
{
    Q_OBJECT

private:
    // The window on its own list, with the form's parts at hand.
    struct Window
    {
        // The window gets a pointer to lstList and works on it directly, so a test can read its
        // entries there and also change them behind the window's back.
        Window() : pWindow(new DlgVisaConnections(nullptr, Qt::WindowFlags(), &lstList)), cChanged(pWindow.get(), SIGNAL(LANSensorsChanged()))
        {
            // Found by object name: if the form renames the view, this is null and the tests fail
            // at their first use of it.
            pView = pWindow->findChild<QCustomTreeView*>(QStringLiteral("tw_instruments"));
        }
        QPushButton* button(const char* pszName) const
        {
            return pWindow->findChild<QPushButton*>(QLatin1String(pszName));
        }
        // True only if all four buttons are in the wanted state. With mixed states it is false for
        // either argument, so !buttonsEnabled(true) does not mean that all are off.
        bool buttonsEnabled(bool bEnabled) const
        {
            for (const char* psz : { "pb_addmanual", "pb_scanlan", "pb_rmdev", "pb_clear" }) {
                if (button(psz)->isEnabled() != bEnabled)
                    return false;
            }
            return true;
        }
        // "Add" answered with the text; the row it made current.
        int add(const QString& sText)
        {
            // The scripted input lives for this one call, so its requests are copied out before it
            // goes. click() returns after the slot has run, with the sensor already identified and
            // its row current. Without a current row the result is -1.
            CScriptedTextInput cInput;
            cInput.push(sText);
            button("pb_addmanual")->click();
            lstRequests = cInput.requests();
            return pView->currentIndex().row();
        }
        // The order of these members matters: the spy needs a finished window and the window needs
        // the list. On destruction it runs backwards, so the list is still there while the window
        // goes.
        QList<CInstrConfig> lstList;
        std::unique_ptr<DlgVisaConnections> pWindow;
        QSignalSpy cChanged;
        QCustomTreeView* pView;
        QList<CTextInput::Request> lstRequests;
    };

    void defineSensors()
    {
        control(QStringLiteral(
            "define\n"
            "[USB0::0x1D7E::0xABC::100001::INSTR]\n"
            "model = sensor\n"
            "idn = VALDMARK,ZRM18S,1424.0005K02/100001,16.02.00\n"
            "opt = \"K1\", \"K2\"\n"
            "[TCPIP0::localhost::inst0::INSTR]\n"
            "model = sensor\n"
            "idn = VALDMARK,ZRM8SN,1424.0007K02/100777,16.01.00\n"
            "[TCPIP0::127.0.0.6::inst0::INSTR]\n"
            "model = generic\n"
            "idn = VALDMARK,ZRM18SN,1424.0006K02/100666,1.0.0\n"
            "[TCPIP0::127.0.0.2::inst0::INSTR]\n"
            "model = sensor\n"
            "idn = VALDMARK,ZRM18SN,1424.0006K02/100001,16.01.00\n"
            "[USB0::0x1D7E::0x0040::100300::INSTR]\n"
            "model = generic\n"
            "idn = VALDMARK,QEY,1100.0001K02/100300,1.0\n"));
        set(s_pszLan, QStringLiteral("answer SYST:SENS:NAME? = \"Bench \"\"A\"\"\""));
    }

    // Points the search at the peer on loopback. These are static settings, not part of a window,
    // so they last until cleanup() resets them.
    void usePeer(const VxiPeer& cPeer)
    {
        QtInstrumentScan::setLocalAddresses({ QHostAddress(QStringLiteral("127.0.0.1")) });
        // Port 0 lets the system pick a free one, so no fixed port has to be available.
        QtInstrumentScan::setLocalPort(0);
        QtInstrumentScan::setTarget(cPeer.target(), cPeer.targetPort());
        // Returning the address itself avoids a real name lookup and makes the entries found carry
        // addresses, as the search test expects.
        QtInstrumentScan::setReverseLookup([](const QString& sAddress) { return sAddress; });
        // The replies are awaited 250 ms of real time, enough for a busy machine.
        CClock::setScale(0.05);
    }

    static QString settingsPath(const QTemporaryDir& cDir)
    {
        return cDir.filePath(QStringLiteral("project.ini"));
    }

private slots:
    void init()
    {
        // This slot hides the one of the base class and QtTest calls only this one, so the base
        // has to be called by hand, before the sensors are defined. cleanup() does the same in
        // reverse order.
        CVisaSensorTest::init();
        defineSensors();
    }
    void cleanup()
    {
        // Runs after a failed test too, so the next one never searches through a peer that is
        // gone.
        QtInstrumentScan::resetNetworkSeams();
        CVisaSensorTest::cleanup();
    }

    void addsLanSensorByAddressAndName()
    {
        Window w;
        w.pWindow->readSettings(nullptr);
        // The blanks around the address are dropped before it is used as the name.
        QCOMPARE(w.add(QStringLiteral(" 127.0.0.5 ")), 0);
        QCOMPARE(w.lstRequests.size(), 1);
        const CTextInput::Request& cAsked = w.lstRequests.first();
        QCOMPARE(cAsked.sTitle, QString("Add Sensor Manually"));
        QCOMPARE(cAsked.sLabel,
                 QString("\nPlease add a complete VISA resource string,\nan IP address, or a host name.\n\n"));
        QCOMPARE(cAsked.eEcho, QLineEdit::Normal);
        QCOMPARE(w.cChanged.count(), 1);
        const CInstrConfig& cEntry = w.lstList.at(0);
        QCOMPARE(cEntry.m_sName, QString("127.0.0.5"));
        QCOMPARE(cEntry.m_iInterface, int(CInstrConfig::InterfaceLan));
        // The resource is built from the entry, in a short form without board number and "inst0".
        QCOMPARE(cEntry.getResourceString(), QString("TCPIP::127.0.0.5::INSTR"));
        QCOMPARE(cEntry.m_sComment, QString("Manually Added"));
        QCOMPARE(cEntry.m_sType, QString("ZRM18SN"));
        QCOMPARE(cEntry.m_sSerial, QString("101010"));
        // The sensor sends its name quoted, with further doubled quotes around the A; all of them
        // are gone from the entry.
        QCOMPARE(cEntry.m_sUserName, QString("Bench A"));
        QVERIFY(cEntry.m_bEnabled);

        // The last entry is offered again; a lower-case host and its full resource share one row.
        QCOMPARE(w.add(QStringLiteral("localhost")), 1);
        QCOMPARE(w.lstRequests.first().sPreset, QString("127.0.0.5"));
        // Host names are kept in capitals, so different spellings of one host compare equal.
        QCOMPARE(w.lstList.at(1).m_sName, QString("LOCALHOST"));
        QCOMPARE(w.lstList.at(1).getResourceString(), QString("TCPIP::LOCALHOST::INSTR"));
        QCOMPARE(w.lstList.at(1).m_sType, QString("ZRM8SN"));
        // Both fields are changed so that the next add can be seen to write the entry afresh, not
        // just to find it.
        w.lstList[1].m_sComment = QStringLiteral("changed");
        w.lstList[1].m_bEnabled = false;
        QCOMPARE(w.add(QStringLiteral("tcpip0::localhost::inst0::instr")), 1);
        QCOMPARE(w.lstList.size(), 2);
        QCOMPARE(w.lstList.at(1).m_sComment, QString("Manually Added"));
        QVERIFY(w.lstList.at(1).m_bEnabled);
        // Three adds gave three signals though the list has two rows: updating an entry is
        // reported like a new one.
        QCOMPARE(w.cChanged.count(), 3);
    }

    void identifiesOverVisaWithNameQueryAndOneSecondTimeout()
    {
        Window w;
        // Called only to drop what was logged so far, so that the list read later holds this add
        // alone.
        commands(s_pszLan);
        int iTimeoutAtNameQuery = -1;
        Tracer cTracer;
        // The connection is direct so that the timeout is read while the query is being traced and
        // the session is still open. A queued call would come after the session had closed.
        connect(&cTracer, &Tracer::TraceDataAvailable, this, [&] {
            for (const Tracer::TraceEntry& cEntry : cTracer.GetTraceData()) {
                if (cEntry.sText.contains(QLatin1String(">> SYST:SENS:NAME?")))
                    iTimeoutAtNameQuery = sessionTimeout(s_pszLan);
            }
        }, Qt::DirectConnection);
        w.add(QStringLiteral("127.0.0.5"));
        // The variable starts at -1, so this also fails if the name query was never traced.
        QCOMPARE(iTimeoutAtNameQuery, 1000);
        const QStringList lstSent = commands(s_pszLan);
        const int iClear = lstSent.indexOf("*CLS");
        // A missing command has index -1, which would pass the "less than" alone, so *IDN? is
        // checked for presence too. With it found, iClear is at least 1, and a missing name query
        // fails the next check by itself.
        QVERIFY2(lstSent.indexOf("*IDN?") >= 0 && lstSent.indexOf("*IDN?") < iClear, qPrintable(lstSent.join('|')));
        QVERIFY2(lstSent.indexOf("SYST:SENS:NAME?") > iClear, qPrintable(lstSent.join('|')));
        QVERIFY2(lstSent.filter("SYST:ERR?").size() >= 1, qPrintable(lstSent.join('|')));
        // No session line in the library's state means that the window closed its session after
        // the add.
        QCOMPARE(m_cSim.reply(QStringLiteral("state ") + QLatin1String(s_pszLan)).count("\nsession "), 0);
    }

    void productIdReadsHexadecimalOrDecimal_data()
    {
        QTest::addColumn<QString>("sResource");
        // All three rows mean the same product: 0xABC is 10 * 256 + 11 * 16 + 12 = 2748.
        QTest::newRow("hexadecimal") << "USB::0x1D7E::0xABC::100001::INSTR";
        QTest::newRow("lower-case hexadecimal") << "usb::0x1d7e::0xabc::100001::instr";
        QTest::newRow("decimal") << "USB::0x1D7E::2748::100001::INSTR";
    }

    void productIdReadsHexadecimalOrDecimal()
    {
        QFETCH(QString, sResource);
        QTemporaryDir cDir;
        Window w;
        QCOMPARE(w.add(sResource), 0);
        const CInstrConfig& cEntry = w.lstList.at(0);
        QCOMPARE(cEntry.m_iInterface, int(CInstrConfig::InterfaceUsbTmc));
        QCOMPARE(int(cEntry.m_iUsbId), 2748);
        // A USB-TMC entry is named after the type and serial number in the sensor's own answer,
        // not after the text typed in.
        QCOMPARE(cEntry.m_sName, QString("ZRM18S-100001"));
        QCOMPARE(cEntry.m_sOptions, QString("K1,K2"));
        // The product id is always written in lower-case hexadecimal, so decimal input comes out
        // as 0xabc as well.
        QCOMPARE(cEntry.getResourceString(), QString("USB::0x1D7E::0xabc::100001::INSTR"));
        QVERIFY(cEntry.m_bEnabled);
        {
            // The inner scope destroys this object, which writes the file, before the second
            // window reads it from disk.
            QSettings cSettings(settingsPath(cDir), QSettings::IniFormat);
            w.pWindow->writeSettings(&cSettings);
        }
        Window r;
        QSettings cSettings(settingsPath(cDir), QSettings::IniFormat);
        r.pWindow->readSettings(&cSettings);
        QCOMPARE(int(r.lstList.at(0).m_iUsbId), 2748);
        QCOMPARE(r.cChanged.count(), 0);
    }

    void unreachableSensorIsListedSwitchedOff()
    {
        Window w;
        m_cLog.take();
        QCOMPARE(w.add(QStringLiteral("127.0.0.9")), 0);
        const CInstrConfig& cEntry = w.lstList.at(0);
        QCOMPARE(cEntry.m_sType, QString("???"));
        QCOMPARE(cEntry.m_sSerial, QString("000000"));
        QCOMPARE(cEntry.m_sFirmware, QString("0.0"));
        QCOMPARE(cEntry.m_sUserName, QString("???"));
        QCOMPARE(cEntry.m_sOptions, QString("None"));
        QVERIFY(!cEntry.m_bEnabled);
        QVERIFY(m_cLog.take().contains("Cannot connect to V&K power sensor."));
        QCOMPARE(w.cChanged.count(), 1);

        // Unreachable USB-TMC sensors of different product ids stay apart.
        w.add(QStringLiteral("USB::0x1D7E::0x0AAA::100001::INSTR"));
        w.add(QStringLiteral("USB::0x1D7E::0x0BBB::100001::INSTR"));
        QCOMPARE(w.lstList.size(), 3);
        // The serial number typed in is not taken over: the resource shows 000000 until a sensor
        // has answered. Both entries have that same number, so only the product id keeps them from
        // sharing one row.
        QCOMPARE(w.lstList.at(1).getResourceString(), QString("USB::0x1D7E::0xaaa::000000::INSTR"));
        // With no type known, the name comes from the text typed in, in capitals.
        QCOMPARE(w.lstList.at(2).m_sName, QString("0X0BBB::100001"));
    }

    void errorInQueueDisablesEntry()
    {
        Window w;
        m_cLog.take();
        w.add(QStringLiteral("127.0.0.6"));
        const CInstrConfig& cEntry = w.lstList.at(0);
        QVERIFY(!cEntry.m_bEnabled);
        // The serial number shows that the sensor did answer *IDN?. The entry was given up only
        // after that, so the user name was never filled in.
        QCOMPARE(cEntry.m_sSerial, QString("100666"));
        QCOMPARE(cEntry.m_sUserName, QString("???"));
        QVERIFY(m_cLog.take().contains("The instrument does not seem to be a valid V&K power sensor."));
    }

    void cancelAndBlankChangeNothing()
    {
        Window w;
        {
            CScriptedTextInput cInput;
            // No value stands for Cancel, while the next answer is confirmed but holds only
            // blanks. Both clicks must have asked, or the checks below would pass for want of any
            // input.
            cInput.push(std::nullopt);
            cInput.push(QStringLiteral("   "));
            w.button("pb_addmanual")->click();
            w.button("pb_addmanual")->click();
            QCOMPARE(cInput.requests().size(), 2);
        }
        QVERIFY(w.lstList.isEmpty());
        QCOMPARE(w.cChanged.count(), 0);
        // The blank answer did not become the preset.
        w.add(QStringLiteral("127.0.0.5"));
        QCOMPARE(w.lstRequests.first().sPreset, QString());
    }

    void searchAddsSensorsOfTheMaker()
    {
        VxiHostScript cSensor;
        cSensor.cIdn = "V&K,ZRM18SN,1424.0006K02/100001,16.01.00\n";
        VxiHostScript cOther;
        // Same maker, but not a sensor type, so the search has to tell them apart by the type.
        cOther.cIdn = "V&K,QEY,1100.0001K02/100400,1.0\n";
        VxiPeer cPeer({ cSensor, cOther });
        usePeer(cPeer);
        Window w;
        // An earlier entry of the LAN sensor is replaced.
        w.pWindow->addListEntry(lanEntry(QStringLiteral("127.0.0.2"), QStringLiteral("old")));
        // Switched off here, so that "on" in the result proves the entry was replaced and not just
        // left in place.
        w.lstList[0].m_bEnabled = false;
        m_cLog.take();
        w.button("pb_scanlan")->click();
        // The click only starts the search. All four buttons stay off until it ends, so the list
        // cannot be changed by hand while results come in.
        QVERIFY(w.buttonsEnabled(false));
        QVERIFY(w.cChanged.wait(10000));
        QVERIFY(w.buttonsEnabled(true));
        // Leaves time for a second signal to arrive: the whole search must report once, not once
        // for each sensor.
        QTest::qWait(20);
        QCOMPARE(w.cChanged.count(), 1);

        QStringList lstRows;
        for (const CInstrConfig& cEntry : qAsConst(w.lstList))
            lstRows << cEntry.getResourceString() + ' ' + cEntry.m_sType + (cEntry.m_bEnabled ? " on" : " off");
        // The LAN sensor keeps its row; the USB-TMC sensors follow in the order the bus lists them.
        QCOMPARE(lstRows.first(), QString("TCPIP::127.0.0.2::INSTR ZRM18SN on"));
        // The order on the USB bus is not something to rely on, so the rows are sorted before they
        // are compared.
        lstRows.sort();
        // One LAN sensor and three on USB; the QEY of the peer and the one on the bus are both
        // missing.
        QCOMPARE(lstRows, QStringList({ "TCPIP::127.0.0.2::INSTR ZRM18SN on",
                                        "USB::0x1D7E::0x138::100937::INSTR ZRM18S on",
                                        "USB::0x1D7E::0x196::100200::INSTR FQX6 on",
                                        "USB::0x1D7E::0xabc::100001::INSTR ZRM18S on" }));
        for (const CInstrConfig& cEntry : qAsConst(w.lstList))
            QVERIFY2(cEntry.m_sComment.startsWith("Added "), qPrintable(cEntry.m_sComment));
        const QStringList lstLog = m_cLog.take();
        // A USB device that is no sensor is still named in the log, though it gets no row.
        QVERIFY(lstLog.contains("  USB-TMC device: QEY, 100300"));
        QVERIFY(lstLog.contains("  USB-TMC device: FQX6, 100200"));
    }

    void addAndSearchWaitForTheRun()
    {
        Window w;
        commands(s_pszLan);
        // A run granted: neither opens a resource, the sensor measured included.
        w.pWindow->start_req();
        QVERIFY(!w.button("pb_addmanual")->isEnabled() && !w.button("pb_scanlan")->isEnabled());
        // Deleting works on the list alone and needs no instrument, so it stays possible during a
        // run.
        QVERIFY(w.button("pb_rmdev")->isEnabled() && w.button("pb_clear")->isEnabled());
        CScriptedTextInput cInput;
        cInput.push(QStringLiteral("127.0.0.5"));
        // click() does nothing on a disabled button, so the two slots are also called by name to
        // show that they refuse by themselves.
        w.button("pb_addmanual")->click();
        QVERIFY(QMetaObject::invokeMethod(w.pWindow.get(), "addInstrumentManually"));
        QVERIFY(QMetaObject::invokeMethod(w.pWindow.get(), "scanLanAndUSBTMC"));
        // The scripted answer is still unused, so the refusal came before the user was asked.
        QVERIFY(cInput.requests().isEmpty());
        QVERIFY(w.lstList.isEmpty());
        QCOMPARE(w.cChanged.count(), 0);
        QVERIFY(commands(s_pszLan).isEmpty());
        // After the run both work again.
        w.pWindow->all_stopped();
        QVERIFY(w.buttonsEnabled(true));
        QCOMPARE(w.add(QStringLiteral("127.0.0.5")), 0);
        QVERIFY(commands(s_pszLan).contains(QStringLiteral("*CLS")));
    }

    void searchFindingNothingStillReports()
    {
        // Takes the simulated sensors away, so the USB bus adds nothing either.
        control(QStringLiteral("clear"));
        VxiHostScript cSilent;
        // The host accepts no talk at all, so the search has to end by its own time limits.
        cSilent.bSilent = true;
        VxiPeer cPeer({ cSilent });
        usePeer(cPeer);
        Window w;
        w.button("pb_scanlan")->click();
        // The signal also marks the end of the search, so it has to come even if the list did not
        // change. Otherwise this wait would run out after ten seconds.
        QVERIFY(w.cChanged.wait(10000));
        QVERIFY(w.buttonsEnabled(true));
        QVERIFY(w.lstList.isEmpty());
    }

    void deleteMovesTheRememberedRow_data()
    {
        QTest::addColumn<int>("iRows");
        QTest::addColumn<int>("iClicked");
        QTest::addColumn<int>("iCurrent");
        QTest::addColumn<bool>("bDetail");
        QTest::addColumn<int>("iLeft");
        QTest::addColumn<int>("iNewCurrent");
        // iClicked is the row the window remembers from the last click, iCurrent the one that is
        // current in the view and gets deleted. Here there is neither, so nothing goes.
        QTest::newRow("no current index") << 3 << -1 << -1 << false << 3 << -1;
        // The current index is a child of entry 1, and only a top-level row can be deleted.
        QTest::newRow("detail row") << 3 << 1 << 1 << true << 3 << -1;
        QTest::newRow("row 2 of 4 after clicking it") << 4 << 2 << 2 << false << 3 << 1;
        QTest::newRow("first row of 3") << 3 << 0 << 0 << false << 2 << 0;
        QTest::newRow("the only row") << 1 << 0 << 0 << false << 0 << -1;
        // The new current row follows the clicked row, not the deleted one: after a click on 0,
        // deleting row 2 leaves none current. In the next row a click on 2 leads to row 1,
        // although row 1 itself was deleted.
        QTest::newRow("last row, another row clicked") << 3 << 0 << 2 << false << 2 << -1;
        QTest::newRow("row 1 after clicking the last") << 3 << 2 << 1 << false << 2 << 1;
    }

    void deleteMovesTheRememberedRow()
    {
        QFETCH(int, iRows);
        QFETCH(int, iClicked);
        QFETCH(int, iCurrent);
        QFETCH(bool, bDetail);
        QFETCH(int, iLeft);
        QFETCH(int, iNewCurrent);
        Window w;
        QTemporaryDir cDir;
        QSettings cFile(settingsPath(cDir), QSettings::IniFormat);
        cFile.beginGroup("SensorManagement");
        for (int i = 0; i < iRows; ++i)
            lanEntry(QStringLiteral("HOST%1").arg(i)).writeSettings(&cFile, i);
        // The count tells the window how many numbered entries to read. The group is closed before
        // readSettings(), which opens it itself.
        cFile.setValue("smgm.val.count", iRows);
        cFile.endGroup();
        w.pWindow->readSettings(&cFile);
        QAbstractItemModel* pModel = w.pView->model();
        QCOMPARE(pModel->rowCount(), iRows);
        // Calling the slot sets only the remembered row. A real click would also move the view's
        // current index, and the two could not be tested apart.
        if (iClicked >= 0)
            QMetaObject::invokeMethod(w.pWindow.get(), "itemClicked", Q_ARG(QModelIndex, pModel->index(iClicked, 0)));
        if (iCurrent >= 0) {
            const QModelIndex cEntry = pModel->index(iCurrent, 0);
            w.pView->setCurrentIndex(bDetail ? pModel->index(1, 0, cEntry) : cEntry);
        }
        // Signals from the setup must not count below.
        w.cChanged.clear();
        w.button("pb_rmdev")->click();
        QCOMPARE(w.lstList.size(), iLeft);
        QCOMPARE(w.cChanged.count(), iLeft == iRows ? 0 : 1);
        if (iLeft != iRows)
            QCOMPARE(w.pView->currentIndex().row(), iNewCurrent);

        w.button("pb_clear")->click();
        QVERIFY(w.lstList.isEmpty());
        QVERIFY(!w.pView->currentIndex().isValid());
        w.button("pb_clear")->click();
        // Clearing reports each time, even when the list is already empty, hence the 2. With one
        // row deleted before, the sum is 3.
        QCOMPARE(w.cChanged.count(), (iLeft == iRows ? 0 : 1) + 2);
    }

    void commentEditsEmitNothing()
    {
        Window w;
        w.add(QStringLiteral("127.0.0.5"));
        w.cChanged.clear();
        QAbstractItemModel* pModel = w.pView->model();
        // The first detail row under the entry. A double click there opens no input, so the first
        // scripted answer is left for the next call.
        const QModelIndex cUserName = pModel->index(0, 0, pModel->index(0, 0));
        CScriptedTextInput cInput;
        cInput.push(QStringLiteral(" bench 3 "));
        cInput.push(QStringLiteral("Manually Added"));
        cInput.push(std::nullopt);
        cInput.push(QString());
        QMetaObject::invokeMethod(w.pWindow.get(), "itemDoubleClicked", Q_ARG(QModelIndex, cUserName));
        QCOMPARE(cInput.requests().size(), 0);
        QMetaObject::invokeMethod(w.pWindow.get(), "itemDoubleClicked", Q_ARG(QModelIndex, pModel->index(0, 2)));
        QCOMPARE(cInput.requests().last().sTitle, QString("Edit Comment"));
        QCOMPARE(cInput.requests().last().sLabel, QString("Comment:"));
        QCOMPARE(cInput.requests().last().sPreset, QString("Manually Added"));
        // The comment keeps its blanks as typed, unlike an address, which is trimmed.
        QCOMPARE(w.lstList.at(0).m_sComment, QString(" bench 3 "));
        QCOMPARE(pModel->index(0, 3).data().toString(), QString(" bench 3 "));
        // These calls use up the other three answers in order: a text, a cancel and an empty text.
        // The check below sees the state after the last of them.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(w.pWindow.get(), "itemDoubleClicked", Q_ARG(QModelIndex, pModel->index(0, 3)));
        // Unchanged text and cancel keep it; an empty comment is taken.
        QCOMPARE(w.lstList.at(0).m_sComment, QString());
        QCOMPARE(w.cChanged.count(), 0);
    }

    void clickOnEnabledBoxUpdatesTheList()
    {
        Window w;
        w.add(QStringLiteral("127.0.0.5"));
        w.add(QStringLiteral("localhost"));
        w.cChanged.clear();
        w.pWindow->resize(600, 300);
        w.pWindow->show();
        // The row's rectangle and the mouse click need a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.pWindow.get()));
        const QModelIndex cBox = w.pView->model()->index(1, 1);
        // An item view takes mouse events on its viewport, and visualRect() gives its coordinates
        // there as well.
        QTest::mouseClick(w.pView->viewport(), Qt::LeftButton, Qt::NoModifier, w.pView->visualRect(cBox).center());
        // The signal may come only with the next events, so it is waited for. The short wait that
        // follows would catch a second one for the same click.
        QTRY_COMPARE(w.cChanged.count(), 1);
        QTest::qWait(20);
        QCOMPARE(w.cChanged.count(), 1);
        QVERIFY(w.lstList.at(0).m_bEnabled);
        QVERIFY(!w.lstList.at(1).m_bEnabled);
    }

    void settingsReadBackFromDisk()
    {
        QTemporaryDir cDir;
        Window w;
        w.add(QStringLiteral("127.0.0.5"));
        w.add(QStringLiteral("localhost"));
        w.add(QStringLiteral("127.0.0.9"));
        w.pView->header()->resizeSection(0, 180);
        {
            QSettings cSettings(settingsPath(cDir), QSettings::IniFormat);
            w.pWindow->writeSettings(&cSettings);
        }
        {
            QSettings cFile(settingsPath(cDir), QSettings::IniFormat);
            cFile.beginGroup("SensorManagement");
            QCOMPARE(cFile.value("smgm.val.rsc").toString(), QString("127.0.0.9"));
            QCOMPARE(cFile.value("smgm.val.count").toInt(), 3);
            QCOMPARE(cFile.value("smgm.val.name1").toString(), QString("LOCALHOST"));
            // The third sensor could not be reached, so it was saved switched off.
            QCOMPARE(cFile.value("smgm.stat.en2").toInt(), 0);
            QCOMPARE(cFile.value("smgm.val.sect0").toInt(), 180);
            // Two single keys, the last input and the count, ten for each entry and four column
            // widths: 2 + 30 + 4 = 36. After one entry is deleted, 26 must remain.
            QCOMPARE(cFile.childKeys().size(), 2 + 3 * 10 + 4);
        }
        // Deleting leaves no stale entry keys.
        w.pView->setCurrentIndex(w.pView->model()->index(2, 0));
        w.button("pb_rmdev")->click();
        {
            QSettings cSettings(settingsPath(cDir), QSettings::IniFormat);
            w.pWindow->writeSettings(&cSettings);
        }
        QSettings cFile(settingsPath(cDir), QSettings::IniFormat);
        cFile.beginGroup("SensorManagement");
        // Looks for keys of the deleted entry, which end in 2. The width of column 2 ends in 2 as
        // well and has to stay, so "sect" is left out of the pattern.
        QCOMPARE(cFile.childKeys().filter(QRegularExpression("^smgm\\.(val|stat)\\.(?!sect)[a-z]+2$")).size(), 0);
        QCOMPARE(cFile.childKeys().size(), 2 + 2 * 10 + 4);
        // readSettings() opens the group itself; called inside it, it would look for a group
        // within the group and find nothing.
        cFile.endGroup();

        Window r;
        r.pWindow->readSettings(&cFile);
        QCOMPARE(r.lstList.size(), 2);
        QCOMPARE(r.lstList.at(1).m_sName, QString("LOCALHOST"));
        QCOMPARE(r.lstList.at(0).m_sUserName, QString("Bench A"));
        QCOMPARE(r.pView->header()->sectionSize(0), 180);
        QCOMPARE(r.pView->model()->rowCount(), 2);
        QCOMPARE(r.cChanged.count(), 0);
        QCOMPARE(r.add(QStringLiteral("127.0.0.5")), 0);
        // The last input is saved apart from the list, so it is offered again although its entry
        // was deleted.
        QCOMPARE(r.lstRequests.first().sPreset, QString("127.0.0.9"));
    }

    void settingsEdgeCases()
    {
        QTemporaryDir cDir;
        {
            QSettings cFile(settingsPath(cDir), QSettings::IniFormat);
            cFile.beginGroup("SensorManagement");
            cFile.setValue("smgm.val.count", 2);
            // Two entries with one name share a row, and the later one wins, so "second" is what
            // remains. Neither has an enabled key, which reads as switched off.
            cFile.setValue("smgm.val.name0", "HOST");
            cFile.setValue("smgm.val.comment0", "first");
            cFile.setValue("smgm.val.name1", "HOST");
            cFile.setValue("smgm.val.comment1", "second");
            cFile.endGroup();
            // The same key in another group must be ignored; taken for the real count, it would
            // end the reading after "first".
            cFile.setValue("Other/smgm.val.count", 1);
        }
        Window w;
        QSettings cFile(settingsPath(cDir), QSettings::IniFormat);
        w.pWindow->readSettings(&cFile);
        QCOMPARE(w.lstList.size(), 1);
        QCOMPARE(w.lstList.at(0).m_sComment, QString("second"));
        QVERIFY(!w.lstList.at(0).m_bEnabled);

        // Without the group: no entries, the sample host, widths of 100.
        QSettings cEmpty(cDir.filePath("empty.ini"), QSettings::IniFormat);
        // Read into the same window, so this also shows that reading replaces the old list and
        // widths and does not add to them.
        w.pWindow->readSettings(&cEmpty);
        QVERIFY(w.lstList.isEmpty());
        QCOMPARE(w.pView->header()->sectionSize(0), 100);
        QCOMPARE(w.pView->header()->sectionSize(2), 100);
        QCOMPARE(w.add(QStringLiteral("127.0.0.5")), 0);
        QCOMPARE(w.lstRequests.first().sPreset, QString(CInstrConfig::s_pszSampleHost));
        QVERIFY(QRegularExpression("^ZRM\\d+SN-\\d{6}$").match(CInstrConfig::s_pszSampleHost).hasMatch());

        // A crafted count reads no more than 1024 entries, with a warning.
        cFile.setValue("SensorManagement/smgm.val.count", 5000);
        // 1100 different names, more than the limit, so it is the limit that stops the reading and
        // not missing or repeated names. The two HOST entries are overwritten too.
        for (int i = 0; i < 1100; ++i)
            cFile.setValue(QStringLiteral("SensorManagement/smgm.val.name%1").arg(i), QStringLiteral("H%1").arg(i));
        m_cLog.take();
        w.pWindow->readSettings(&cFile);
        QCOMPARE(w.lstList.size(), 1024);
        // One message names the count found in the file; a warning for each skipped entry would
        // fail here.
        QCOMPARE(m_cLog.take().filter("5000").size(), 1);
    }

    void screenshot()
    {
        Window w;
        w.add(QStringLiteral("127.0.0.5"));
        w.add(QStringLiteral("USB::0x1D7E::0xABC::100001::INSTR"));
        // Nothing answers here, so the picture shows a switched-off entry beside two enabled ones.
        w.add(QStringLiteral("127.0.0.9"));
        w.pWindow->resize(640, 360);
        w.pWindow->show();
        w.pView->expand(w.pView->model()->index(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(w.pWindow.get()));
        const QString sError = saveScreenshot(*w.pWindow, QStringLiteral("visaconnections"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }
};

QTEST_MAIN(TestVisaConnections)
#include "tst_visaconnections.moc"
