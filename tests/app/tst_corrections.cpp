/*
 * Drives the corrections dialog from both ends, feeding it "spara" telegrams and gamma values as
 * the program would, and clicking or changing its widgets as a user would. The results are read
 * back from the widgets, looked up by object name, and from a log of the two signals. The tests
 * separate silent updates from reported ones: telegrams and setGammaState() change the controls
 * without a signal, while user input and runCorrectionsUpdate() emit. Each test builds its own
 * dialog, so no state passes between them.
 */
#include "CDlgCorrections.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Both signals in the order emitted.
class CCorrectionLog : public QObject
{
public:
    // The log is the context object of both connections, so they end with it or with the dialog,
    // whichever is destroyed first. Signals emitted before it is constructed are not recorded.
    explicit CCorrectionLog(CDlgCorrections* pDlg)
    {
        connect(pDlg, &CDlgCorrections::gamma_changed, this, [this](bool bState, double dMag, double dPhase) {
            // arg() writes a double in its shortest general form, so 1.0 is logged as "1" and 0.25
            // as "0.25"; expected strings must be written that way.
            m_lstLog << QStringLiteral("gamma %1 %2 %3").arg(int(bState)).arg(dMag).arg(dPhase);
        });
        connect(pDlg, &CDlgCorrections::spara_changed, this, [this](int iIndex, bool bEnable) {
            m_lstLog << QStringLiteral("spara %1 %2").arg(iIndex).arg(int(bEnable));
        });
    }
    QStringList m_lstLog;
};

// Two profiles divided by '|', each a number, a colon and a name. The lower case matters: the
// dialog is expected to show the names in upper case with the leading blanks kept.
const QString s_sTwoProfiles = QStringLiteral("   1:coupler a|   2:cable b");

} // namespace

class TestCorrections : public QObject
{
    Q_OBJECT

    QCheckBox* sparam(CDlgCorrections& cDlg) { return cDlg.findChild<QCheckBox*>("cb_sparam"); }
    QComboBox* profile(CDlgCorrections& cDlg) { return cDlg.findChild<QComboBox*>("cb_sprofile"); }
    QCheckBox* gamma(CDlgCorrections& cDlg) { return cDlg.findChild<QCheckBox*>("cb_gamma"); }
    QDoubleSpinBox* spin(CDlgCorrections& cDlg, const char* pName)
    {
        return cDlg.findChild<QDoubleSpinBox*>(pName);
    }
    QStringList profiles(CDlgCorrections& cDlg)
    {
        QStringList lstItems;
        for (int i = 0; i < profile(cDlg)->count(); ++i)
            lstItems << profile(cDlg)->itemText(i);
        return lstItems;
    }

private slots:
    // The first three fields of a telegram are the check state, whether the user may change it,
    // and the number of the current profile. In "1,1,2,..." the 2 is matched with the number
    // before the colon, which selects item 1, and the report carries the 2 again.
    void telegram_data()
    {
        QTest::addColumn<QString>("sValue");
        QTest::addColumn<QStringList>("lstProfiles");
        QTest::addColumn<int>("iCurrent");
        QTest::addColumn<bool>("bChecked");
        QTest::addColumn<bool>("bChangeable");
        QTest::addColumn<QString>("sReport");
        const QStringList lstUpper({"   1:COUPLER A", "   2:CABLE B"});
        QTest::newRow("on, changeable, device 2") << "1,1,2," + s_sTwoProfiles << lstUpper << 1 << true << true
                                                  << "spara 2 1";
        QTest::newRow("not changeable") << "1,0,2," + s_sTwoProfiles << lstUpper << 1 << true << false
                                        << "spara 2 1";
        // No profile has number 7, so item 0 is selected and the report names its number 1, not
        // the 7 received.
        QTest::newRow("unmatched index") << "0,1,7," + s_sTwoProfiles << lstUpper << 0 << false << true
                                         << "spara 1 0";
        QTest::newRow("fourth comma ends the profiles") << "1,1,1,1:a|2:b,extra" << QStringList({"1:A", "2:B"})
                                                        << 0 << true << true << "spara 1 1";
        // With no comma there are no fields to read: both flags count as off and the number
        // reported is 0.
        QTest::newRow("malformed") << "x" << QStringList("") << 0 << false << false << "spara 0 0";
    }
    void telegram()
    {
        QFETCH(QString, sValue);
        QFETCH(QStringList, lstProfiles);
        QFETCH(int, iCurrent);
        QFETCH(bool, bChecked);
        QFETCH(bool, bChangeable);
        QFETCH(QString, sReport);

        CDlgCorrections cDlg;
        cDlg.setGammaState(false, 0.25, 45);
        CCorrectionLog cLog(&cDlg);
        cDlg.sensor_info_receive("spara", sValue);
        // Receiving a telegram must stay silent, or the sensor's own state would come back as if
        // the user had changed it.
        QCOMPARE(cLog.m_lstLog, QStringList());
        QCOMPARE(profiles(cDlg), lstProfiles);
        QCOMPARE(profile(cDlg)->currentIndex(), iCurrent);
        QCOMPARE(sparam(cDlg)->isChecked(), bChecked);
        QCOMPARE(sparam(cDlg)->isEnabled(), bChangeable);
        // The profile list needs both flags: in the "not changeable" row the correction is on, yet
        // the list stays disabled.
        QCOMPARE(profile(cDlg)->isEnabled(), bChangeable && bChecked);

        cDlg.runCorrectionsUpdate();
        // The explicit update emits gamma first and then the S-parameter state, so the order is
        // checked as well as the values.
        QCOMPARE(cLog.m_lstLog, QStringList({"gamma 0 0.25 45", sReport}));
    }

    void otherKeysIgnored()
    {
        CDlgCorrections cDlg;
        CCorrectionLog cLog(&cDlg);
        // The key must match exactly: other case, or a trailing blank, is enough for the telegram
        // to be dropped.
        for (const char* pKey : {"SPARA", "Spara", "type", "spara "})
            cDlg.sensor_info_receive(pKey, "1,1,2," + s_sTwoProfiles);
        QCOMPARE(profile(cDlg)->count(), 0);
        QVERIFY(!sparam(cDlg)->isChecked());
        QCOMPARE(cLog.m_lstLog, QStringList());
    }

    // The telegrams arrive before the log exists. If each of them connected the widgets again, the
    // single click below would log "spara 1 1" three times.
    void repeatedTelegramsKeepOneConnection()
    {
        CDlgCorrections cDlg;
        for (int i = 0; i < 3; ++i)
            cDlg.sensor_info_receive("spara", "0,1,1," + s_sTwoProfiles);
        CCorrectionLog cLog(&cDlg);
        QTest::mouseClick(sparam(cDlg), Qt::LeftButton);
        QCOMPARE(cLog.m_lstLog, QStringList("spara 1 1"));
        QVERIFY(profile(cDlg)->isEnabled());

        profile(cDlg)->setCurrentIndex(1);
        QCOMPARE(cLog.m_lstLog, QStringList({"spara 1 1", "spara 2 1"}));

        // Switching off still reports the selected profile, number 2, with the enable flag at 0.
        QTest::mouseClick(sparam(cDlg), Qt::LeftButton);
        QVERIFY(!profile(cDlg)->isEnabled());
        QCOMPARE(cLog.m_lstLog.last(), QString("spara 2 0"));
        QCOMPARE(cLog.m_lstLog.size(), 3);
    }

    void gammaState()
    {
        CDlgCorrections cDlg;
        CCorrectionLog cLog(&cDlg);
        // Both values lie above their ranges: 1.5 is limited to 1 and 400 to 360. The getters
        // return the limited values, and so does the later report.
        cDlg.setGammaState(true, 1.5, 400);
        QCOMPARE(cLog.m_lstLog, QStringList());
        QCOMPARE(spin(cDlg, "sb_gammamag")->cleanText(), QString("1.00"));
        QCOMPARE(spin(cDlg, "sb_gammaphase")->cleanText(), QString("360.00"));
        QCOMPARE(cDlg.getGammaMag(), 1.0);
        QCOMPARE(cDlg.getGammaPhase(), 360.0);
        QVERIFY(cDlg.getGammaState());
        QVERIFY(spin(cDlg, "sb_gammamag")->isEnabled());
        // Until a changeable sensor reports, the S-parameter controls stay off.
        QVERIFY(!sparam(cDlg)->isEnabled());

        QTest::mouseClick(gamma(cDlg), Qt::LeftButton);
        QCOMPARE(cLog.m_lstLog, QStringList("gamma 0 1 360"));
        QVERIFY(!spin(cDlg, "sb_gammamag")->isEnabled());
        QVERIFY(!spin(cDlg, "sb_gammaphase")->isEnabled());

        // This call is silent again, so the change of magnitude below adds just the second log
        // entry. It also shows that a negative phase is within the range.
        cDlg.setGammaState(true, 0.5, -20);
        spin(cDlg, "sb_gammamag")->setValue(0.75);
        QCOMPARE(cLog.m_lstLog.last(), QString("gamma 1 0.75 -20"));
        QCOMPARE(cLog.m_lstLog.size(), 2);
    }

    void dimState()
    {
        CDlgCorrections cDlg;
        // The telegram and the gamma state switch on all five controls first; otherwise some would
        // be disabled already and the check would prove nothing about dimming.
        cDlg.sensor_info_receive("spara", "1,1,1," + s_sTwoProfiles);
        cDlg.setGammaState(true, 0.1, 0);
        cDlg.setDimState(false);
        // The element type is spelled out because the pointers have different classes, from which
        // no common type could be deduced.
        for (QWidget* pControl : std::initializer_list<QWidget*>{sparam(cDlg), profile(cDlg), gamma(cDlg),
                                                                 spin(cDlg, "sb_gammamag"),
                                                                 spin(cDlg, "sb_gammaphase")})
            QVERIFY2(!pControl->isEnabled(), qPrintable(pControl->objectName()));
    }

    void screenshot()
    {
        CDlgCorrections cDlg;
        cDlg.sensor_info_receive("spara", "1,1,2," + s_sTwoProfiles);
        cDlg.setGammaState(true, 0.12, 35);
        cDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
        QCOMPARE(saveScreenshot(cDlg, QStringLiteral("corrections")), QString());
        QCOMPARE(LayoutCheck::cutOff(cDlg), QString());
    }
};

QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
