// RF ranges and instrument alternatives from a simulated generator's options.
#include "SimVisaTest.h"

namespace {

const char* const s_pszGenerator = "USB0::0x1D7E::0x0092::100202::INSTR";

} // namespace

// The option list and model name of a simulated generator go in, and the RF range or the memory,
// bandwidth and clock of one signal path come out. The tables fix which option wins when several
// are present, what a doubled option does and which paths a model has. Failed calls are checked as
// closely as successful ones, because getInstrRF() leaves its outputs alone while getInstrBB()
// sets them to zero.
class TestVisaOptions : public SimVisaTest
{
    Q_OBJECT

private slots:
    void getInstrRF_data();
    void getInstrRF();
    void getInstrRF_noOptions();
    void getInstrBB_data();
    void getInstrBB();
    void checkForInstrument_data();
    void checkForInstrument();
};

void TestVisaOptions::getInstrRF_data()
{
    QTest::addColumn<QString>("sModel");
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<int>("iPath");
    QTest::addColumn<bool>("bKnown");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dMax");
    // The list holds two RF codes for path 1, and B103 with 3e9 wins over the later B106.
    QTest::newRow("first code decides") << "KUX200A" << "KUX-B9,KUX-B103,KUX-B106,KUX-K40" << 1 << true << 1e5 << 3e9;
    // Path 2 has codes of its own: B206 supplies its upper limit of 6e9.
    QTest::newRow("KUX200A path 2") << "KUX200A" << "KUX-B9,KUX-B206,KUX-K40" << 2 << true << 1e5 << 6e9;
    // The code must also be found without a comma behind it.
    QTest::newRow("RF option standing last") << "GUQ200A" << "GUQ-K512,GUQ-B140" << 1 << true << 1e6 << 40e9;
    QTest::newRow("QOD100A has no path 2") << "QOD100A" << "QOD-B106," << 2 << false << -1.0 << -1.0;
    QTest::newRow("no RF code") << "KYDO100A" << "KYDO-B10" << 1 << false << -1.0 << -1.0;
    // There is no RF code here either, but KYDO100B has a base range to fall back on, unlike
    // KYDO100A in the row above.
    QTest::newRow("KYDO100B base range") << "KYDO100B" << "KYDOB-B80" << 1 << true << 8e3 << 3e9;
    QTest::newRow("LUB100A wide") << "LUB100A" << "LUB-KB106,LUB-K511" << 1 << true << 80e6 << 6e9;
    QTest::newRow("model without table") << "TOV100A" << "TOV-B106," << 1 << false << -1.0 << -1.0;
}

void TestVisaOptions::getInstrRF()
{
    QFETCH(QString, sModel);
    QFETCH(QString, sOptions);
    QFETCH(int, iPath);
    QFETCH(bool, bKnown);
    QFETCH(double, dMin);
    QFETCH(double, dMax);
    define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,%2,100202,4.30.031\nopt = %3\n").arg(s_pszGenerator, sModel, sOptions));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszGenerator, false));
    // Rows without a known range expect -1.0 again, which shows that a failing call does not touch
    // the outputs.
    double dGotMin = -1.0, dGotMax = -1.0;
    QCOMPARE(cDevice.getInstrRF(&dGotMin, &dGotMax, iPath), bKnown);
    QCOMPARE(dGotMin, dMin);
    QCOMPARE(dGotMax, dMax);
}

void TestVisaOptions::getInstrRF_noOptions()
{
    // The empty answer makes the instrument reply to *OPT? with no text at all, which differs from
    // a list without a matching option: here errors are logged.
    define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,KUX200A,100202,4.30.031\nanswer *OPT? = \n")
               .arg(s_pszGenerator));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszGenerator, false));
    m_cTrace.clear();
    double dMin = -1.0, dMax = -1.0;
    QVERIFY(!cDevice.getInstrRF(&dMin, &dMax, 1));
    QCOMPARE(dMin, -1.0);
    QCOMPARE(dMax, -1.0);
    QCOMPARE(m_cTrace.errors(),
             QStringList({ "Cannot determine instrument RF options.", "No option information available." }));
    qint64 lMemory = -1, lClock = -1;
    int iBandwidth = -1;
    // The RF errors must go first, because the next comparison covers the complete error list.
    m_cTrace.clear();
    QVERIFY(!cDevice.getInstrBB(lMemory, iBandwidth, lClock, 1));
    // Unlike the RF limits above, these outputs are overwritten with zero when the call fails.
    QCOMPARE(lMemory, qint64(0));
    QCOMPARE(iBandwidth, 0);
    QCOMPARE(lClock, qint64(0));
    QCOMPARE(m_cTrace.errors(),
             QStringList({ "Cannot determine instrument baseband options.", "No option information available." }));
}

void TestVisaOptions::getInstrBB_data()
{
    // Mi is 2^20 and 64-bit, so a product such as 64 * Mi has the type of the qint64 columns. Qt
    // Test demands the exact column type, which is why zeros and clock values are wrapped in
    // qint64().
    const qint64 Mi = qint64(1) << 20;
    const int MHz = 1000000;
    QTest::addColumn<QString>("sModel");
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<QString>("sBoard");
    QTest::addColumn<int>("iPath");
    QTest::addColumn<bool>("bKnown");
    QTest::addColumn<qint64>("lMemory");
    QTest::addColumn<int>("iBandwidth");
    QTest::addColumn<qint64>("lClock");
    QTest::addColumn<QString>("sError");
    const QString sNone;
    // Two-path scheme: B9 to A (and B when doubled), B10 and B11 to A only while A is empty.
    QTest::newRow("KUX B10 path 1") << "KUX200A" << "KUX-B10" << sNone << 1 << true << 64 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("KUX B10 path 2") << "KUX200A" << "KUX-B10" << sNone << 2 << true << 64 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("KUX B9,B10 path 1") << "KUX200A" << "KUX-B9,KUX-B10" << sNone << 1 << true << 128 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    // B9 fills path A with 128 Mi, so B10 supplies its 64 Mi to path B alone. Without B9, as in
    // the first two rows, B10 serves both paths.
    QTest::newRow("KUX B9,B10 path 2") << "KUX200A" << "KUX-B9,KUX-B10" << sNone << 2 << true << 64 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    // The blank after the comma must not hide the second B9, or path 2 would get no memory.
    QTest::newRow("KUX blank, doubled B9 path 2") << "KUX200A" << "KUX-B9, KUX-B9" << sNone << 2 << true << 128 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    // No memory on a path is still a valid answer: the call returns true and reports the base
    // bandwidth and clock.
    QTest::newRow("KUX single B9 leaves path 2 bare") << "KUX200A" << "KUX-B9" << sNone << 2 << true << qint64(0) << 40 * MHz << qint64(100 * MHz) << sNone;
    // B11 stands first in the reply, yet both paths end with the 64 Mi of B10, so the order of the
    // reply does not decide.
    QTest::newRow("KUX B10,B11 path 1 takes B10") << "KUX200A" << "KUX-B11,KUX-B10" << sNone << 1 << true << 64 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("KUX B10,B11 path 2: B11 rule first") << "KUX200A" << "KUX-B11,KUX-B10" << sNone << 2 << true << 64 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    // Options count only under the model's own name: VOKIR-B9 gives a KUX200A no memory.
    QTest::newRow("KUX option of another model") << "KUX200A" << "VOKIR-B9" << sNone << 1 << true << qint64(0) << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("VOKIR its own names") << "VOKIR200A" << "VOKIR-B11" << sNone << 2 << true << 16 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("KUX path 3") << "KUX200A" << "KUX-B10" << sNone << 3 << false << qint64(0) << 0 << qint64(0) << sNone;
    // GUQ200A: K511 goes to B when A holds K512.
    QTest::newRow("GUQ K511,K512 path 1") << "GUQ200A" << "GUQ-K511,GUQ-K512" << sNone << 1 << true << 1024 * Mi << 120 * MHz << qint64(150 * MHz) << sNone;
    QTest::newRow("GUQ K511,K512 path 2") << "GUQ200A" << "GUQ-K511,GUQ-K512" << sNone << 2 << true << 512 * Mi << 120 * MHz << qint64(150 * MHz) << sNone;
    // A single K522 lifts path 1 from 120 to 160 MHz and its clock from 150 to 200 MHz. Path 2
    // keeps the base values until K522 is present twice.
    QTest::newRow("GUQ K522 on path 1 only") << "GUQ200A" << "GUQ-K522,GUQ-B10" << sNone << 1 << true << 64 * Mi << 160 * MHz << qint64(200 * MHz) << sNone;
    QTest::newRow("GUQ K522 single, path 2") << "GUQ200A" << "GUQ-K522,GUQ-B10" << sNone << 2 << true << qint64(0) << 120 * MHz << qint64(150 * MHz) << sNone;
    QTest::newRow("GUQ doubled K522 path 2") << "GUQ200A" << "GUQ-K522,GUQ-K522,GUQ-K511,GUQ-K511" << sNone << 2 << true << 512 * Mi << 160 * MHz << qint64(200 * MHz) << sNone;
    // LUB100A: every option to path A, later rules win.
    QTest::newRow("LUB base") << "LUB100A" << "LUB-KB106" << sNone << 1 << true << 32 * Mi << 60 * MHz << qint64(75 * MHz) << sNone;
    // K512 beats the 256 Mi of K511 and K523 beats K521, although K523 stands first and K521 last
    // in the reply. The order of the rules counts.
    QTest::newRow("LUB later rules win") << "LUB100A" << "LUB-K523,LUB-K512,LUB-K511,LUB-K521" << sNone << 1 << true << 1024 * Mi << 240 * MHz << qint64(300 * MHz) << sNone;
    QTest::newRow("LUB doubled is no error") << "LUB100A" << "LUB-K511,LUB-K511" << sNone << 1 << true << 256 * Mi << 60 * MHz << qint64(75 * MHz) << sNone;
    QTest::newRow("LUB path 2") << "LUB100A" << "LUB-K511" << sNone << 2 << false << qint64(0) << 0 << qint64(0) << sNone;
    // Models that refuse a doubled option.
    QTest::newRow("QOD B9,B51: last rule wins") << "QOD100A" << "QOD-B9,QOD-B51" << sNone << 1 << true << 16 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    // One doubled option voids the whole result, even though B9 alone would be valid.
    QTest::newRow("QOD doubled B10") << "QOD100A" << "QOD-B9,QOD-B10,QOD-B10" << sNone << 1 << false << qint64(0) << 0 << qint64(0) << "Invalid option: QOD-B10 occurs twice.";
    // B51 is doubled first in the reply, but the error names B9, because the rules are tried in
    // their own order.
    QTest::newRow("QOD first doubled named") << "QOD100A" << "QOD-B51,QOD-B51,QOD-B9,QOD-B9" << sNone << 1 << false << qint64(0) << 0 << qint64(0) << "Invalid option: QOD-B9 occurs twice.";
    // The path is checked before the options, so the doubled B9 is not reported.
    QTest::newRow("QOD path 2 before the options") << "QOD100A" << "QOD-B9,QOD-B9" << sNone << 2 << false << qint64(0) << 0 << qint64(0) << sNone;
    QTest::newRow("UXE100A B11,B12") << "UXE100A" << "UXE-B11,UXE-B12" << sNone << 1 << true << 512 * Mi << 100 * MHz << qint64(300 * MHz) << sNone;
    QTest::newRow("UXE100B base") << "UXE100B" << "UXE-B10" << sNone << 1 << true << 256 * Mi << 264 * MHz << qint64(600 * MHz) << sNone;
    // A board reply beginning with 3902.5417 raises the clock from 150 to 195 MHz. In the next row
    // that number stands behind another one, and the clock stays at 150 MHz.
    QTest::newRow("KYDO B10 with the board") << "KYDO100A" << "KYDO-B10" << "3902.5417.02 rev 1" << 1 << true << 32 * Mi << 120 * MHz << qint64(195 * MHz) << sNone;
    QTest::newRow("KYDO B10F without the board") << "KYDO100A" << "KYDO-B10F" << "1234.5678.02 3902.5417" << 1 << true << 32 * Mi << 120 * MHz << qint64(150 * MHz) << sNone;
    QTest::newRow("KYDO B10 no board reply") << "KYDO100A" << "KYDO-B10" << sNone << 1 << true << 32 * Mi << 120 * MHz << qint64(150 * MHz) << sNone;
    // K522 is applied after B10 and replaces the board's 195 MHz with 200 MHz, although it comes
    // first in the reply. K515 likewise replaces the 32 Mi.
    QTest::newRow("KYDO K522 after B10") << "KYDO100A" << "KYDO-K522,KYDO-B10,KYDO-K515" << "3902.5417" << 1 << true << 1024 * Mi << 160 * MHz << qint64(200 * MHz) << sNone;
    QTest::newRow("KYDO doubled") << "KYDO100A" << "KYDO-B51,KYDO-B51" << sNone << 1 << false << qint64(0) << 0 << qint64(0) << "Invalid option: KYDO-B51 occurs twice.";
    // Fixed values.
    QTest::newRow("DAWK") << "DAWK" << "DAWK-B1" << sNone << 1 << true << qint64(1966080) << 20 * MHz << qint64(40 * MHz) << sNone;
    QTest::newRow("DAWK with B12") << "DAWK" << "DAWK-B1,DAWKB12" << sNone << 1 << true << qint64(6160384) << 20 * MHz << qint64(40 * MHz) << sNone;
    QTest::newRow("UBRO") << "UBRO" << "anything" << sNone << 1 << true << 16 * Mi << 40 * MHz << qint64(100 * MHz) << sNone;
    QTest::newRow("UBRO path 2") << "UBRO" << "anything" << sNone << 2 << false << qint64(0) << 0 << qint64(0) << sNone;
    // An unlisted model returns true with zeros on path 2 as well, whereas getInstrRF() returns
    // false for the same model.
    QTest::newRow("model not listed") << "TOV100A" << "TOV-B10" << sNone << 2 << true << qint64(0) << 0 << qint64(0) << sNone;
}

void TestVisaOptions::getInstrBB()
{
    QFETCH(QString, sModel);
    QFETCH(QString, sOptions);
    QFETCH(QString, sBoard);
    QFETCH(int, iPath);
    QFETCH(bool, bKnown);
    QFETCH(qint64, lMemory);
    QFETCH(int, iBandwidth);
    QFETCH(qint64, lClock);
    QFETCH(QString, sError);
    QString sDescription = QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,%2,100202,4.30.031\nopt = %3\n")
                               .arg(s_pszGenerator, sModel, sOptions);
    // Without this key the board query gets no prepared answer, and that must not be logged as an
    // error.
    if (!sBoard.isEmpty())
        sDescription += QStringLiteral("answer DIAGnostic:BGIN? = %1\n").arg(sBoard);
    define(sDescription);
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszGenerator, false));
    m_cTrace.clear();
    // Starting at -1 makes an expected 0 proof that the output was written.
    qint64 lGotMemory = -1, lGotClock = -1;
    int iGotBandwidth = -1;
    QCOMPARE(cDevice.getInstrBB(lGotMemory, iGotBandwidth, lGotClock, iPath), bKnown);
    QCOMPARE(lGotMemory, lMemory);
    QCOMPARE(iGotBandwidth, iBandwidth);
    QCOMPARE(lGotClock, lClock);
    // The complete error list is compared, so a row with an empty sError also demands that nothing
    // is logged, even when the call returns false.
    QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList(sError));
}

void TestVisaOptions::checkForInstrument_data()
{
    QTest::addColumn<QString>("sAlternatives");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<bool>("bFound");
    QTest::newRow("second alternative") << "KUX|VOKIR" << "VOKIR200A" << true;
    QTest::newRow("case matters") << "KUX" << "kux200a" << false;
    // The text between two bars is empty, and an empty string is contained in each text, so
    // anything matches. The empty argument below matches for the same reason.
    QTest::newRow("empty alternative") << "KUX||VOKIR" << "QOD100A" << true;
    QTest::newRow("empty argument") << "" << "QOD100A" << true;
    QTest::newRow("none") << "KUX|VOKIR" << "QOD100A" << false;
}

void TestVisaOptions::checkForInstrument()
{
    QFETCH(QString, sAlternatives);
    QFETCH(QString, sText);
    QFETCH(bool, bFound);
    // The function is static and works on text alone, so this test needs no simulated device.
    QCOMPARE(VisaDevice::checkForInstrument(sAlternatives, sText), bFound);
}

QTEST_GUILESS_MAIN(TestVisaOptions)
#include "tst_visaoptions.moc"
