// RF ranges and instrument alternatives from a simulated generator's options.
#include "SimVisaTest.h"

namespace {

const char* const s_pszGenerator = "USB0::0x1D7E::0x0092::100202::INSTR";

} // namespace

// Each data function fills the table for the slot of the same name, which QtTest then runs once
// per row.
class TestVisaOptions : public SimVisaTest
{
    Q_OBJECT

private slots:
    void getInstrRF_data();
    void getInstrRF();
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
    // KUX-B103 stands before KUX-B106 in the option list, and the upper end expected for path 1 is
    // 3 GHz.
    QTest::newRow("first code decides") << "KUX200A" << "KUX-B9,KUX-B103,KUX-B106,KUX-K40" << 1 << true << 1e5 << 3e9;
    QTest::newRow("KUX200A path 2") << "KUX200A" << "KUX-B9,KUX-B206,KUX-K40" << 2 << true << 1e5 << 6e9;
    // No comma follows GUQ-B140, unlike the code in the QOD100A row, so a search that relied on a
    // closing comma would miss it.
    QTest::newRow("RF option standing last") << "GUQ200A" << "GUQ-K512,GUQ-B140" << 1 << true << 1e6 << 40e9;
    QTest::newRow("QOD100A has no path 2") << "QOD100A" << "QOD-B106," << 2 << false << -1.0 << -1.0;
    QTest::newRow("no RF code") << "KYDO100A" << "KYDO-B10" << 1 << false << -1.0 << -1.0;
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
    // The section name is the resource string that open() is given below. sModel goes into the
    // second field of the identification, not into the "model" key.
    define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,%2,100202,4.30.031\nopt = %3\n").arg(s_pszGenerator, sModel, sOptions));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszGenerator, false));
    // Rows with an unknown range expect -1 in both outputs, so a failing call must not leave a
    // partial range behind.
    double dGotMin = -1.0, dGotMax = -1.0;
    QCOMPARE(cDevice.getInstrRF(&dGotMin, &dGotMax, iPath), bKnown);
    QCOMPARE(dGotMin, dMin);
    QCOMPARE(dGotMax, dMax);
}

void TestVisaOptions::checkForInstrument_data()
{
    QTest::addColumn<QString>("sAlternatives");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<bool>("bFound");
    QTest::newRow("second alternative") << "KUX|VOKIR" << "VOKIR200A" << true;
    QTest::newRow("case matters") << "KUX" << "kux200a" << false;
    // QOD100A contains neither KUX nor VOKIR, so only the empty piece between the two bars can
    // make this row true.
    QTest::newRow("empty alternative") << "KUX||VOKIR" << "QOD100A" << true;
    QTest::newRow("empty argument") << "" << "QOD100A" << true;
    QTest::newRow("none") << "KUX|VOKIR" << "QOD100A" << false;
}

void TestVisaOptions::checkForInstrument()
{
    QFETCH(QString, sAlternatives);
    QFETCH(QString, sText);
    QFETCH(bool, bFound);
    QCOMPARE(VisaDevice::checkForInstrument(sAlternatives, sText), bFound);
}

QTEST_GUILESS_MAIN(TestVisaOptions)
#include "tst_visaoptions.moc"
