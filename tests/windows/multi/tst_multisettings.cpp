// The settings groups "Multi" and "OTAMulti": the defaults of an empty group,
// the INI file written and read back, values taken as stored, and the
// validation that follows a read.
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "OTAMultiDlg.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

// Checks how the two multi-channel windows take their state from an INI file and write it back,
// using two access structs that hand out the dialogs' own members. A test fills a window directly
// or writes a file with iniWith(), calls readSettings() or writeSettings(), and then compares
// members or the raw file text. The fixture holds one file path for all tests and removes the file
// before each of them, so no test starts from another's keys. Where a read is expected to find
// channels valid, the sensors are scanned first.
struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static int& currentMath(MultiDlg& d) { return d.m_iCurMath; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
    // Flattens the four math channels to twelve numbers, each as operand A, operand B and
    // operation, so that two windows compare in one step. Math channel 4 stands at indices 9 to
    // 11.
    static QList<int> math(MultiDlg& d)
    {
        QList<int> lstMath;
        for (int m = 0; m < 4; ++m)
            lstMath << d.m_iMathA[m] << d.m_iMathB[m] << d.m_iMathOp[m];
        return lstMath;
    }
    // Here m counts from 0 while the keys count from 1: setMath(d, 3, 16, 0, 4) ends up as
    // multi.index.matha4=16 and multi.index.equ4=4.
    static void setMath(MultiDlg& d, int m, int iA, int iB, int iOp)
    {
        d.m_iMathA[m] = iA;
        d.m_iMathB[m] = iB;
        d.m_iMathOp[m] = iOp;
    }
};

// This window keeps its math channels as structs and not in parallel arrays. The tests fill a
// whole entry in the order sensor A, antenna A, sensor B, antenna B, operation.
struct OTAMultiDlgTestAccess
{
    static QVector<OTAMultiDlg::tOTASensorChannel>& channels(OTAMultiDlg& d) { return d.m_vecChannels; }
    static QVector<OTAMultiDlg::tOTAMath>& math(OTAMultiDlg& d) { return d.m_vecMath; }
    static int& current(OTAMultiDlg& d) { return d.m_iCurChannel; }
    static int& currentMath(OTAMultiDlg& d) { return d.m_iCurMath; }
    static QVector<CWidgetOTAMulti::COTAMeasData>& tiles(OTAMultiDlg& d) { return d.m_vecTiles; }
};

using MultiDlgTestSteps::scan;

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;

// Math tiles m = 1 to 4 as "shown/valid" pairs of letters: "-" hidden, "s"
// shown without valid operands, "v" shown and valid.
template <typename TTiles>
QString mathTiles(const TTiles& lstTiles, int iChannels)
{
    QString sStates;
    for (int m = 0; m < 4; ++m) {
        // The math tiles follow the channel tiles, so the channel count is their offset: 16 gives
        // tiles 16 to 19, 4 gives tiles 4 to 7. The list must hold at least iChannels + 4 tiles.
        const auto& cTile = lstTiles[iChannels + m];
        // Being hidden is tested first, so a hidden tile gives "-" whatever its bAvailable says.
        sStates += !cTile.bShow ? QLatin1Char('-') : cTile.bAvailable ? QLatin1Char('v') : QLatin1Char('s');
    }
    return sStates;
}

// The INI file's text.
QString fileText(const QString& sFile)
{
    QFile cFile(sFile);
    // An unreadable file gives an empty text. A check that a key is absent would then pass, so the
    // callers first check for keys that must be present.
    if (!cFile.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(cFile.readAll());
}

// An INI file with the lines given under the group.
std::unique_ptr<QSettings> iniWith(const QString& sFile, const char* pszGroup, const QStringList& lstLines)
{
    QFile cFile(sFile);
    // Ends the whole test program, because a test that went on would read a file without the
    // intended lines.
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(sFile));
    // Both placeholders are filled in one call, so a percent sign and digit in the lines is not
    // taken for another placeholder.
    cFile.write(QStringLiteral("[%1]\n%2\n").arg(QLatin1String(pszGroup), lstLines.join('\n')).toUtf8());
    // Closing flushes the buffered text; QSettings below must find it on the disk.
    cFile.close();
    return std::make_unique<QSettings>(sFile, QSettings::IniFormat);
}

// Puts the stored fields of a channel into one text, so that a difference shows all of them at
// once. bInUse and bValid are left out, since they come from the validation and not from the file.
// Numbers are written with six significant digits, so 2.45e9 becomes 2.45e+09 and differences
// beyond the sixth digit go unseen.
QString signature(const MultiDlg::tSensorChannel& c)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14")
        .arg(c.sType, c.sSerial, c.sHost)
        .arg(c.iAvMode)
        .arg(c.iAvCnt)
        .arg(c.dDutyCycle)
        .arg(int(c.bDutyCycle))
        .arg(int(c.bManualAper))
        .arg(c.dAperture)
        .arg(c.dOffset)
        .arg(c.dFreq)
        .arg(int(c.bSPara))
        .arg(c.iSParaProfile)
        .arg(c.slSParaProfiles.join(QStringLiteral("><")));
}

} // namespace

class TestMultiSettings : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // This slot hides the one of the base class, so the base's set-up runs only because it is
    // called here.
    void init()
    {
        CVisaSensorTest::init();
        // A check that fails in init() makes Qt Test skip the test function, so no test works with
        // an unusable folder.
        QVERIFY(m_cDir.isValid());
        m_sFile = m_cDir.filePath(QStringLiteral("settings.ini"));
        // The folder lives as long as the test object, so the file of the test before is still
        // there. The result is ignored because there may be no file yet.
        QFile::remove(m_sFile);
    }
    void cleanup() { CVisaSensorTest::cleanup(); }

    void emptyGroupGivesTheDefaults();
    void multiRoundTripThroughTheFile();
    void otaRoundTripThroughTheFile();
    void valuesAreTakenAsStored();
    void readingValidatesTheChannels();
    void storedMathChannelsShowTheirTiles();

private:
    QTemporaryDir m_cDir;
    QString m_sFile;
};

// Sets fields to values other than the defaults first. A default found afterwards was therefore
// put there by the read and not left over from the constructor.
void TestMultiSettings::emptyGroupGivesTheDefaults()
{
    MultiDlg cMulti;
    for (MultiDlg::tSensorChannel& c : M::channels(cMulti)) {
        c.sType = QStringLiteral("ZRM-Z00");
        c.iAvMode = 1;
        c.dFreq = 5e9;
        c.bDutyCycle = true;
        c.slSParaProfiles = QStringList({"1: a"});
    }
    M::setMath(cMulti, 3, 2, 3, 4);
    M::current(cMulti) = 5;
    M::currentMath(cMulti) = 2;
    // init() removed the file, so this object has no keys at all.
    QSettings cEmpty(m_sFile, QSettings::IniFormat);
    cMulti.readSettings(&cEmpty);
    QCOMPARE(M::channels(cMulti).size(), 16);
    for (const MultiDlg::tSensorChannel& c : M::channels(cMulti)) {
        // Read from the left: no type, serial or host, averaging mode 0, count 8, duty cycle 25
        // and off, manual aperture off, aperture 0.02, offset 0, frequency 1e9, S-parameters off,
        // profile 0, no profile names.
        QCOMPARE(signature(c), QStringLiteral("|||0|8|25|0|0|0.02|0|1e+09|0|0|"));
        // An empty list and a list with one empty name give the same signature, so the list is
        // checked by itself.
        QVERIFY(c.slSParaProfiles.isEmpty());
        QVERIFY(!c.bInUse && !c.bValid);
    }
    QCOMPARE(M::math(cMulti), QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(M::current(cMulti), 0);
    QCOMPARE(M::currentMath(cMulti), 0);

    OTAMultiDlg cOta;
    for (OTAMultiDlg::tOTASensorChannel& c : O::channels(cOta)) {
        c.sType = QStringLiteral("ZRMM3");
        c.iAntMask = 1;
        c.sAntAlias[1] = QStringLiteral("north");
        c.bSPara = true;
    }
    O::math(cOta)[2] = {2, 1, 1, 2, 2};
    O::current(cOta) = 3;
    cOta.readSettings(&cEmpty);
    // The defaults differ from those of the other window: averaging mode 1, frequency 6e10 and a
    // mask with all eight bits set.
    for (const OTAMultiDlg::tOTASensorChannel& c : O::channels(cOta)) {
        QVERIFY(c.sType.isEmpty() && c.sSerial.isEmpty() && c.sHost.isEmpty() && !c.bInUse);
        QCOMPARE(c.iAvMode, 1);
        QCOMPARE(c.iAvCnt, 8);
        QCOMPARE(c.dDutyCycle, 25.0);
        QVERIFY(!c.bDutyCycle && !c.bManualAper && !c.bSPara);
        QCOMPARE(c.dAperture, 0.02);
        QCOMPARE(c.dOffset, 0.0);
        QCOMPARE(c.dFreq, 6e10);
        QCOMPARE(c.iAntMask, quint8(255));
        QCOMPARE(QStringList({c.sAntAlias[0], c.sAntAlias[1], c.sAntAlias[2]}), QStringList({"Ant 1", "Ant 2", "Ant 3"}));
    }
    for (const OTAMultiDlg::tOTAMath& cMath : O::math(cOta))
        QVERIFY(cMath.iSensA == 0 && cMath.iAntA == 0 && cMath.iSensB == 0 && cMath.iAntB == 0 && cMath.iOp == 0);
    QCOMPARE(O::current(cOta), 0);
    // Reading touched no other group and wrote nothing.
    QVERIFY(cEmpty.allKeys().isEmpty());
}

// Uses the last channel and the last math channel, where an error of one between index and key
// number would show: index 15 must be written with the number 16.
void TestMultiSettings::multiRoundTripThroughTheFile()
{
    MultiDlg cWritten;
    // Refers into the dialog's vector, so the edits reach the dialog directly. It stays usable for
    // the comparison below as long as the vector is not resized.
    MultiDlg::tSensorChannel& c16 = M::channels(cWritten)[15];
    c16.sType = QStringLiteral("ZRM18SN");
    c16.sSerial = QStringLiteral("101010");
    c16.sHost = QStringLiteral("127.0.0.5");
    c16.iAvMode = 1;
    c16.iAvCnt = 64;
    c16.dDutyCycle = 12.5;
    c16.bDutyCycle = true;
    c16.bManualAper = true;
    c16.dAperture = 0.005;
    c16.dOffset = -3.25;
    c16.dFreq = 2.45e9;
    c16.bSPara = true;
    c16.iSParaProfile = 2;
    // The empty name in the middle must survive; in the file it shows as two semicolons in a row.
    c16.slSParaProfiles = QStringList({"1: coupler", "", "2: cable"});
    // An empty list is written as an empty value and has to come back as an empty list, not as one
    // empty name.
    M::channels(cWritten)[0].slSParaProfiles.clear();
    M::setMath(cWritten, 0, 1, 15, 2);
    M::setMath(cWritten, 3, 16, 0, 4);
    {
        // The inner block destroys this object, which writes pending changes to the disk before
        // the text is read below.
        QSettings cSettings(m_sFile, QSettings::IniFormat);
        // A key outside the group, to show that writing the window's settings leaves it alone.
        cSettings.setValue(QStringLiteral("Other/key"), 7);
        cWritten.writeSettings(&cSettings);
        // A group left open by writeSettings() would be put in front of the keys that the next
        // user of the object writes.
        QCOMPARE(cSettings.group(), QString());
    }
    const QString sText = fileText(m_sFile);
    // The line end after spara1= belongs to the search text: without it, a profile list that is
    // not empty would match too. The value of spara16 stands in quotes because a semicolon would
    // otherwise start a comment in an INI file.
    for (const char* pszLine :
         {"[Multi]", "multi.sens.type16=ZRM18SN", "multi.sens.host16=127.0.0.5", "multi.state.duty16=1",
          "multi.state.win16=1", "multi.state.spara16=1", "multi.state.duty1=0", "multi.val.filter16=64",
          "multi.val.spara16=\"1: coupler;;2: cable\"", "multi.val.spara1=\n", "multi.index.matha4=16",
          "multi.index.equ4=4", "[Other]"})
        QVERIFY2(sText.contains(QLatin1String(pszLine)), qPrintable(pszLine + QStringLiteral(" in\n") + sText));
    QVERIFY(!sText.contains(QLatin1String("multi.sens.type17")));
    QVERIFY(!sText.contains(QLatin1String("multi.index.matha5")));

    // A new window, so values that differ from the defaults can only have come from the file.
    MultiDlg cRead;
    QSettings cSettings(m_sFile, QSettings::IniFormat);
    cRead.readSettings(&cSettings);
    QCOMPARE(signature(M::channels(cRead)[15]), signature(c16));
    QVERIFY(M::channels(cRead)[0].slSParaProfiles.isEmpty());
    QCOMPARE(M::math(cRead), M::math(cWritten));
    QCOMPARE(cSettings.value(QStringLiteral("Other/key")).toInt(), 7);
}

// Offset, frequency, averaging and aperture are stored once for the whole window, while sensor,
// mask and aliases are stored for each channel.
void TestMultiSettings::otaRoundTripThroughTheFile()
{
    OTAMultiDlg cWritten;
    QVector<OTAMultiDlg::tOTASensorChannel>& lstChannels = O::channels(cWritten);
    lstChannels[0].dOffset = 1.5;
    lstChannels[0].dFreq = 28e9;
    lstChannels[0].iAvMode = 0;
    lstChannels[0].iAvCnt = 16;
    lstChannels[0].bManualAper = true;
    lstChannels[0].dAperture = 0.004;
    lstChannels[1].dOffset = -9.0; // only the first channel's common values are written
    lstChannels[1].dFreq = 40e9;
    lstChannels[3].sType = QStringLiteral("ZRMM3");
    lstChannels[3].sSerial = QStringLiteral("300002");
    // Bits 0 and 2; the file holds the mask in decimal, as 5.
    lstChannels[3].iAntMask = 0x5;
    lstChannels[3].sAntAlias[2] = QStringLiteral("horn");
    O::math(cWritten)[3] = {4, 2, 0, 1, 2};
    {
        QSettings cSettings(m_sFile, QSettings::IniFormat);
        cWritten.writeSettings(&cSettings);
    }
    const QString sText = fileText(m_sFile);
    // An alias key carries the antenna first and the channel second: sAntAlias[2] of
    // lstChannels[3] is written as alias3_4.
    for (const char* pszLine : {"[OTAMulti]", "otamulti.val.lcorr=1.5", "otamulti.state.win=1", "otamulti.index.filter=0",
                                "otamulti.val.otamask4=5", "otamulti.val.alias3_4=horn", "otamulti.val.alias1_1=Ant 1",
                                "otamulti.index.chana4=4", "otamulti.index.antb4=1"})
        QVERIFY2(sText.contains(QLatin1String(pszLine)), qPrintable(pszLine + QStringLiteral(" in\n") + sText));
    // The channels have an S-parameter flag here too, but this group stores nothing about it.
    QVERIFY(!sText.contains(QLatin1String("spara")));

    OTAMultiDlg cRead;
    QSettings cSettings(m_sFile, QSettings::IniFormat);
    cRead.readSettings(&cSettings);
    // The common values reach each channel, also the second one, whose own -9 and 40e9 were not
    // written.
    for (const OTAMultiDlg::tOTASensorChannel& c : O::channels(cRead)) {
        QCOMPARE(c.dOffset, 1.5);
        QCOMPARE(c.dFreq, 28e9);
        QCOMPARE(c.iAvMode, 0);
        QCOMPARE(c.iAvCnt, 16);
        QVERIFY(c.bManualAper);
        QCOMPARE(c.dAperture, 0.004);
    }
    const OTAMultiDlg::tOTASensorChannel& c4 = O::channels(cRead)[3];
    QCOMPARE(c4.sType + c4.sSerial, QStringLiteral("ZRMM3300002"));
    QCOMPARE(c4.iAntMask, quint8(0x5));
    QCOMPARE(c4.sAntAlias[2], QStringLiteral("horn"));
    const OTAMultiDlg::tOTAMath& cMath = O::math(cRead)[3];
    QCOMPARE(QList<int>({cMath.iSensA, cMath.iAntA, cMath.iSensB, cMath.iAntB, cMath.iOp}), QList<int>({4, 2, 0, 1, 2}));
}

// A stored number is neither limited to a range nor replaced by the default; only the type of the
// field it goes into changes it.
void TestMultiSettings::valuesAreTakenAsStored()
{
    MultiDlg cMulti;
    auto pSettings = iniWith(m_sFile, "Multi",
                             {"multi.state.duty1=2", "multi.state.win1=-1", "multi.state.spara1=abc",
                              "multi.val.filter1=abc", "multi.val.filter2=100000", "multi.val.spara2=\"a;b;\"",
                              "multi.sens.type17=ZRM-Z00", "multi.index.matha5=3", "multi.index.matha1=99"});
    cMulti.readSettings(pSettings.get());
    const MultiDlg::tSensorChannel& c1 = M::channels(cMulti)[0];
    // Any number other than 0 means on, so both 2 and -1 do.
    QVERIFY(c1.bDutyCycle && c1.bManualAper);
    // The text "abc" converts to 0, which means off.
    QVERIFY(!c1.bSPara);
    QCOMPARE(c1.iAvCnt, 0); // not a number: 0, not the default
    QCOMPARE(M::channels(cMulti)[1].iAvCnt, 100000);
    // The semicolon at the end counts as a separator, so "a;b;" gives three names, the last one
    // empty.
    QCOMPARE(M::channels(cMulti)[1].slSParaProfiles, QStringList({"a", "b", ""}));
    // No channel has the number 99, yet the value is kept.
    QCOMPARE(M::math(cMulti).first(), 99);
    QCOMPARE(M::channels(cMulti).size(), 16);
    // Removes the keys read above, so that what the file holds afterwards comes from
    // writeSettings().
    pSettings->clear();
    cMulti.writeSettings(pSettings.get());
    // The object lives on, so the keys have to be sent to the disk before the file is read as
    // text.
    pSettings->sync();
    const QString sText = fileText(m_sFile);
    // Reading turned 2 and -1 into a flag, so both are written back as 1.
    QVERIFY2(sText.contains(QLatin1String("multi.state.duty1=1\n")) && sText.contains(QLatin1String("multi.state.win1=1\n")),
             qPrintable(sText));
    QVERIFY(!sText.contains(QLatin1String("type17")) && !sText.contains(QLatin1String("matha5")));

    OTAMultiDlg cOta;
    // The new file is written while the former settings object still exists, and the assignment
    // then destroys that object. It was synced above, so it has no changes left to write over the
    // new file.
    pSettings = iniWith(m_sFile, "OTAMulti",
                        {"otamulti.val.otamask1=300", "otamulti.val.otamask2=-1", "otamulti.state.duty=-1",
                         "otamulti.sens.type5=ZRMM3", "otamulti.index.equ5=1"});
    cOta.readSettings(pSettings.get());
    // The mask has eight bits: 300 - 256 = 44, and -1 becomes 255 in the next channel.
    QCOMPARE(O::channels(cOta)[0].iAntMask, quint8(44));
    QCOMPARE(O::channels(cOta)[1].iAntMask, quint8(255));
    // The duty state is common to the channels, so one key switches it on in the fourth channel as
    // well.
    QVERIFY(O::channels(cOta)[3].bDutyCycle);
    QCOMPARE(O::channels(cOta).size(), 4);
    QCOMPARE(O::math(cOta).size(), 4);
}

void TestMultiSettings::readingValidatesTheChannels()
{
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}});
    // Channels 1 and 4 name the same sensor, and serial 100999 of channel 3 is not among the
    // scanned ones.
    auto pSettings = iniWith(m_sFile, "Multi",
                             {"multi.sens.type1=ZRM18S", "multi.sens.serial1=100937", "multi.sens.type2=ZRM18SN",
                              "multi.sens.serial2=101010", "multi.sens.host2=127.0.0.5", "multi.sens.type3=ZRM18S",
                              "multi.sens.serial3=100999", "multi.sens.type4=ZRM18S", "multi.sens.serial4=100937"});
    // Empties the log, so that the messages checked below come from the read.
    m_cLog.take();
    cMulti.readSettings(pSettings.get());
    const QVector<MultiDlg::tSensorChannel>& lstChannels = M::channels(cMulti);
    QVERIFY(lstChannels[1].bInUse && lstChannels[1].bValid);
    QVERIFY(lstChannels[2].bInUse && !lstChannels[2].bValid); // not found
    // Channel 4 holds channel 1's sensor again: when channel 4 is checked,
    // channel 1 is already in use and goes off.
    QVERIFY(lstChannels[3].bInUse && lstChannels[3].bValid);
    QVERIFY(!lstChannels[0].bInUse && lstChannels[0].sType.isEmpty());
    const QStringList lstLog = m_cLog.take();
    QVERIFY2(lstLog.contains(QStringLiteral("Multi Channel: Adding sensor 'ZRM18S' to list.")), qPrintable(lstLog.join('|')));
    QVERIFY2(lstLog.contains(QStringLiteral("Sensor 'ZRM18S' is reused. Turning channel 1 off.")),
             qPrintable(lstLog.join('|')));
    // The panel shows channel 1 with its sensor.
    auto* pLabel = cMulti.getSettingsWidget()->findChild<QLabel*>(QStringLiteral("l_sensor"));
    QVERIFY(pLabel != nullptr);
    QCOMPARE(pLabel->text(), QStringLiteral("Ch 1"));
}

void TestMultiSettings::storedMathChannelsShowTheirTiles()
{
    // As after a restart: math channels 1 (channels 1 and 2, both assigned)
    // and 3 (channel 3 without a sensor) are set, 2 is off and 4 names no
    // channel. The tiles stand before any run.
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}});
    // Operand A counts from 1 and operand B from 0: matha1=1 with mathb1=1 means channels 1 and 2,
    // and matha3=3 with mathb3=0 means channels 3 and 1.
    auto pSettings = iniWith(m_sFile, "Multi",
                             {"multi.sens.type1=ZRM18S", "multi.sens.serial1=100937", "multi.sens.type2=ZRM18SN",
                              "multi.sens.serial2=101010", "multi.sens.host2=127.0.0.5", "multi.index.matha1=1",
                              "multi.index.mathb1=1", "multi.index.equ1=2", "multi.index.matha3=3",
                              "multi.index.mathb3=0", "multi.index.matha4=99"});
    cMulti.readSettings(pSettings.get());
    QCOMPARE(mathTiles(M::tiles(cMulti), 16), QStringLiteral("v-s-"));
    QCOMPARE(M::tiles(cMulti)[16].sName, QStringLiteral("M 1"));
    QCOMPARE(M::tiles(cMulti)[18].sName, QStringLiteral("M 3"));
    // There has been no result yet. NaN differs from itself, so it needs isnan() and not a
    // comparison.
    QVERIFY(std::isnan(M::tiles(cMulti)[16].dValue));
    QCOMPARE(M::currentMath(cMulti), 0);
    cMulti.setDisableLCD(false);
    cMulti.resize(640, 360);
    cMulti.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cMulti));
    const QString sError = saveScreenshot(cMulti.grab().toImage(), QStringLiteral("multi_math_after_restart"));
    QVERIFY2(sError.isEmpty(), qPrintable(sError));

    // Reading settings without math channels takes the tiles away again.
    pSettings = iniWith(m_sFile, "Multi", {"multi.sens.type1=ZRM18S", "multi.sens.serial1=100937"});
    cMulti.readSettings(pSettings.get());
    QCOMPARE(mathTiles(M::tiles(cMulti), 16), QStringLiteral("----"));

    // The over-the-air window: sensor 1 antenna 1 with sensor 2 (assigned),
    // and sensor 4 antenna 3 with sensor 1.
    OTAMultiDlg cOta;
    // Antenna keys count from 0, and a missing one is 0: math channel 1 uses antenna 1, while
    // anta4=2 is antenna 3. Sensor 4 has no type in this file, so math channel 4 is shown but not
    // valid.
    pSettings = iniWith(m_sFile, "OTAMulti",
                        {"otamulti.sens.type1=ZRMM3", "otamulti.sens.serial1=300001", "otamulti.sens.type2=ZRMM3",
                         "otamulti.sens.serial2=300002", "otamulti.index.chana1=1", "otamulti.index.chanb1=1",
                         "otamulti.index.chana4=4", "otamulti.index.anta4=2", "otamulti.index.chanb4=0"});
    cOta.readSettings(pSettings.get());
    QCOMPARE(mathTiles(O::tiles(cOta), 4), QStringLiteral("v--s"));
    // Four channel tiles come first, so math channel 4 has index 4 + 3 = 7.
    QCOMPARE(O::tiles(cOta)[7].sName, QStringLiteral("M 4"));
}

// The windows are widgets, so the test needs the QApplication that this macro creates.
QTEST_MAIN(TestMultiSettings)
#include "tst_multisettings.moc"
