// The window "LAN Configuration": its fields from the sensor window's
// telegrams, and "Apply Settings" writing one line to a LAN sensor of the
// simulated VISA library, whose transcript the test reads.
#include "CInstrConfig.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "DlgLanSensCfg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Plays both partners of a LAN settings window: telegrams go in through sensor_info_receive(), the
// grant of the measurement loop through start_req(), meas_ack_start() and all_stopped(), and the
// result is read from the transcript of the simulated sensor. Window bundles the dialog with spies
// on its signals, applyGranted() runs one full Apply cycle, and networkCommands() picks the
// written settings out of the transcript for comparison with networkLine(). Tests call commands()
// just before Apply and drop its result, so that the later reading concerns this Apply. The order
// of these field names is also the order of texts() and of the telegram key arrays in the tests.
const char* const s_apszFields[] = { "le_sensor", "le_hostname", "le_domain", "le_ipaddress", "le_netmask", "le_gateway" };

// Takes the gateway before the netmask, whereas the field list has the netmask first. Quotes
// inside a value are not doubled here, so a caller expecting them passes them doubled already.
QString networkLine(const QString& sName, const QString& sHost, const QString& sDomain, const QString& sIp,
                    const QString& sGateway, const QString& sMask, const char* pszMode)
{
    // The arg() overload with several strings replaces all places in one pass, so a percent sign
    // with a digit inside a value would not be taken for a place marker.
    return QStringLiteral("SYST:SENS:NAME \"%1\"; SYST:COMM:NETW:HOST \"%2\"; SYST:COMM:NETW:DOM \"%3\"; "
                          "SYST:COMM:NETW:IPAD \"%4\"; SYST:COMM:NETW:IPAD:GAT \"%5\"; "
                          "SYST:COMM:NETW:IPAD:SUBN:MASK \"%6\"; SYST:COMM:NETW:IPAD:MODE %7")
        .arg(sName, sHost, sDomain, sIp, sGateway, sMask, QLatin1String(pszMode));
}

} // namespace

class TestLanSensCfg : public CVisaSensorTest
{
    Q_OBJECT

private:
    struct Window
    {
        // The spies attach once the dialog is built, so signals sent by its constructor are not
        // counted.
        Window()
            : pWindow(new DlgLanSensCfg(nullptr, Qt::WindowFlags())), cStarted(pWindow.get(), SIGNAL(started())),
              cStopped(pWindow.get(), SIGNAL(stopped())), cRequest(pWindow.get(), SIGNAL(meas_req_start(long)))
        {
        }
        // The names must match the object names in the dialog, as findChild() answers null for
        // others.
        QLineEdit* edit(const char* pszName) const { return pWindow->findChild<QLineEdit*>(QLatin1String(pszName)); }
        QComboBox* mode() const { return pWindow->findChild<QComboBox*>(QStringLiteral("cb_mode")); }
        QPushButton* apply() const { return pWindow->findChild<QPushButton*>(QStringLiteral("pb_apply")); }
        QStringList texts() const
        {
            QStringList lstTexts;
            for (const char* psz : s_apszFields)
                lstTexts << edit(psz)->text();
            return lstTexts;
        }
        // True only if all three fields are in the asked state. A mixture gives false for both
        // arguments, so the negation of one call does not replace the other.
        bool addressFieldsEnabled(bool bEnabled) const
        {
            return edit("le_ipaddress")->isEnabled() == bEnabled && edit("le_netmask")->isEnabled() == bEnabled
                   && edit("le_gateway")->isEnabled() == bEnabled;
        }
        // Must stay declared before the spies: members are built in this order and the spies take
        // its pointer, and they are destroyed in reverse, spies first.
        std::unique_ptr<DlgLanSensCfg> pWindow;
        QSignalSpy cStarted;
        QSignalSpy cStopped;
        QSignalSpy cRequest;
    };

    // Presses "Apply Settings" and plays the main window granting the request.
    static void applyGranted(Window& w)
    {
        // The click only asks for permission: one meas_req_start with 0. Nothing is written until
        // meas_ack_start(), which returns when the write is over. takeFirst() empties the spy
        // again, so the count of 1 also holds for a further call on the same window.
        w.apply()->click();
        QCOMPARE(w.cRequest.count(), 1);
        QCOMPARE(w.cRequest.takeFirst().first().toLongLong(), 0LL);
        w.pWindow->start_req();
        QVERIFY(!w.apply()->isEnabled());
        w.pWindow->meas_ack_start(0);
        w.pWindow->all_stopped();
    }

    QStringList networkCommands()
    {
        // The blank after NAME matters: a query such as SYST:SENS:NAME? does not contain it and is
        // filtered out, so only lines that set the name remain.
        return commands(s_pszLan).filter(QStringLiteral("SYST:SENS:NAME "));
    }

private slots:
    void init()
    {
        // QtTest calls this before each test function and before each data row, so the set-up of
        // the base class is done anew for every one.
        CVisaSensorTest::init();
    }

    void telegramsFillTheFields()
    {
        Window w;
        QCOMPARE(w.texts(), QStringList({ "", CInstrConfig::s_pszSampleHost, "WORKGROUP", "192.168.0.100",
                                          "255.255.255.0", "192.168.0.1" }));
        // A fresh window has its address fields enabled although the mode stands at 0; only a mode
        // telegram, a mode change or _INIT_ brings the two in step.
        QVERIFY(w.addressFieldsEnabled(true));
        QCOMPARE(w.mode()->currentIndex(), 0);

        const char* const apszKeys[] = { "NetwSensor", "NetwHost", "NetwDomain", "NetwIP", "NetwNetmask", "NetwGateway" };
        for (int i = 0; i < 6; ++i)
            w.pWindow->sensor_info_receive(QLatin1String(apszKeys[i]), QStringLiteral("v%1").arg(i));
        QCOMPARE(w.texts(), QStringList({ "v0", "v1", "v2", "v3", "v4", "v5" }));
        // Keys compare with case; other keys are ignored.
        w.pWindow->sensor_info_receive(QStringLiteral("netwip"), QStringLiteral("x"));
        w.pWindow->sensor_info_receive(QStringLiteral("type"), QStringLiteral("x"));
        QCOMPARE(w.edit("le_ipaddress")->text(), QString("v3"));

        w.pWindow->sensor_info_receive(QStringLiteral("NetwMode"), QStringLiteral("1"));
        QCOMPARE(w.mode()->currentIndex(), 1);
        QVERIFY(w.addressFieldsEnabled(true));
        // _INIT_ empties the texts and disables the address fields but leaves the mode box alone,
        // here at 1.
        w.pWindow->sensor_info_receive(QStringLiteral("_INIT_"), QString());
        QCOMPARE(w.texts(), QStringList({ "", "", "", "", "", "" }));
        QVERIFY(w.addressFieldsEnabled(false));
        QCOMPARE(w.mode()->currentIndex(), 1);
        // The box already stands at 1, so Qt sends no index change. The fields must therefore be
        // enabled by the telegram itself and not only by a reaction to the box.
        w.pWindow->sensor_info_receive(QStringLiteral("NetwMode"), QStringLiteral("1"));
        QVERIFY(w.addressFieldsEnabled(true));
        w.pWindow->sensor_info_receive(QStringLiteral("NetwMode"), QStringLiteral("0"));
        QCOMPARE(w.mode()->currentIndex(), 0);
        QVERIFY(w.addressFieldsEnabled(false));
        w.mode()->setCurrentIndex(1);
        QVERIFY(w.addressFieldsEnabled(true));
        // A mode that is no number counts as 0, which disables the address fields again.
        w.pWindow->sensor_info_receive(QStringLiteral("NetwMode"), QStringLiteral("x"));
        QCOMPARE(w.mode()->currentIndex(), 0);
        QVERIFY(w.addressFieldsEnabled(false));
    }

    void defaultsGoOutAsOneLineInDhcpMode()
    {
        Window w;
        QVERIFY(w.pWindow->setSensor("ZRM18SN", "101010", "127.0.0.5"));
        QCOMPARE(w.pWindow->findChild<QLabel*>("l_sensor")->text(), QString("ZRM18SN  101010"));
        commands(s_pszLan);
        const quint64 uStartNs = CClock::nowNs();
        applyGranted(w);
        // The cycle lasts at least 1000000000 ns, one second by CClock, and meas_ack_start() does
        // not return earlier. Hence the checks below need no waiting.
        QVERIFY(CClock::nowNs() - uStartNs >= 1000000000ULL);
        QCOMPARE(w.cStarted.count(), 1);
        QCOMPARE(w.cStopped.count(), 1);
        QVERIFY(!w.pWindow->isRunning());
        QVERIFY(w.apply()->isEnabled());
        QCOMPARE(networkCommands(),
                 QStringList(networkLine("", CInstrConfig::s_pszSampleHost, "WORKGROUP", "192.168.0.100",
                                         "192.168.0.1", "255.255.255.0", "AUTO")));
    }

    void staticModeSendsEveryField()
    {
        Window w;
        w.pWindow->setSensor("ZRM18SN", "101010", "127.0.0.5");
        w.pWindow->sensor_info_receive("_INIT_", QString());
        // Cuts the leading "le_" off the name, so "le_sensor" becomes the text sensor "q". In the
        // expected line each inner quote is doubled, which keeps it from ending the quoted string.
        for (const char* psz : s_apszFields)
            w.edit(psz)->setText(QLatin1String(psz).mid(3) + " \"q\"");
        // Only the mode at the time of Apply counts: switching to and fro ends at 1, which is sent
        // as STAT, and sends nothing by itself.
        w.mode()->setCurrentIndex(1);
        w.mode()->setCurrentIndex(0);
        w.mode()->setCurrentIndex(1);
        commands(s_pszLan);
        applyGranted(w);
        QCOMPARE(networkCommands(), QStringList(networkLine("sensor \"\"q\"\"", "hostname \"\"q\"\"",
                                                            "domain \"\"q\"\"", "ipaddress \"\"q\"\"",
                                                            "gateway \"\"q\"\"", "netmask \"\"q\"\"", "STAT")));
        // The sensor kept what it was told.
        QString sAnswer;
        // Reads the settings back over a connection of its own. The host name returns with single
        // quotes, so the doubling exists only on the wire.
        CVisaTestDevice cDevice;
        QVERIFY(connectTo(cDevice, "ZRM18SN", "101010", "127.0.0.5"));
        QString sName, sHost, sDomain, sIp, sMask, sGateway;
        int iMode = -1;
        QVERIFY(cDevice.getNetworkConfig(sName, sHost, sDomain, sIp, sMask, sGateway, iMode));
        QCOMPARE(sHost, QString("hostname \"q\""));
        QCOMPARE(iMode, 1);
        cDevice.device_disconnect();
    }

    void dhcpModeSendsTheDisabledFields()
    {
        Window w;
        w.pWindow->setSensor("ZRM18SN", "101010", "127.0.0.5");
        w.pWindow->sensor_info_receive("_INIT_", QString());
        const char* const apszKeys[] = { "NetwSensor", "NetwHost", "NetwDomain", "NetwIP", "NetwNetmask", "NetwGateway" };
        // The value is the key without "Netw" in small letters, for example NetwIP gives ip. Each
        // field thus has its own text, and a swap of two fields would show in the line.
        for (const char* psz : apszKeys)
            w.pWindow->sensor_info_receive(QLatin1String(psz), QString::fromLatin1(psz).mid(4).toLower());
        w.pWindow->sensor_info_receive("NetwMode", "0");
        // Disabled fields keep their text, and it is sent all the same with mode AUTO.
        QVERIFY(w.addressFieldsEnabled(false));
        commands(s_pszLan);
        applyGranted(w);
        QCOMPARE(networkCommands(),
                 QStringList(networkLine("sensor", "host", "domain", "ip", "gateway", "netmask", "AUTO")));
    }

    void nothingSentWhenItCannotBe_data()
    {
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sHost");
        QTest::addColumn<QString>("sField");
        // Three reasons to send nothing: the type of sensor, a value that cannot travel in a
        // single line because a line feed ends a message, and an address where no connection comes
        // about. An empty sField leaves the domain at its default.
        QTest::newRow("legacy sensor") << "ZRM-Z81" << "" << "";
        QTest::newRow("line feed in a field") << "ZRM18SN" << "127.0.0.5" << "a\nb";
        QTest::newRow("unreachable sensor") << "ZRM18SN" << "127.0.0.99" << "";
    }

    void nothingSentWhenItCannotBe()
    {
        QFETCH(QString, sType);
        QFETCH(QString, sHost);
        QFETCH(QString, sField);
        Window w;
        w.pWindow->setSensor(sType, "101010", sHost);
        if (!sField.isEmpty())
            w.edit("le_domain")->setText(sField);
        commands(s_pszLan);
        const quint64 uStartNs = CClock::nowNs();
        applyGranted(w);
        // The whole cycle all the same.
        QVERIFY(CClock::nowNs() - uStartNs >= 1000000000ULL);
        // One started and one stopped even without a write, so whoever waits for the end of the
        // run is not left waiting.
        QCOMPARE(w.cStarted.count(), 1);
        QCOMPARE(w.cStopped.count(), 1);
        QVERIFY(networkCommands().isEmpty());
    }

    void secondGrantWhileWritingIsIgnored()
    {
        Window w;
        w.pWindow->setSensor("ZRM18SN", "101010", "127.0.0.5");
        // The slot runs directly inside the emission of started, so the second grant arrives in
        // the middle of the first. Accepted, it would emit started again and nest without end. The
        // captured reference stays valid because the connection ends with the dialog.
        connect(w.pWindow.get(), &BaseDlg::started, this, [&w] {
            QVERIFY(w.pWindow->isRunning());
            w.pWindow->meas_ack_start(0);
        });
        commands(s_pszLan);
        w.pWindow->meas_ack_start(0);
        QCOMPARE(w.cStarted.count(), 1);
        QCOMPARE(w.cStopped.count(), 1);
        QCOMPARE(networkCommands().size(), 1);
    }

    void contractAndSettings()
    {
        Window w;
        QCOMPARE(w.pWindow->getMyName(), QString("LAN Configuration"));
        // Not the enabled state of a widget: a disabled parent would disable its children too, yet
        // the fields of a fresh window are enabled.
        QVERIFY(!w.pWindow->isEnabled());
        QVERIFY(w.pWindow->hasMenuEntry());
        QVERIFY(!w.pWindow->hasToolbarButton());
        QVERIFY(!w.pWindow->isMeasurementWindow());
        QVERIFY(!w.pWindow->hasSettings());
        // Another window's run disables Apply until all have stopped.
        w.pWindow->start_req();
        QVERIFY(!w.apply()->isEnabled());
        w.pWindow->all_stopped();
        QVERIFY(w.apply()->isEnabled());
        // An unknown type only changes the headline.
        QVERIFY(!w.pWindow->setSensor("NOSUCH", "1", "h"));
        QCOMPARE(w.pWindow->findChild<QLabel*>("l_sensor")->text(), QString("NOSUCH  1"));

        QTemporaryDir cDir;
        QSettings cSettings(cDir.filePath("p.ini"), QSettings::IniFormat);
        w.pWindow->writeSettings(&cSettings);
        w.pWindow->readSettings(&cSettings);
        QVERIFY(cSettings.allKeys().isEmpty());
        // An empty group means that any group opened on the shared settings object was closed
        // again; otherwise the keys of the next window would land in it.
        QCOMPARE(cSettings.group(), QString());
    }

    void screenshot()
    {
        Window w;
        w.pWindow->setSensor("ZRM18SN", "101010", "127.0.0.5");
        w.pWindow->sensor_info_receive("NetwSensor", "Bench A");
        w.pWindow->sensor_info_receive("NetwMode", "1");
        w.pWindow->resize(360, 340);
        w.pWindow->show();
        // The picture is taken only once the window is on screen. saveScreenshot() answers an
        // error text, empty on success.
        QVERIFY(QTest::qWaitForWindowExposed(w.pWindow.get()));
        const QString sError = saveScreenshot(*w.pWindow, QStringLiteral("lansenscfg"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestLanSensCfg)
#include "tst_lansenscfg.moc"
