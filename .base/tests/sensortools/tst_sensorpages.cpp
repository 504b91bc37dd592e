// The texts and HTML pages of the sensor window, from what sensors and the
// driver report.
#include "SensorPages.h"

#include <QTextDocument>
#include <QtTest>

using namespace SensorPages;

class TestSensorPages : public QObject
{
    Q_OBJECT

private slots:
    void powerAndFrequencyTexts_data();
    void powerAndFrequencyTexts();
    void antennaFlags_data();
    void antennaFlags();
    void sParaState_data();
    void sParaState();
    void informationPageEscapesSensorTexts();
    void informationPageRows();
    void extendedInformationTable();
    void selfTestPages();
    void usagePage();
};

void TestSensorPages::powerAndFrequencyTexts_data()
{
    // The texts are computed here while the table is filled, so the test function only compares
    // two strings and a failure is reported under its row name.
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sExpected");
    // 1e-10 W is 1e-7 mW, and ten times the decimal logarithm of that is -70. By the same sum 0.1
    // W is 100 mW, or 20 dBm.
    QTest::newRow("1e-10 W") << powerFromWatts(1e-10) << "-70.0 dBm";
    QTest::newRow("0.1 W") << powerFromWatts(0.1) << "20.0 dBm";
    // Zero and negative watts have no logarithm to show, so they give the same dashes as NaN, not
    // "-inf" or "nan".
    QTest::newRow("0 W") << powerFromWatts(0.0) << "---";
    QTest::newRow("negative W") << powerFromWatts(-1e-3) << "---";
    QTest::newRow("NaN W") << powerFromWatts(std::nan("")) << "---";
    // A dBm text is read as a number after its blanks are dropped, then printed anew with one
    // decimal; a text that is no number ends as dashes.
    QTest::newRow("dBm") << powerFromDbm(" -70 ") << "-70.0 dBm";
    QTest::newRow("dBm positive") << powerFromDbm("23") << "23.0 dBm";
    QTest::newRow("dBm missing") << powerFromDbm("N/A") << "---";
    QTest::newRow("10e6 Hz") << frequency(10e6) << "10.000 MHz";
    QTest::newRow("8e9 Hz") << frequency(8e9) << "8.000 GHz";
    // The unit is chosen from the value before rounding: 999999999 Hz is still below 1e9, so it
    // stays in MHz and 999.999999 rounds to 1000.000.
    QTest::newRow("999999999 Hz") << frequency(999999999) << "1000.000 MHz";
    QTest::newRow("1e9 Hz") << frequency(1e9) << "1.000 GHz";
    QTest::newRow("0 Hz") << frequency(0) << "0.000 MHz";
}

void TestSensorPages::powerAndFrequencyTexts()
{
    QFETCH(QString, sText);
    QFETCH(QString, sExpected);
    QCOMPARE(sText, sExpected);
}

void TestSensorPages::antennaFlags_data()
{
    QTest::addColumn<QStringList>("cTypes");
    QTest::addColumn<QList<bool>>("cFound");
    QTest::addColumn<unsigned>("uFlags");
    // An item not found adds no bit, whatever its text says.
    QTest::newRow("no antenna items") << QStringList({ "N/A", "N/A", "N/A" }) << QList<bool>({ false, false, false })
                                      << 0u;
    // Item 0 is present and adds 1. Item 1 begins with "not", so it lacks its own bit 2, but its
    // closing G still adds 32, which makes 33. The bits for presence start at 1 and those for the
    // G at 16, each shifted by the item's position.
    QTest::newRow("present, absent with G, none")
        << QStringList({ "Patch 28", "not fitted 5G", "N/A" }) << QList<bool>({ true, true, false }) << 33u;
    // Items 0 and 1 give 1 + 2 for presence and 16 + 32 for the G, as case and the blank after
    // "5g" do not count. The third begins with "NOT" in capitals and adds nothing though it was
    // found.
    QTest::newRow("all present, lower-case g trimmed")
        << QStringList({ "Horn 5g ", "Patch G", "NOT present" }) << QList<bool>({ true, true, true }) << (1u | 2u | 16u | 32u);
}

void TestSensorPages::antennaFlags()
{
    QFETCH(QStringList, cTypes);
    QFETCH(QList<bool>, cFound);
    QFETCH(unsigned, uFlags);
    // The function takes plain arrays of three, so each data row has to bring three texts and
    // three flags; a shorter list would be read past its end.
    const QString asTypes[3] = { cTypes[0], cTypes[1], cTypes[2] };
    const bool abFound[3] = { cFound[0], cFound[1], cFound[2] };
    // The namespace has to be written out, because inside this class the plain name means the test
    // slot.
    QCOMPARE(SensorPages::antennaFlags(asTypes, abFound), uFlags);
}

void TestSensorPages::sParaState_data()
{
    QTest::addColumn<QStringList>("cSets");
    QTest::addColumn<bool>("bOn");
    QTest::addColumn<int>("iSet");
    QTest::addColumn<bool>("bChangeable");
    QTest::addColumn<QString>("sCorrection");
    QTest::addColumn<QString>("sTelegram");
    // The telegram holds on, changeable and set number, then the sets joined by "|". The comma
    // before the sets stays even when there are none.
    QTest::newRow("none") << QStringList() << false << 0 << false << "Off  (N/A)" << "0,0,0,";
    // One set without a number in front is a bare mnemonic: the correction reads plain "Off",
    // without the "N/A" of a sensor that has no sets at all.
    QTest::newRow("mnemonic alone") << QStringList({ "ATT20" }) << false << 0 << false << "Off" << "0,0,0,ATT20";
    // The set number is a position counted from 0, so 1 picks the second entry, whose own label
    // says 2.
    QTest::newRow("on, entry at the position")
        << QStringList({ "   1:Cable", "   2:Attenuator" }) << true << 1 << true << "On  (   2:Attenuator)"
        << "1,1,1,   1:Cable|   2:Attenuator";
    // Position 7 lies beyond a list of one entry, so no name follows "On", even though the entry
    // is labelled 7. The telegram passes the 7 on unchanged.
    QTest::newRow("on, number beyond the list") << QStringList({ "   7:Cable" }) << true << 7 << false << "On"
                                                << "1,0,7,   7:Cable";
}

void TestSensorPages::sParaState()
{
    QFETCH(QStringList, cSets);
    QFETCH(bool, bOn);
    QFETCH(int, iSet);
    QFETCH(bool, bChangeable);
    QFETCH(QString, sCorrection);
    QFETCH(QString, sTelegram);
    SPara cSPara;
    cSPara.lstSets = cSets;
    cSPara.bOn = bOn;
    cSPara.iSet = iSet;
    cSPara.bChangeable = bChangeable;
    QCOMPARE(cSPara.correctionText(), sCorrection);
    QCOMPARE(cSPara.telegram(), sTelegram);
    QCOMPARE(cSPara.availableText(), QString(bChangeable ? "Yes" : "No"));
}

void TestSensorPages::informationPageEscapesSensorTexts()
{
    Info cInfo;
    cInfo.sType = "<b>x</b>";
    cInfo.sSerial = "1&2";
    cInfo.sTechnology = "<script>";
    cInfo.cSPara.lstSets = QStringList({ "   1:<i>set</i>" });
    const QString sPage = cInfo.page();
    QVERIFY(sPage.startsWith("<h2> &lt;b&gt;x&lt;/b&gt;, 1&amp;2</h2>"));
    // The page itself uses none of these three tags, so finding one could only mean that a sensor
    // text got in unescaped.
    QVERIFY(!sPage.contains("<b>") && !sPage.contains("<script>") && !sPage.contains("<i>"));
    QVERIFY(sPage.contains("&lt;i&gt;set&lt;/i&gt;"));
    QTextDocument cDocument;
    cDocument.setHtml(sPage);
    // Rendering turns the entities back into characters, which shows that the user reads the text
    // exactly as the sensor sent it, neither lost nor escaped twice.
    QVERIFY(cDocument.toPlainText().contains("<b>x</b>, 1&2"));
}

void TestSensorPages::informationPageRows()
{
    Info cInfo;
    cInfo.sType = "ZRM18S";
    cInfo.sSerial = "100937";
    cInfo.sTechnology = "Diode";
    cInfo.sSwBuild = "16.01.00";
    // "N/A" keeps the FPGA build out of the firmware cell, which then reads "16.01.00" alone. With
    // "1.20" set further down, the same cell reads "16.01.00 (1.20)".
    cInfo.sFpgaBuild = "N/A";
    cInfo.sMinPower = "-70.0 dBm";
    cInfo.sMaxPower = "20.0 dBm";
    cInfo.sMinFreq = "10.000 MHz";
    cInfo.sMaxFreq = "8.000 GHz";
    cInfo.sCalibration = "2026-01-02";
    cInfo.cSPara.lstSets = QStringList({ "ATT20" });
    // The right-hand cell with its closing tags. Checking it together with the label ties each
    // value to its own row; a value standing elsewhere on the page would not do.
    const QString sCell = "<td width=\"70%\"> %1 </td> </tr>";
    const QString sPage = cInfo.page();
    QVERIFY(sPage.contains("<tr> <td width=\"30%\"> Firmware </td> " + sCell.arg("16.01.00")));
    QVERIFY(sPage.contains("<tr> <td width=\"30%\"> Power Range </td> " + sCell.arg("-70.0 dBm to 20.0 dBm")));
    QVERIFY(sPage.contains("<tr> <td width=\"30%\"> Frequency Range </td> "
                           + sCell.arg("10.000 MHz to 8.000 GHz")));
    // A mnemonic without a number becomes part of the row's label, and the value cell stays empty.
    QVERIFY(sPage.contains("<tr> <td width=\"30%\"> Device ATT20 </td> " + sCell.arg("")));
    QVERIFY(!sPage.contains("FQX-K1"));
    QVERIFY(sPage.endsWith("</table> </p> "));

    cInfo.sFpgaBuild = "1.20";
    cInfo.bFreqSelective = true;
    // The FQX-K1 row was absent with both flags off and is expected now that both are on.
    cInfo.bIq = true;
    const QString sFqxPage = cInfo.page();
    QVERIFY(sFqxPage.contains(sCell.arg("16.01.00 (1.20)")));
    QVERIFY(sFqxPage.contains("<tr> <td width=\"30%\"> FQX-K1 </td> " + sCell.arg("yes")));
}

void TestSensorPages::extendedInformationTable()
{
    // Each line is split at its first colon only, so "12:30:05" stays whole. A blank line gives an
    // empty row, and a line without a colon goes escaped into the left cell.
    const QString sPage = infoTable("Type:ZRM18S\nUptime:12:30:05\n\nplain <line>");
    QCOMPARE(sPage, QString("<p><table border=\"0\" width=\"100%\">"
                            "<tr> <td width=\"30%\"> Type </td> <td width=\"70%\"> ZRM18S </td> </tr>"
                            "<tr> <td width=\"30%\"> Uptime </td> <td width=\"70%\"> 12:30:05 </td> </tr>"
                            "<tr> <td width=\"30%\">  </td> <td width=\"70%\">  </td> </tr>"
                            "<tr> <td width=\"30%\"> plain &lt;line&gt; </td> <td width=\"70%\">  </td> </tr>"
                            "</table> </p> "));
}

void TestSensorPages::selfTestPages()
{
    // Only the part between the first and second colon is the value, so "extra" is dropped. In
    // names a tab turns into three hard spaces and each blank into one, which keeps the
    // indentation in HTML; in the value the tab stays. "pass" is green, "FAIL" red, and other
    // results are escaped but not coloured.
    const QString sPage = selfTestPassed("Zero:\tpass\n\tHeater:FAIL:extra\n   a      b:<ok>");
    QCOMPARE(sPage, QString("<h2>Sensor Self Test</h2><p><table border=\"0\" width=\"100%\">"
                            "<tr><td width=\"50%\">Zero</td><td width=\"50%\">\t<font color=\"green\">pass</font></td></tr>"
                            "<tr><td width=\"50%\">&nbsp;&nbsp;&nbsp;Heater</td>"
                            "<td width=\"50%\"><font color=\"red\">FAIL</font></td></tr>"
                            "<tr><td width=\"50%\">&nbsp;&nbsp;&nbsp;a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b</td>"
                            "<td width=\"50%\">&lt;ok&gt;</td></tr>"
                            "</table></p> "));
    // Without an error text the heading, the sentence and an empty paragraph still appear.
    QCOMPARE(selfTestFailed(QString()), QString("<h2> Sensor Self Test </h2><p> The self test failed with the "
                                                "following error(s): </p><p></p>"));
}

void TestSensorPages::usagePage()
{
    QCOMPARE(SensorPages::usagePage(QString()), QString());
    // The arrow is replaced by " used by " with its own blanks, which is why two stand on either
    // side. It has a "<" of its own, so it must be dealt with apart from the escaping that the
    // rest of the line gets.
    const QString sPage = SensorPages::usagePage("ZRM-Z11 110001 <-- Lumetra <pid 7>");
    QVERIFY(sPage.startsWith("<h2>Legacy USB Sensors in Use</h2><p>The following overview lists"));
    QVERIFY(sPage.endsWith("<p>ZRM-Z11 110001  used by  Lumetra &lt;pid 7&gt;</p>"));
    // A line without an arrow passes through as it is.
    QVERIFY(SensorPages::usagePage("No USB sensors in use.").endsWith("<p>No USB sensors in use.</p>"));
}

QTEST_MAIN(TestSensorPages)
#include "tst_sensorpages.moc"
