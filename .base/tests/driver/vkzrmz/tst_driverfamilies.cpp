/*
 * Runs driver calls against a simulated sensor and compares the status, the exact commands sent
 * and, where a row names one, the decoded result. Two static tables hold the cases, one for single
 * calls and one for configure sequences. Small adapters bring calls with different signatures into
 * one callable form, so that one test body can serve a whole table. init() opens the session and
 * publishes fixture and sensor name through file statics, because the table lambdas have no access
 * to the test object. The record of sent commands is cleared shortly before the call under test.
 */
#include "DriverTest.h"

#include <QtTest>

#include <functional>
#include <vector>

// Every family member against a simulated sensor: the exact command text that
// reaches the sensor and the value decoded from its answer.
namespace {

using CCall = std::function<qint32(QString& sDecoded)>;

// One case of the member table. Rows are brace-initialised in field order, so a field that is
// added or moved shifts the entries after it and the rows have to follow. As an example, the
// avg_getCount row prepares the value 2, then expects status 0, the single query SENS:AVER:COUN?
// and the text "2".
struct CMemberRow
{
    // Becomes the QTest data tag, which names the row in the report and selects it on the command
    // line. Where a member has several rows, extra words such as "refuses 2" keep the tags apart.
    const char* pszName;
    // Brings the sensor into the state that the member reads; its commands are not asserted.
    std::function<void()> fPrepare;
    // Runs the member and returns its status, writing the result as text into sDecoded. It is
    // usually built by getter(), text(), plain() or three(); a signature that fits none of them
    // gets a lambda of its own in the row.
    CCall fCall;
    // 0 for success, otherwise the expected VKZRMZ_ERROR_ code. Together with asSent it shows
    // where a refusal happens: an error with an empty command list means the driver turned the
    // call down before sending anything.
    qint32 iStatus;
    // Compared as a whole list in sending order, so a missing, extra or swapped command fails the
    // row. An empty list is a real expectation too: chan_isZeroComplete has to succeed without
    // asking the sensor.
    QStringList asSent;
    // Text form of the result. An empty string means that no result is compared, so a row that
    // reads something has to state a non-empty text here to have it checked.
    QString sDecoded;
};

// Also serves the quint16 results, because integral promotion to int is a better match than
// conversion to double. A quint32 would fit both overloads equally well and fail to compile as
// ambiguous, so the count rows turn their value into text themselves.
QString decoded(qint32 iValue) { return QString::number(iValue); }
// Seven significant digits hide the rounding of values that were prepared as float: 0.1f widens to
// about 0.100000001 and still prints as "0.1". Format g drops trailing zeros and switches to an
// exponent for large values, so 2000000000.0 reads "2e+09" while 1000 stays "1000".
QString decoded(double dValue) { return QString::number(dValue, 'g', 7); }

// Adapter for members of the form f(session, channel, T*). The row names T and the compiler
// deduces Getter. T has to be the type that the member writes through its pointer: the rows use
// quint16 for on/off states, qint32 for counts and list codes, and double for real values.
template <typename T, typename Getter>
CCall getter(Getter fGet)
{
    // The function is captured by value because the row keeps this callable long after getter()
    // has returned; a reference to the parameter would dangle.
    return [fGet](QString& sDecoded) {
        T value = T(-99); // a result left untouched reads as -99 (65437 for 16 bits)
        // Session 1 and channel 1 are fixed here, so the rows depend on init() opening the
        // simulated sensor as exactly that pair.
        const qint32 iStatus = fGet(1, 1, &value);
        // Converted even after an error, which lets a row prove that a refused call leaves the
        // caller's variable alone. trigger_getAutoTriggerEnabled expects "65437", that is 65536 -
        // 99, along with VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED.
        sDecoded = decoded(value);
        return iStatus;
    };
}

// Adapter for members that fill a character buffer. The callback gets the buffer first and its
// size second. The members themselves differ in that order, chan_selfTest taking the pointer first
// and chan_info the size first, so the lambda in each row puts the arguments in place.
CCall text(std::function<qint32(char*, qint32)> fGet)
{
    return [fGet](QString& sDecoded) {
        // The zero fill makes a call that writes nothing read as an empty string instead of stray
        // stack bytes. The longest text expected through this adapter is "Attenuator 10
        // dB,Coupler," with 25 characters, so 64 bytes leave room for the terminator; a row with a
        // longer answer needs a larger array.
        char szBuffer[64] = {};
        // sizeof gives the full 64 bytes only because szBuffer is an array in this scope; with a
        // pointer in its place it would pass the size of the pointer.
        const qint32 iStatus = fGet(szBuffer, sizeof(szBuffer));
        // Reads up to the first null byte, so the unused tail of the buffer does not get into the
        // compared text.
        sDecoded = QString::fromLatin1(szBuffer);
        return iStatus;
    };
}

// Adapter for calls whose status is the only result, mainly setters and actions. It also carries
// rows that pass nullptr for an output, where the call is expected to fail on an earlier check.
template <typename Call>
CCall plain(Call fCall)
{
    // The text argument is left unnamed and untouched. It therefore stays empty, which matches the
    // "" that these rows give as their decoded value.
    return [fCall](QString&) { return fCall(); };
}

// Several real results, joined by commas.
QString reals(const double* adValues, int iCount)
{
    // Untouched entries are listed as well, so a value keeps its position in the text. With the
    // second of three results missing, the outcome reads "0.1,-99,1" and not "0.1,1".
    QStringList asValues;
    for (int i = 0; i < iCount; ++i)
        asValues << decoded(adValues[i]);
    return asValues.join(',');
}

// Adapter for members that return up to three real values in one call. It hands the callback three
// separate pointers, and the row decides which of them the member gets.
template <typename Call>
CCall three(Call fCall)
{
    return [fCall](QString& sDecoded) {
        // -99 marks a slot that was not written. It differs from the values that the rows expect
        // to be read, so a skipped or refused output shows up in the joined text.
        double adValues[3] = { -99, -99, -99 };
        // A row may hold back a pointer. The getPulsePower row passes nullptr for the minimum, so
        // its slot keeps -99, and the getPulseLevels row uses just the first two, which gives
        // "0.2,0.3,-99".
        const qint32 iStatus = fCall(&adValues[0], &adValues[1], &adValues[2]);
        // Done whatever the status is, because some rows check which values survive an error: the
        // reference level row expects "0.5,-99,-99" after a failure at the second value.
        sDecoded = reals(adValues, 3);
        return iStatus;
    };
}

// Preparation helper for integer commands: counts, switches and list codes. The value travels by
// address, so the choice between this helper and writeReal() has to match the type of the command.
// On a mismatch QCOMPARE records the failure and returns from this helper only; the calling lambda
// continues.
void write(const char* pszCommand, qint32 iValue) { QCOMPARE(vkzrmz_WriteCommand(1, 1, pszCommand, &iValue), 0); }
// Counterpart of write() for real values. The parameter is a float, so a literal such as 0.1 is
// rounded here before the driver sees it; decoded() prints few enough digits for the row to expect
// plain "0.1". 2000000000.0 fits a float exactly.
void writeReal(const char* pszCommand, float dValue) { QCOMPARE(vkzrmz_WriteCommand(1, 1, pszCommand, &dValue), 0); }

// The sensor of the running test, for rows that change what it answers.
CDriverFixture* s_pFixture = nullptr;
// Name under which the simulation knows the sensor. It is empty until init() has run, so it may be
// used inside row lambdas, which run later, but not while the table itself is being built.
std::string s_sSensor;

// Changes an answer of the running sensor from within a row. The list row passes each line end as
// escaped characters, backslash r backslash n, and expects the driver to hand out one comma per
// line end, the last one included: "Attenuator 10 dB,Coupler,".
void sensorSet(const std::string& sSettings) { s_pFixture->sensors().set(s_sSensor, sSettings); }

// WriteCommand needs the address of its value, and a lambda without captures can only take that of
// an object with static lifetime. The row that uses it sends code 1 straight to the bandwidth
// command and expects a refusal, while bandwidth_setBw with the same 1 first reads the list
// "300kHz,1.5MHz,FULL" and then sends entry 1, counted from zero: "1.5MHz".
const qint32 s_iOne = 1;

// Builds the table on the first call and returns the same object afterwards. The data function and
// the test body both come here, so an index taken in one names the same row in the other.
// Preparations often use longer headers such as SENSe:AVERage:COUNt, whereas asSent holds the
// exact short text that the member itself must produce.
const std::vector<CMemberRow>& memberRows()
{
    // Some error rows pin down which check comes first. range_getRange with session 7 must report
    // the unsupported feature, not the bad session. The code for channel 2, which has no sensor,
    // depends on the call: avg_getAutoType gives VKZRMZ_ERROR_INCORRECT_CHANNEL,
    // scope_setAverageCount gives VKZRMZ_ERROR_PARAMETER2. The rows that pass 0x100 as a switch
    // use a value whose low byte is zero, so cutting it down to 8 bits would turn ON into OFF.
    static const std::vector<CMemberRow> s_cRows = {
        // Channel control.
        { "chan_mode", nullptr, plain([] { return vkzrmz_chan_mode(1, 1, 2); }), 0,
          { "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"POWer:TSLot:AVG\"" }, "" },
        { "chan_initiate", nullptr, plain([] { return vkzrmz_chan_initiate(1, 1); }), 0, { "INIT:IMM" }, "" },
        { "chan_abort", nullptr, plain([] { return vkzrmz_chan_abort(1, 1); }), 0, { "ABOR" }, "" },
        { "chan_setInitContinuousEnabled", nullptr,
          plain([] { return vkzrmz_chan_setInitContinuousEnabled(1, 1, 1); }), 0, { "INIT:CONT ON" }, "" },
        { "chan_setInitContinuousEnabled refuses 2", nullptr,
          plain([] { return vkzrmz_chan_setInitContinuousEnabled(1, 1, 2); }), VKZRMZ_ERROR_INVALID_VALUE, {}, "" },
        { "chan_getInitContinuousEnabled", [] { write("INIT:CONT", 1); },
          getter<quint16>(vkzrmz_chan_getInitContinuousEnabled), 0, { "INIT:CONT?" }, "1" },
        { "chan_setAuxiliary", nullptr, plain([] { return vkzrmz_chan_setAuxiliary(1, 1, 2); }), 0,
          { "SENS:AUX RNDMAX" }, "" },
        { "chan_getAuxiliary", [] { write("SENS:AUX", 1); }, getter<qint32>(vkzrmz_chan_getAuxiliary), 0,
          { "SENS:AUX?" }, "1" },
        { "chan_setSamplingFrequency", nullptr, plain([] { return vkzrmz_chan_setSamplingFrequency(1, 1, 2); }), 0,
          { "SENS:SAMP FREQ2" }, "" },
        { "chan_getSamplingFrequency", [] { write("SENS:SAMP", 2); },
          getter<qint32>(vkzrmz_chan_getSamplingFrequency), 0, { "SENS:SAMP?" }, "2" },
        { "chan_zero", nullptr, plain([] { return vkzrmz_chan_zero(1, 1); }), 0, { "CAL:ZERO:AUTO ONCE" }, "" },
        { "chan_zeroAdvanced", nullptr, plain([] { return vkzrmz_chan_zeroAdvanced(1, 1, 4); }), 0,
          { "CAL:ZERO:AUTO LFR" }, "" },
        { "chan_isZeroComplete", nullptr, getter<quint16>(vkzrmz_chan_isZeroComplete), 0, {}, "1" },
        { "chan_selfTest", nullptr, text([](char* psz, qint32 iSize) { return vkzrmz_chan_selfTest(1, 1, psz, iSize); }),
          0, { "TEST:SENS?" }, "Self test passed" },
        { "chan_info", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_chan_info(1, 1, "MaxFreq", iSize, psz); }), 0,
          { "SYST:INFO?" }, "18e9" },
        { "chan_infoHeader", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_chan_infoHeader(1, 1, 1, iSize, psz); }), 0,
          { "SYST:INFO?" }, "Type:ZRM-Z11" },
        { "chan_infosCount", nullptr,
          [](QString& sDecoded) {
              // The member wants a quint32, for which decoded() has no unambiguous overload, so
              // getter() cannot be used. Starting from 0 keeps an unwritten result apart from the
              // expected 12.
              quint32 iCount = 0;
              const qint32 iStatus = vkzrmz_chan_infosCount(1, 1, &iCount);
              sDecoded = QString::number(iCount);
              return iStatus;
          },
          0, { "SYST:INFO?" }, "12" },
        // Session-wide calls.
        { "chans_getCount",
          nullptr,
          [](QString& sDecoded) {
              // A session-wide call has no channel argument, which rules out getter() as well. The
              // count must come from the driver alone, since the row expects 1 with no command
              // sent.
              quint32 iCount = 0;
              const qint32 iStatus = vkzrmz_chans_getCount(1, &iCount);
              sDecoded = QString::number(iCount);
              return iStatus;
          },
          0, {}, "1" },
        { "chans_initiate", nullptr, plain([] { return vkzrmz_chans_initiate(1); }), 0, { "INIT:IMM" }, "" },
        { "chans_zero", nullptr, plain([] { return vkzrmz_chans_zero(1); }), 0, { "CAL:ZERO:AUTO ONCE" }, "" },
        { "scope_fastZero", nullptr, plain([] { return vkzrmz_scope_fastZero(1); }), 0, { "CAL:ZERO:FAST:AUTO ONCE" },
          "" },
        { "chans_isZeroingComplete", nullptr,
          [](QString& sDecoded) {
              // Starts as not complete, so the expected "1" can only come from the driver writing
              // the flag. As with the channel variant, no query may reach the sensor.
              quint16 bComplete = 0;
              const qint32 iStatus = vkzrmz_chans_isZeroingComplete(1, &bComplete);
              sDecoded = QString::number(bComplete);
              return iStatus;
          },
          0, {}, "1" },
        // Averaging, range, corrections, continuous average, burst, time exclusion.
        { "avg_setCount", nullptr, plain([] { return vkzrmz_avg_setCount(1, 1, 2); }), 0, { "SENS:AVER:COUN 2" }, "" },
        { "avg_getCount", [] { write("SENSe:AVERage:COUNt", 2); }, getter<qint32>(vkzrmz_avg_getCount), 0, { "SENS:AVER:COUN?" }, "2" },
        { "avg_setEnabled", nullptr, plain([] { return vkzrmz_avg_setEnabled(1, 1, 1); }), 0, { "SENS:AVER:STAT ON" }, "" },
        { "avg_getEnabled", [] { write("SENSe:AVERage:STATe", 1); }, getter<quint16>(vkzrmz_avg_getEnabled), 0, { "SENS:AVER:STAT?" }, "1" },
        { "avg_setAutoEnabled", nullptr, plain([] { return vkzrmz_avg_setAutoEnabled(1, 1, 1); }), 0, { "SENS:AVER:COUN:AUTO ON" }, "" },
        { "avg_getAutoEnabled", [] { write("SENSe:AVERage:COUN:AUTO", 1); }, getter<quint16>(vkzrmz_avg_getAutoEnabled), 0, { "SENS:AVER:COUN:AUTO?" }, "1" },
        { "avg_setAutoResolution", nullptr, plain([] { return vkzrmz_avg_setAutoResolution(1, 1, 2); }), 0, { "SENS:AVER:COUN:AUTO:RES 2" }, "" },
        { "avg_getAutoResolution", [] { write("SENSe:AVERage:COUN:AUTO:RESolution", 2); }, getter<qint32>(vkzrmz_avg_getAutoResolution), 0, { "SENS:AVER:COUN:AUTO:RES?" }, "2" },
        { "avg_setAutoType", nullptr, plain([] { return vkzrmz_avg_setAutoType(1, 1, 1); }), 0, { "SENS:AVER:COUN:AUTO:TYPE NSR" }, "" },
        { "avg_setAutoNoiseSignalRatio", nullptr, plain([] { return vkzrmz_avg_setAutoNoiseSignalRatio(1, 1, 0.5); }), 0, { "SENS:AVER:COUN:AUTO:NSR 5.000000e-01" }, "" },
        { "avg_getAutoNoiseSignalRatio", [] { writeReal("SENSe:AVERage:COUN:AUTO:NSRatio", 0.5); }, getter<double>(vkzrmz_avg_getAutoNoiseSignalRatio), 0, { "SENS:AVER:COUN:AUTO:NSR?" }, "0.5" },
        { "avg_setAutoMaxMeasuringTime", nullptr, plain([] { return vkzrmz_avg_setAutoMaxMeasuringTime(1, 1, 0.5); }), 0, { "SENS:AVER:COUN:AUTO:MTIM 5.000000e-01" }, "" },
        { "avg_getAutoMaxMeasuringTime", [] { writeReal("SENSe:AVERage:COUN:AUTO:MTIMe", 0.5); }, getter<double>(vkzrmz_avg_getAutoMaxMeasuringTime), 0, { "SENS:AVER:COUN:AUTO:MTIM?" }, "0.5" },
        { "avg_setSlot", nullptr, plain([] { return vkzrmz_avg_setSlot(1, 1, 2); }), 0, { "SENS:AVER:COUN:AUTO:SLOT 2" }, "" },
        { "avg_getSlot", [] { write("SENSe:AVERage:COUN:AUTO:SLOT", 2); }, getter<qint32>(vkzrmz_avg_getSlot), 0, { "SENS:AVER:COUN:AUTO:SLOT?" }, "2" },
        { "avg_setTerminalControl", nullptr, plain([] { return vkzrmz_avg_setTerminalControl(1, 1, 1); }), 0, { "SENS:AVER:TCON REP" }, "" },
        { "avg_getTerminalControl", [] { write("SENSe:AVERage:TCONtrol", 1); }, getter<qint32>(vkzrmz_avg_getTerminalControl), 0, { "SENS:AVER:TCON?" }, "1" },
        { "range_setAutoEnabled", nullptr, plain([] { return vkzrmz_range_setAutoEnabled(1, 1, 1); }), 0, { "SENS:RANG:AUTO ON" }, "" },
        { "range_getAutoEnabled", [] { write("SENSe:RANGe:AUTO", 1); }, getter<quint16>(vkzrmz_range_getAutoEnabled), 0, { "SENS:RANG:AUTO?" }, "1" },
        { "range_setCrossoverLevel", nullptr, plain([] { return vkzrmz_range_setCrossoverLevel(1, 1, 0.5); }), 0, { "SENS:RANG:CLEV 5.000000e-01" }, "" },
        { "range_getCrossoverLevel", [] { writeReal("SENSe:RANGe:CLEVel", 0.5); }, getter<double>(vkzrmz_range_getCrossoverLevel), 0, { "SENS:RANG:CLEV?" }, "0.5" },
        { "corr_setOffset", nullptr, plain([] { return vkzrmz_corr_setOffset(1, 1, 0.5); }), 0, { "SENS:CORR:OFFS 5.000000e-01" }, "" },
        { "corr_getOffset", [] { writeReal("SENSe:CORRection:OFFSet", 0.5); }, getter<double>(vkzrmz_corr_getOffset), 0, { "SENS:CORR:OFFS?" }, "0.5" },
        { "corr_setOffsetEnabled", nullptr, plain([] { return vkzrmz_corr_setOffsetEnabled(1, 1, 1); }), 0, { "SENS:CORR:OFFS:STAT ON" }, "" },
        { "corr_getOffsetEnabled", [] { write("SENSe:CORRection:OFFSet:STATe", 1); }, getter<quint16>(vkzrmz_corr_getOffsetEnabled), 0, { "SENS:CORR:OFFS:STAT?" }, "1" },
        { "corr_setDutyCycle", nullptr, plain([] { return vkzrmz_corr_setDutyCycle(1, 1, 0.5); }), 0, { "SENS:CORR:DCYC 5.000000e-01" }, "" },
        { "corr_getDutyCycle", [] { writeReal("SENSe:CORRection:DCYCle", 0.5); }, getter<double>(vkzrmz_corr_getDutyCycle), 0, { "SENS:CORR:DCYC?" }, "0.5" },
        { "corr_setDutyCycleEnabled", nullptr, plain([] { return vkzrmz_corr_setDutyCycleEnabled(1, 1, 1); }), 0, { "SENS:CORR:DCYC:STAT ON" }, "" },
        { "corr_getDutyCycleEnabled", [] { write("SENSe:CORRection:DCYCle:STATe", 1); }, getter<quint16>(vkzrmz_corr_getDutyCycleEnabled), 0, { "SENS:CORR:DCYC:STAT?" }, "1" },
        { "corr_setSParamDeviceEnabled", nullptr, plain([] { return vkzrmz_corr_setSParamDeviceEnabled(1, 1, 1); }), 0, { "SENS:CORR:SPD:STAT ON" }, "" },
        { "corr_getSParamDeviceEnabled", [] { write("SENSe:CORRection:SPDevice:STATe", 1); }, getter<quint16>(vkzrmz_corr_getSParamDeviceEnabled), 0, { "SENS:CORR:SPD:STAT?" }, "1" },
        { "corr_setSParamDevice", nullptr, plain([] { return vkzrmz_corr_setSParamDevice(1, 1, 2); }), 0, { "SENS:CORR:SPD:SEL 2" }, "" },
        { "corr_getSParamDevice", [] { write("SENSe:CORRection:SPDevice:SELect", 2); }, getter<qint32>(vkzrmz_corr_getSParamDevice), 0, { "SENS:CORR:SPD:SEL?" }, "2" },
        { "chan_setCorrectionFrequency", nullptr, plain([] { return vkzrmz_chan_setCorrectionFrequency(1, 1, 2000000000.0); }), 0, { "SENS:FREQ 2.000000e+09" }, "" },
        { "chan_getCorrectionFrequency", [] { writeReal("SENSe:FREQuency", 2000000000.0); }, getter<double>(vkzrmz_chan_getCorrectionFrequency), 0, { "SENS:FREQ?" }, "2e+09" },
        { "chan_setCorrectionFrequencyStep", nullptr, plain([] { return vkzrmz_chan_setCorrectionFrequencyStep(1, 1, 1000); }), 0, { "SENS:FREQ:STEP 1.000000e+03" }, "" },
        { "chan_getCorrectionFrequencyStep", [] { writeReal("SENSe:FREQuency:STEP", 1000); }, getter<double>(vkzrmz_chan_getCorrectionFrequencyStep), 0, { "SENS:FREQ:STEP?" }, "1000" },
        { "chan_setCorrectionFrequencySpacing", nullptr, plain([] { return vkzrmz_chan_setCorrectionFrequencySpacing(1, 1, 1); }), 0, { "SENS:FREQ:SPAC LOG" }, "" },
        { "chan_getCorrectionFrequencySpacing", [] { write("SENSe:FREQuency:SPACing", 1); }, getter<qint32>(vkzrmz_chan_getCorrectionFrequencySpacing), 0, { "SENS:FREQ:SPAC?" }, "1" },
        { "chan_setReflectionGammaMagn", nullptr, plain([] { return vkzrmz_chan_setReflectionGammaMagn(1, 1, 0.5); }), 0, { "SENS:RGAM:MAGN 5.000000e-01" }, "" },
        { "chan_getReflectionGammaMagn", [] { writeReal("SENSe:RGAMma:MAGNitude", 0.5); }, getter<double>(vkzrmz_chan_getReflectionGammaMagn), 0, { "SENS:RGAM:MAGN?" }, "0.5" },
        { "chan_setReflectionGammaPhase", nullptr, plain([] { return vkzrmz_chan_setReflectionGammaPhase(1, 1, 0.5); }), 0, { "SENS:RGAM:PHAS 5.000000e-01" }, "" },
        { "chan_getReflectionGammaPhase", [] { writeReal("SENSe:RGAMma:PHASe", 0.5); }, getter<double>(vkzrmz_chan_getReflectionGammaPhase), 0, { "SENS:RGAM:PHAS?" }, "0.5" },
        { "chan_setReflectionGammaUncertainty", nullptr, plain([] { return vkzrmz_chan_setReflectionGammaUncertainty(1, 1, 0.5); }), 0, { "SENS:RGAM:EUNC 5.000000e-01" }, "" },
        { "chan_getReflectionGammaUncertainty", [] { writeReal("SENSe:RGAMma:EUNC", 0.5); }, getter<double>(vkzrmz_chan_getReflectionGammaUncertainty), 0, { "SENS:RGAM:EUNC?" }, "0.5" },
        { "chan_setSourceGammaMagnitude", nullptr, plain([] { return vkzrmz_chan_setSourceGammaMagnitude(1, 1, 0.5); }), 0, { "SENS:SGAM:MAGN 5.000000e-01" }, "" },
        { "chan_getSourceGammaMagnitude", [] { writeReal("SENSe:SGAMma:MAGNitude", 0.5); }, getter<double>(vkzrmz_chan_getSourceGammaMagnitude), 0, { "SENS:SGAM:MAGN?" }, "0.5" },
        { "chan_setSourceGammaPhase", nullptr, plain([] { return vkzrmz_chan_setSourceGammaPhase(1, 1, 0.5); }), 0, { "SENS:SGAM:PHAS 5.000000e-01" }, "" },
        { "chan_getSourceGammaPhase", [] { writeReal("SENSe:SGAMma:PHASe", 0.5); }, getter<double>(vkzrmz_chan_getSourceGammaPhase), 0, { "SENS:SGAM:PHAS?" }, "0.5" },
        { "chan_setSourceGammaCorrEnabled", nullptr, plain([] { return vkzrmz_chan_setSourceGammaCorrEnabled(1, 1, 1); }), 0, { "SENS:SGAM:CORR:STAT ON" }, "" },
        { "chan_getSourceGammaCorrEnabled", [] { write("SENSe:SGAMma:CORRection:STATe", 1); }, getter<quint16>(vkzrmz_chan_getSourceGammaCorrEnabled), 0, { "SENS:SGAM:CORR:STAT?" }, "1" },
        { "chan_setContAvAperture", nullptr, plain([] { return vkzrmz_chan_setContAvAperture(1, 1, 0.5); }), 0, { "SENS:POW:AVG:APER 5.000000e-01" }, "" },
        { "chan_getContAvAperture", [] { writeReal("SENSe:POWer:AVG:APERture", 0.5); }, getter<double>(vkzrmz_chan_getContAvAperture), 0, { "SENS:POW:AVG:APER?" }, "0.5" },
        { "chan_setContAvSmoothingEnabled", nullptr, plain([] { return vkzrmz_chan_setContAvSmoothingEnabled(1, 1, 1); }), 0, { "SENS:POW:AVG:SMO:STAT ON" }, "" },
        { "chan_getContAvSmoothingEnabled", [] { write("SENSe:POWer:AVG:SMO:STATe", 1); }, getter<quint16>(vkzrmz_chan_getContAvSmoothingEnabled), 0, { "SENS:POW:AVG:SMO:STAT?" }, "1" },
        { "chan_setContAvBufferedEnabled", nullptr, plain([] { return vkzrmz_chan_setContAvBufferedEnabled(1, 1, 1); }), 0, { "SENS:POW:AVG:BUFF:STAT ON" }, "" },
        { "chan_getContAvBufferedEnabled", [] { write("SENSe:POWer:AVG:BUFFer:STATe", 1); }, getter<quint16>(vkzrmz_chan_getContAvBufferedEnabled), 0, { "SENS:POW:AVG:BUFF:STAT?" }, "1" },
        { "chan_setContAvBufferSize", nullptr, plain([] { return vkzrmz_chan_setContAvBufferSize(1, 1, 2); }), 0, { "SENS:POW:AVG:BUFF:SIZE 2" }, "" },
        { "chan_getContAvBufferSize", [] { write("SENSe:POWer:AVG:BUFFer:SIZE", 2); }, getter<qint32>(vkzrmz_chan_getContAvBufferSize), 0, { "SENS:POW:AVG:BUFF:SIZE?" }, "2" },
        { "chan_getContAvBufferCount", nullptr, getter<qint32>(vkzrmz_chan_getContAvBufferCount), 0, { "SENS:POW:AVG:BUFF:COUN?" }, "0" },
        { "chan_setBurstDropoutTolerance", nullptr, plain([] { return vkzrmz_chan_setBurstDropoutTolerance(1, 1, 0.001); }), 0, { "SENS:POW:BURS:DTOL 1.000000e-03" }, "" },
        { "chan_getBurstDropoutTolerance", [] { writeReal("SENSe:POWer:BURSt:DTOLerance", 0.001); }, getter<double>(vkzrmz_chan_getBurstDropoutTolerance), 0, { "SENS:POW:BURS:DTOL?" }, "0.001" },
        { "chan_setBurstChopperEnabled", nullptr, plain([] { return vkzrmz_chan_setBurstChopperEnabled(1, 1, 1); }), 0, { "SENS:POW:BURS:CHOP:STAT ON" }, "" },
        { "chan_getBurstChopperEnabled", [] { write("SENSe:POWer:BURSt:CHOP:STATe", 1); }, getter<quint16>(vkzrmz_chan_getBurstChopperEnabled), 0, { "SENS:POW:BURS:CHOP:STAT?" }, "1" },
        { "timing_setTimingExcludeStart", nullptr, plain([] { return vkzrmz_timing_setTimingExcludeStart(1, 1, 0.5); }), 0, { "SENS:TIM:EXCL:STAR 5.000000e-01" }, "" },
        { "timing_getTimingExcludeStart", [] { writeReal("SENSe:TIMe:EXCLude:STARt", 0.5); }, getter<double>(vkzrmz_timing_getTimingExcludeStart), 0, { "SENS:TIM:EXCL:STAR?" }, "0.5" },
        { "timing_setTimingExcludeStop", nullptr, plain([] { return vkzrmz_timing_setTimingExcludeStop(1, 1, 0.5); }), 0, { "SENS:TIM:EXCL:STOP 5.000000e-01" }, "" },
        { "timing_getTimingExcludeStop", [] { writeReal("SENSe:TIMe:EXCLude:STOP", 0.5); }, getter<double>(vkzrmz_timing_getTimingExcludeStop), 0, { "SENS:TIM:EXCL:STOP?" }, "0.5" },
        // Lists and information: the value list of a bandwidth call is its own.
        { "corr_getSParamDevList", [] { sensorSet("text=\"SENS:CORR:SPD:LIST,Attenuator 10 dB\\r\\nCoupler\\r\\n\""); },
          text([](char* psz, qint32 iSize) { return vkzrmz_corr_getSParamDevList(1, 1, iSize, psz); }), 0,
          { "SENS:CORR:SPD:LIST?" }, "Attenuator 10 dB,Coupler," },
        { "chan_getContAvBufferInfo", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_chan_getContAvBufferInfo(1, 1, "normal", iSize, psz); }),
          0, { "SENS:POW:AVG:BUFF:INFO?" }, "8192" },
        { "bandwidth_getBwList", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_bandwidth_getBwList(1, 1, iSize, psz); }), 0,
          { "SENS:BWID:VID:LIST?" }, "300kHz,1.5MHz,FULL" },
        { "bandwidth_setBw", nullptr, plain([] { return vkzrmz_bandwidth_setBw(1, 1, 1); }), 0,
          { "SENS:BWID:VID:LIST?", "SENS:BWID:VID \"1.5MHz\"" }, "" },
        { "bandwidth_getBw", [] { QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 2), 0); },
          getter<qint32>(vkzrmz_bandwidth_getBw), 0, { "SENS:BWID:VID:LIST?", "SENS:BWID:VID?" }, "2" },
        { "plain write of the bandwidth row: no value list in the table", nullptr,
          plain([] { return vkzrmz_WriteCommand(1, 1, "SENS:BWID:VID", &s_iOne); }), VKZRMZ_ERROR_INVALID_VALUE, {},
          "" },

        { "avg_getAutoType", [] { write("SENSe:AVERage:COUN:AUTO:TYPE", 1); },
          getter<qint32>(vkzrmz_avg_getAutoType), 0, { "SENS:AVER:COUN:AUTO:TYPE?" }, "1" },
        { "avg_getAutoType leaves a closed session to the query path", nullptr,
          plain([] { return vkzrmz_avg_getAutoType(2, 1, nullptr); }), VKZRMZ_ERROR_PARAMETER1, {}, "" },
        { "avg_getAutoType leaves an empty channel to the query path", nullptr,
          plain([] { return vkzrmz_avg_getAutoType(1, 2, nullptr); }), VKZRMZ_ERROR_INCORRECT_CHANNEL, {}, "" },
        { "avg_reset", nullptr, plain([] { return vkzrmz_avg_reset(1, 1); }), 0, { "SENS:AVER:RES" }, "" },
        { "range_setRange on a sensor without ranges", nullptr, plain([] { return vkzrmz_range_setRange(1, 1, 1); }),
          VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {}, "" },
        { "range_getRange checks the feature before the session", nullptr,
          plain([] { return vkzrmz_range_getRange(7, 1, nullptr); }), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {}, "" },
        { "range_setAutoEnabled on a bad channel", nullptr, plain([] { return vkzrmz_range_setAutoEnabled(1, 3, 1); }),
          VKZRMZ_ERROR_PARAMETER2, {}, "" },
        // Trigger.
        { "trigger_setSource", nullptr, plain([] { return vkzrmz_trigger_setSource(1, 1, 1); }), 0, { "TRIG:SOUR EXT" }, "" },
        { "trigger_getSource", [] { write("TRIG:SOUR", 1); }, getter<qint32>(vkzrmz_trigger_getSource), 0, { "TRIG:SOUR?" }, "1" },
        { "trigger_setLevel", nullptr, plain([] { return vkzrmz_trigger_setLevel(1, 1, 0.1); }), 0, { "TRIG:LEV 1.000000e-01" }, "" },
        { "trigger_getLevel", [] { writeReal("TRIG:LEV", 0.1); }, getter<double>(vkzrmz_trigger_getLevel), 0, { "TRIG:LEV?" }, "0.1" },
        { "trigger_setSlope", nullptr, plain([] { return vkzrmz_trigger_setSlope(1, 1, 1); }), 0, { "TRIG:SLOP NEG" }, "" },
        { "trigger_getSlope", [] { write("TRIG:SLOP", 1); }, getter<qint32>(vkzrmz_trigger_getSlope), 0, { "TRIG:SLOP?" }, "1" },
        { "trigger_setDelay", nullptr, plain([] { return vkzrmz_trigger_setDelay(1, 1, 0.5); }), 0, { "TRIG:DEL 5.000000e-01" }, "" },
        { "trigger_getDelay", [] { writeReal("TRIG:DEL", 0.5); }, getter<double>(vkzrmz_trigger_getDelay), 0, { "TRIG:DEL?" }, "0.5" },
        { "trigger_setAutoDelayEnabled", nullptr, plain([] { return vkzrmz_trigger_setAutoDelayEnabled(1, 1, 1); }), 0, { "TRIG:DEL:AUTO ON" }, "" },
        { "trigger_getAutoDelayEnabled", [] { write("TRIG:DEL:AUTO", 1); }, getter<quint16>(vkzrmz_trigger_getAutoDelayEnabled), 0, { "TRIG:DEL:AUTO?" }, "1" },
        { "trigger_setHoldoff", nullptr, plain([] { return vkzrmz_trigger_setHoldoff(1, 1, 0.5); }), 0, { "TRIG:HOLD 5.000000e-01" }, "" },
        { "trigger_getHoldoff", [] { writeReal("TRIG:HOLD", 0.5); }, getter<double>(vkzrmz_trigger_getHoldoff), 0, { "TRIG:HOLD?" }, "0.5" },
        { "trigger_setHysteresis", nullptr, plain([] { return vkzrmz_trigger_setHysteresis(1, 1, 0.5); }), 0, { "TRIG:HYST 5.000000e-01" }, "" },
        { "trigger_getHysteresis", [] { writeReal("TRIG:HYST", 0.5); }, getter<double>(vkzrmz_trigger_getHysteresis), 0, { "TRIG:HYST?" }, "0.5" },
        { "trigger_setCount", nullptr, plain([] { return vkzrmz_trigger_setCount(1, 1, 2); }), 0, { "TRIG:COUN 2" }, "" },
        { "trigger_getCount", [] { write("TRIG:COUN", 2); }, getter<qint32>(vkzrmz_trigger_getCount), 0, { "TRIG:COUN?" }, "2" },
        { "trigger_setDropoutTime", nullptr, plain([] { return vkzrmz_trigger_setDropoutTime(1, 1, 0.5); }), 0, { "TRIG:DTIM 5.000000e-01" }, "" },
        { "trigger_getDropoutTime", [] { writeReal("TRIG:DTIM", 0.5); }, getter<double>(vkzrmz_trigger_getDropoutTime), 0, { "TRIG:DTIM?" }, "0.5" },
        { "trigger_setMasterState", nullptr, plain([] { return vkzrmz_trigger_setMasterState(1, 1, 1); }), 0, { "TRIG:MAST:STAT ON" }, "" },
        { "trigger_getMasterState", [] { write("TRIG:MAST:STAT", 1); }, getter<quint16>(vkzrmz_trigger_getMasterState), 0, { "TRIG:MAST:STAT?" }, "1" },
        { "trigger_setSyncState", nullptr, plain([] { return vkzrmz_trigger_setSyncState(1, 1, 1); }), 0, { "TRIG:SYNC:STAT ON" }, "" },
        { "trigger_getSyncState", [] { write("TRIG:SYNC:STAT", 1); }, getter<quint16>(vkzrmz_trigger_getSyncState), 0, { "TRIG:SYNC:STAT?" }, "1" },

        { "trigger_setAutoTriggerEnabled on a sensor without it", nullptr,
          plain([] { return vkzrmz_trigger_setAutoTriggerEnabled(1, 1, 1); }), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {},
          "" },
        { "trigger_getAutoTriggerEnabled on a sensor without it", nullptr,
          getter<quint16>(vkzrmz_trigger_getAutoTriggerEnabled), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {}, "65437" },
        { "trigger_setSource refuses a code the sensor lacks", nullptr,
          plain([] { return vkzrmz_trigger_setSource(1, 1, 5); }), VKZRMZ_ERROR_INVALID_VALUE, {}, "" },
        { "trigger_immediate", nullptr, plain([] { return vkzrmz_trigger_immediate(1, 1); }), 0, { "TRIG:IMM" }, "" },
        // Statistics, time slot, trace.
        { "stat_setOffsetTime", nullptr, plain([] { return vkzrmz_stat_setOffsetTime(1, 1, 0.5); }), 0, { "SENS:STAT:OFFS:TIME 5.000000e-01" }, "" },
        { "stat_getOffsetTime", [] { writeReal("SENS:STAT:OFFS:TIME", 0.5); }, getter<double>(vkzrmz_stat_getOffsetTime), 0, { "SENS:STAT:OFFS:TIME?" }, "0.5" },
        { "stat_setTime", nullptr, plain([] { return vkzrmz_stat_setTime(1, 1, 0.5); }), 0, { "SENS:STAT:TIME 5.000000e-01" }, "" },
        { "stat_getTime", [] { writeReal("SENS:STAT:TIME", 0.5); }, getter<double>(vkzrmz_stat_getTime), 0, { "SENS:STAT:TIME?" }, "0.5" },
        { "stat_setMidOffset", nullptr, plain([] { return vkzrmz_stat_setMidOffset(1, 1, 0.5); }), 0, { "SENS:STAT:MID:OFFS 5.000000e-01" }, "" },
        { "stat_getMidOffset", [] { writeReal("SENS:STAT:MID:OFFS", 0.5); }, getter<double>(vkzrmz_stat_getMidOffset), 0, { "SENS:STAT:MID:OFFS?" }, "0.5" },
        { "stat_setMidLength", nullptr, plain([] { return vkzrmz_stat_setMidLength(1, 1, 0.5); }), 0, { "SENS:STAT:MID:TIME 5.000000e-01" }, "" },
        { "stat_getMidLength", [] { writeReal("SENS:STAT:MID:TIME", 0.5); }, getter<double>(vkzrmz_stat_getMidLength), 0, { "SENS:STAT:MID:TIME?" }, "0.5" },
        { "stat_setScaleRefLevel", nullptr, plain([] { return vkzrmz_stat_setScaleRefLevel(1, 1, 0.5); }), 0, { "SENS:STAT:SCALE:X:RLEV 5.000000e-01" }, "" },
        { "stat_getScaleRefLevel", [] { writeReal("SENS:STAT:SCALE:X:RLEV", 0.5); }, getter<double>(vkzrmz_stat_getScaleRefLevel), 0, { "SENS:STAT:SCALE:X:RLEV?" }, "0.5" },
        { "stat_setScaleRange", nullptr, plain([] { return vkzrmz_stat_setScaleRange(1, 1, 0.5); }), 0, { "SENS:STAT:SCALE:X:RANG 5.000000e-01" }, "" },
        { "stat_getScaleRange", [] { writeReal("SENS:STAT:SCALE:X:RANG", 0.5); }, getter<double>(vkzrmz_stat_getScaleRange), 0, { "SENS:STAT:SCALE:X:RANG?" }, "0.5" },
        { "stat_setScalePoints", nullptr, plain([] { return vkzrmz_stat_setScalePoints(1, 1, 2); }), 0, { "SENS:STAT:SCALE:X:POIN 2" }, "" },
        { "stat_getScalePoints", [] { write("SENS:STAT:SCALE:X:POIN", 2); }, getter<qint32>(vkzrmz_stat_getScalePoints), 0, { "SENS:STAT:SCALE:X:POIN?" }, "2" },
        { "stat_getScaleWidth", nullptr, getter<double>(vkzrmz_stat_getScaleWidth), 0, { "SENS:STAT:SCALE:X:MPW?" }, "0.25" },
        { "tslot_setTimeSlotCount", nullptr, plain([] { return vkzrmz_tslot_setTimeSlotCount(1, 1, 2); }), 0, { "SENS:POW:TSL:AVG:COUN 2" }, "" },
        { "tslot_getTimeSlotCount", [] { write("SENS:POW:TSL:AVG:COUN", 2); }, getter<qint32>(vkzrmz_tslot_getTimeSlotCount), 0, { "SENS:POW:TSL:AVG:COUN?" }, "2" },
        { "tslot_setTimeSlotWidth", nullptr, plain([] { return vkzrmz_tslot_setTimeSlotWidth(1, 1, 0.002); }), 0, { "SENS:POW:TSL:AVG:WIDT 2.000000e-03" }, "" },
        { "tslot_getTimeSlotWidth", [] { writeReal("SENS:POW:TSL:AVG:WIDT", 0.002); }, getter<double>(vkzrmz_tslot_getTimeSlotWidth), 0, { "SENS:POW:TSL:AVG:WIDT?" }, "0.002" },
        { "tslot_setTimeSlotMidOffset", nullptr, plain([] { return vkzrmz_tslot_setTimeSlotMidOffset(1, 1, 0.01); }), 0, { "SENS:POW:TSL:MID:OFFS 1.000000e-02" }, "" },
        { "tslot_getTimeSlotMidOffset", [] { writeReal("SENS:POW:TSL:MID:OFFS", 0.01); }, getter<double>(vkzrmz_tslot_getTimeSlotMidOffset), 0, { "SENS:POW:TSL:MID:OFFS?" }, "0.01" },
        { "tslot_setTimeSlotMidLength", nullptr, plain([] { return vkzrmz_tslot_setTimeSlotMidLength(1, 1, 0.01); }), 0, { "SENS:POW:TSL:MID:TIME 1.000000e-02" }, "" },
        { "tslot_getTimeSlotMidLength", [] { writeReal("SENS:POW:TSL:MID:TIME", 0.01); }, getter<double>(vkzrmz_tslot_getTimeSlotMidLength), 0, { "SENS:POW:TSL:MID:TIME?" }, "0.01" },
        { "tslot_setTimeSlotChopperEnabled", nullptr, plain([] { return vkzrmz_tslot_setTimeSlotChopperEnabled(1, 1, 1); }), 0, { "SENS:POW:TSL:CHOP:STAT ON" }, "" },
        { "tslot_getTimeSlotChopperEnabled", [] { write("SENS:POW:TSL:CHOP:STAT", 1); }, getter<quint16>(vkzrmz_tslot_getTimeSlotChopperEnabled), 0, { "SENS:POW:TSL:CHOP:STAT?" }, "1" },
        { "scope_getAverageEnabled", nullptr, getter<quint16>(vkzrmz_scope_getAverageEnabled), 0, { "SENS:TRAC:AVER:STAT?" }, "0" },
        { "scope_getAverageTerminalControl", nullptr, getter<qint32>(vkzrmz_scope_getAverageTerminalControl), 0, { "SENS:TRAC:AVER:TCON?" }, "1" },
        { "scope_setAverageCount", nullptr, plain([] { return vkzrmz_scope_setAverageCount(1, 1, 2); }), 0, { "SENS:TRAC:AVER:COUN 2" }, "" },
        { "scope_getAverageCount", [] { write("SENS:TRAC:AVER:COUN", 2); }, getter<qint32>(vkzrmz_scope_getAverageCount), 0, { "SENS:TRAC:AVER:COUN?" }, "2" },
        { "scope_setAutoEnabled", nullptr, plain([] { return vkzrmz_scope_setAutoEnabled(1, 1, 1); }), 0, { "SENS:TRAC:AVER:COUN:AUTO ON" }, "" },
        { "scope_getAutoEnabled", [] { write("SENS:TRAC:AVER:COUN:AUTO", 1); }, getter<quint16>(vkzrmz_scope_getAutoEnabled), 0, { "SENS:TRAC:AVER:COUN:AUTO?" }, "1" },
        { "scope_setAutoType", nullptr, plain([] { return vkzrmz_scope_setAutoType(1, 1, 1); }), 0, { "SENS:TRAC:AVER:COUN:AUTO:TYPE NSR" }, "" },
        { "scope_getAutoType", [] { write("SENS:TRAC:AVER:COUN:AUTO:TYPE", 1); }, getter<qint32>(vkzrmz_scope_getAutoType), 0, { "SENS:TRAC:AVER:COUN:AUTO:TYPE?" }, "1" },
        { "scope_setAutoResolution", nullptr, plain([] { return vkzrmz_scope_setAutoResolution(1, 1, 2); }), 0, { "SENS:TRAC:AVER:COUN:AUTO:RES 2" }, "" },
        { "scope_getAutoResolution", [] { write("SENS:TRAC:AVER:COUN:AUTO:RES", 2); }, getter<qint32>(vkzrmz_scope_getAutoResolution), 0, { "SENS:TRAC:AVER:COUN:AUTO:RES?" }, "2" },
        { "scope_setAutoNoiseSignalRatio", nullptr, plain([] { return vkzrmz_scope_setAutoNoiseSignalRatio(1, 1, 0.5); }), 0, { "SENS:TRAC:AVER:COUN:AUTO:NSR 5.000000e-01" }, "" },
        { "scope_getAutoNoiseSignalRatio", [] { writeReal("SENS:TRAC:AVER:COUN:AUTO:NSR", 0.5); }, getter<double>(vkzrmz_scope_getAutoNoiseSignalRatio), 0, { "SENS:TRAC:AVER:COUN:AUTO:NSR?" }, "0.5" },
        { "scope_setAutoMaxMeasuringTime", nullptr, plain([] { return vkzrmz_scope_setAutoMaxMeasuringTime(1, 1, 0.5); }), 0, { "SENS:TRAC:AVER:COUN:AUTO:MTIM 5.000000e-01" }, "" },
        { "scope_getAutoMaxMeasuringTime", [] { writeReal("SENS:TRAC:AVER:COUN:AUTO:MTIM", 0.5); }, getter<double>(vkzrmz_scope_getAutoMaxMeasuringTime), 0, { "SENS:TRAC:AVER:COUN:AUTO:MTIM?" }, "0.5" },
        { "scope_setPoints", nullptr, plain([] { return vkzrmz_scope_setPoints(1, 1, 2); }), 0, { "SENS:TRAC:POIN 2" }, "" },
        { "scope_getPoints", [] { write("SENS:TRAC:POIN", 2); }, getter<qint32>(vkzrmz_scope_getPoints), 0, { "SENS:TRAC:POIN?" }, "2" },
        { "scope_setTime", nullptr, plain([] { return vkzrmz_scope_setTime(1, 1, 0.5); }), 0, { "SENS:TRAC:TIME 5.000000e-01" }, "" },
        { "scope_getTime", [] { writeReal("SENS:TRAC:TIME", 0.5); }, getter<double>(vkzrmz_scope_getTime), 0, { "SENS:TRAC:TIME?" }, "0.5" },
        { "scope_setOffsetTime", nullptr, plain([] { return vkzrmz_scope_setOffsetTime(1, 1, 0.5); }), 0, { "SENS:TRAC:OFFS:TIME 5.000000e-01" }, "" },
        { "scope_getOffsetTime", [] { writeReal("SENS:TRAC:OFFS:TIME", 0.5); }, getter<double>(vkzrmz_scope_getOffsetTime), 0, { "SENS:TRAC:OFFS:TIME?" }, "0.5" },
        { "scope_setEquivalentSampling", nullptr, plain([] { return vkzrmz_scope_setEquivalentSampling(1, 1, 1); }), 0, { "SENS:TRAC:ESAM:AUTO ON" }, "" },
        { "scope_getEquivalentSampling", [] { write("SENS:TRAC:ESAM:AUTO", 1); }, getter<quint16>(vkzrmz_scope_getEquivalentSampling), 0, { "SENS:TRAC:ESAM:AUTO?" }, "1" },

        { "scope_setAverageEnabled sends ON for any non-zero value", nullptr,
          plain([] { return vkzrmz_scope_setAverageEnabled(1, 1, 0x100); }), 0, { "SENS:TRAC:AVER:STAT ON" }, "" },
        { "scope_setAverageTerminalControl", nullptr,
          plain([] { return vkzrmz_scope_setAverageTerminalControl(1, 1, 1); }), 0, { "SENS:TRAC:AVER:TCON REP" }, "" },
        { "scope_setAverageTerminalControl checks the feature before the session", nullptr,
          plain([] { return vkzrmz_scope_setAverageTerminalControl(7, 1, 1); }), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED,
          {}, "" },
        { "scope_setAverageCount on a bad channel", nullptr,
          plain([] { return vkzrmz_scope_setAverageCount(1, 2, 4); }), VKZRMZ_ERROR_PARAMETER2, {}, "" },
        { "scope_getRealtimeEnabled on a sensor without it", nullptr,
          getter<quint16>(vkzrmz_scope_getRealtimeEnabled), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {}, "65437" },
        { "scope_setRealtimeEnabled on a sensor without it", nullptr,
          plain([] { return vkzrmz_scope_setRealtimeEnabled(1, 1, 1); }), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, {}, "" },
        // Pulse analysis.
        { "scope_meas_getMeasEnabled", nullptr, getter<quint16>(vkzrmz_scope_meas_getMeasEnabled), 0, { "SENS:TRAC:MEAS:STAT?" }, "0" },
        { "scope_meas_setTime", nullptr, plain([] { return vkzrmz_scope_meas_setTime(1, 1, 0.5); }), 0, { "SENS:TRAC:MEAS:TIME 5.000000e-01" }, "" },
        { "scope_meas_getTime", [] { writeReal("SENS:TRAC:MEAS:TIME", 0.5); }, getter<double>(vkzrmz_scope_meas_getTime), 0, { "SENS:TRAC:MEAS:TIME?" }, "0.5" },
        { "scope_meas_setOffsetTime", nullptr, plain([] { return vkzrmz_scope_meas_setOffsetTime(1, 1, 0.5); }), 0, { "SENS:TRAC:MEAS:OFFS:TIME 5.000000e-01" }, "" },
        { "scope_meas_getOffsetTime", [] { writeReal("SENS:TRAC:MEAS:OFFS:TIME", 0.5); }, getter<double>(vkzrmz_scope_meas_getOffsetTime), 0, { "SENS:TRAC:MEAS:OFFS:TIME?" }, "0.5" },
        { "scope_meas_setEquivalentSampling", nullptr, plain([] { return vkzrmz_scope_meas_setEquivalentSampling(1, 1, 1); }), 0, { "SENS:TRAC:MEAS:TRAN:ESAM:AUTO ON" }, "" },
        { "scope_meas_getEquivalentSampling", [] { write("SENS:TRAC:MEAS:TRAN:ESAM:AUTO", 1); }, getter<quint16>(vkzrmz_scope_meas_getEquivalentSampling), 0, { "SENS:TRAC:MEAS:TRAN:ESAM:AUTO?" }, "1" },
        { "scope_meas_getSamplePeriod", nullptr, getter<double>(vkzrmz_scope_meas_getSamplePeriod), 0, { "SENS:TRAC:MEAS:TRAN:SPER?" }, "0.7" },
        { "scope_meas_setMeasAlgorithm", nullptr, plain([] { return vkzrmz_scope_meas_setMeasAlgorithm(1, 1, 3); }), 0, { "SENS:TRAC:MEAS:ALG PEAK" }, "" },
        { "scope_meas_getMeasAlgorithm decodes the long name", [] { QCOMPARE(vkzrmz_scope_meas_setMeasAlgorithm(1, 1, 1), 0); },
          getter<qint32>(vkzrmz_scope_meas_getMeasAlgorithm), 0, { "SENS:TRAC:MEAS:ALG?" }, "1" },
        { "scope_meas_setMeasEnabled sends ON for any non-zero value", nullptr, plain([] { return vkzrmz_scope_meas_setMeasEnabled(1, 1, 0x100); }), 0,
          { "SENS:TRAC:MEAS:STAT ON", "SENS:TRAC:MEAS:AUTO ON" }, "" },

        { "scope_meas_setLevelThresholds", nullptr,
          plain([] { return vkzrmz_scope_meas_setLevelThresholds(1, 1, 0.5, 0.25, 0.75); }), 0,
          { "SENS:TRAC:MEAS:DEF:DUR:REF 5.000000e-01", "SENS:TRAC:MEAS:DEF:TRAN:LREF 2.500000e-01",
            "SENS:TRAC:MEAS:DEF:TRAN:HREF 7.500000e-01" },
          "" },
        { "scope_meas_getLevelThresholds", nullptr,
          three([](double* pd1, double* pd2, double* pd3) { return vkzrmz_scope_meas_getLevelThresholds(1, 1, pd1, pd2, pd3); }),
          0, { "SENS:TRAC:MEAS:DEF:DUR:REF?", "SENS:TRAC:MEAS:DEF:TRAN:LREF?", "SENS:TRAC:MEAS:DEF:TRAN:HREF?" },
          "0.5,0.6,0.7" },
        { "scope_meas_getPulseTimes", nullptr,
          three([](double* pd1, double* pd2, double* pd3) { return vkzrmz_scope_meas_getPulseTimes(1, 1, pd1, pd2, pd3); }),
          0, { "SENS:TRAC:MEAS:PULS:DCYC?", "SENS:TRAC:MEAS:PULS:DUR?", "SENS:TRAC:MEAS:PULS:PER?" }, "0.9,1,0.1" },
        { "scope_meas_getPulseTransition negative", nullptr,
          three([](double* pd1, double* pd2, double* pd3) {
              // Slope code 1 selects the NEG commands. The pointers are filled in the order of the
              // queries, duration, occurrence, overshoot, so 0.3, 0.4 and 0.5 also prove that no
              // two outputs are swapped.
              return vkzrmz_scope_meas_getPulseTransition(1, 1, 1, pd1, pd2, pd3);
          }),
          0, { "SENS:TRAC:MEAS:TRAN:NEG:DUR?", "SENS:TRAC:MEAS:TRAN:NEG:OCC?", "SENS:TRAC:MEAS:TRAN:NEG:OVER?" },
          "0.3,0.4,0.5" },
        { "scope_meas_getPulseTransition positive", nullptr,
          three([](double* pd1, double* pd2, double* pd3) {
              // Slope code 0 selects the POS commands. The sensor answers them with other numbers
              // than the NEG ones, so a mix-up of the two directions shows in the values as well
              // as in the commands.
              return vkzrmz_scope_meas_getPulseTransition(1, 1, 0, pd1, pd2, pd3);
          }),
          0, { "SENS:TRAC:MEAS:TRAN:POS:DUR?", "SENS:TRAC:MEAS:TRAN:POS:OCC?", "SENS:TRAC:MEAS:TRAN:POS:OVER?" },
          "0.6,0.7,0.8" },
        { "scope_meas_getPulseTransition refuses slope 2", nullptr,
          three([](double* pd1, double* pd2, double* pd3) {
              // Only codes 0 and 1 exist. Code 2 has to be refused before the first query, which
              // the empty command list shows, and the three -99 show that no output was written.
              return vkzrmz_scope_meas_getPulseTransition(1, 1, 2, pd1, pd2, pd3);
          }),
          VKZRMZ_ERROR_INVALID_VALUE, {}, "-99,-99,-99" },
        { "scope_meas_getPulsePower asks all rows without a minimum pointer", nullptr,
          three([](double* pd1, double*, double* pd3) { return vkzrmz_scope_meas_getPulsePower(1, 1, pd1, nullptr, pd3); }),
          0, { "SENS:TRAC:MEAS:POW:AVG?", "SENS:TRAC:MEAS:POW:MIN?", "SENS:TRAC:MEAS:POW:MAX?" }, "0.1,-99,1" },
        { "scope_meas_getPulseLevels", nullptr,
          three([](double* pd1, double* pd2, double*) { return vkzrmz_scope_meas_getPulseLevels(1, 1, pd1, pd2); }),
          0, { "SENS:TRAC:MEAS:POW:PULS:TOP?", "SENS:TRAC:MEAS:POW:PULS:BASE?" }, "0.2,0.3,-99" },
        { "scope_meas_getPulseReferenceLevels keeps what it read before a missing row", nullptr,
          three([](double* pd1, double* pd2, double* pd3) {
              // The first level is read and stored, then the second one turns out to be
              // unsupported. The call stops there without sending a query for it, and it keeps the
              // 0.5 already delivered: one command, one value, and an error status.
              return vkzrmz_scope_meas_getPulseReferenceLevels(1, 1, pd1, pd2, pd3);
          }),
          VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED, { "SENS:TRAC:MEAS:POW:LREF?" }, "0.5,-99,-99" },
    };
    return s_cRows;
}


// Configure calls: each step is checked before the next, nothing is undone.
struct CConfigureRow
{
    // Data tag of the row in the test report, like the name in CMemberRow.
    const char* pszName;
    const char* pszFailNext; // a header whose next receipt carries a sensor error
    // Returns the status only. A configure call writes settings and reads nothing back, so these
    // rows need neither an adapter nor a decoded text.
    std::function<qint32()> fCall;
    // The status of the first step that fails, or 0 when the whole sequence went through.
    qint32 iStatus;
    // Everything sent up to the stop, in order. A step that the sensor itself rejects is still in
    // the list, because it was sent: avgNSRatio ends with its NSR command. A step that the driver
    // refuses is missing: avgManual with count 0 lists only SENS:AVER:COUN:AUTO OFF.
    QStringList asSent;
};

// Each row fixes the order of a sequence along with its content. The automatic averaging calls set
// their parameters first and switch AUTO ON last, while avgManual switches AUTO OFF before it
// writes the count. A driver change that reorders steps fails here even if the final settings are
// the same.
const std::vector<CConfigureRow>& configureRows()
{
    // Rows with one bad argument show how far a sequence gets. In configureInternal the slope is
    // the last step, so slope 2 fails after seven commands have reached the sensor. In confScale a
    // range of 400 is refused after the reference level, and the points are not sent. In
    // configureDutyCycle with state 0 the 50.0 is left out, and only the OFF goes to the sensor.
    static const std::vector<CConfigureRow> s_cRows = {
        { "avgAuto", nullptr, [] { return vkzrmz_avg_configureAvgAuto(1, 1, 2); }, 0,
          { "SENS:AVER:COUN:AUTO:RES 2", "SENS:AVER:COUN:AUTO:TYPE RES", "SENS:AVER:TCON REP",
            "SENS:AVER:COUN:AUTO ON" } },
        { "avgAuto with a resolution out of limits", nullptr, [] { return vkzrmz_avg_configureAvgAuto(1, 1, 9); },
          VKZRMZ_ERROR_INVALID_VALUE, {} },
        { "avgNSRatio", nullptr, [] { return vkzrmz_avg_configureAvgNSRatio(1, 1, 0.25, 8.0); }, 0,
          { "SENS:AVER:COUN:AUTO:NSR 2.500000e-01", "SENS:AVER:COUN:AUTO:MTIM 8.000000e+00",
            "SENS:AVER:COUN:AUTO:TYPE NSR", "SENS:AVER:TCON REP", "SENS:AVER:COUN:AUTO ON" } },
        { "avgNSRatio stops at a sensor error", "SENS:AVER:COUN:AUTO:NSR",
          [] { return vkzrmz_avg_configureAvgNSRatio(1, 1, 0.25, 8.0); }, VKZRMZ_ERROR_INSTRUMENT_ERROR,
          { "SENS:AVER:COUN:AUTO:NSR 2.500000e-01" } },
        { "avgManual", nullptr, [] { return vkzrmz_avg_configureAvgManual(1, 1, 32); }, 0,
          { "SENS:AVER:COUN:AUTO OFF", "SENS:AVER:COUN 32", "SENS:AVER:TCON REP" } },
        { "avgManual with a count out of limits", nullptr, [] { return vkzrmz_avg_configureAvgManual(1, 1, 0); },
          VKZRMZ_ERROR_INVALID_VALUE, { "SENS:AVER:COUN:AUTO OFF" } },
        { "reflectGammaCorr", nullptr, [] { return vkzrmz_chan_configureReflectGammaCorr(1, 1, 0.5, 10.0); }, 0,
          { "SENS:RGAM:MAGN 5.000000e-01", "SENS:RGAM:PHAS 1.000000e+01" } },
        { "sourceGammaCorr", nullptr, [] { return vkzrmz_chan_configureSourceGammaCorr(1, 1, 1, 0.5, 10.0); }, 0,
          { "SENS:SGAM:MAGN 5.000000e-01", "SENS:SGAM:PHAS 1.000000e+01", "SENS:SGAM:CORR:STAT ON" } },
        { "sourceGammaCorr passes the state unchanged", nullptr,
          [] { return vkzrmz_chan_configureSourceGammaCorr(1, 1, 2, 0.5, 10.0); }, VKZRMZ_ERROR_INVALID_VALUE,
          { "SENS:SGAM:MAGN 5.000000e-01", "SENS:SGAM:PHAS 1.000000e+01" } },
        { "dutyCycle off sends only the state", nullptr,
          [] { return vkzrmz_corr_configureDutyCycle(1, 1, 0, 50.0); }, 0, { "SENS:CORR:DCYC:STAT OFF" } },
        { "dutyCycle on", nullptr, [] { return vkzrmz_corr_configureDutyCycle(1, 1, 1, 50.0); }, 0,
          { "SENS:CORR:DCYC 5.000000e+01", "SENS:CORR:DCYC:STAT ON" } },
        { "corrections ignore the fourth and fifth arguments", nullptr,
          [] { return vkzrmz_corr_configureCorrections(1, 1, 1, 0xFFFF, 7, 0, 1.5); }, 0,
          { "SENS:CORR:OFFS 1.500000e+00", "SENS:CORR:OFFS:STAT ON", "SENS:CORR:SPD:STAT OFF" } },
        { "exclude", nullptr, [] { return vkzrmz_timing_configureExclude(1, 1, 0.125, 0.25); }, 0,
          { "SENS:TIM:EXCL:STAR 1.250000e-01", "SENS:TIM:EXCL:STOP 2.500000e-01" } },
        { "bad channel", nullptr, [] { return vkzrmz_avg_configureAvgManual(1, 2, 32); }, VKZRMZ_ERROR_PARAMETER2,
          {} },
        { "internal trigger without automatic trigger", nullptr,
          [] { return vkzrmz_trigger_configureInternal(1, 1, 1, 0.01); }, 0,
          { "TRIG:SOUR INT", "TRIG:DEL:AUTO ON", "TRIG:DEL 0.000000e+00", "TRIG:COUN 1", "TRIG:HOLD 0.000000e+00",
            "TRIG:HYST 3.000000e+00", "TRIG:LEV 1.000000e-02", "TRIG:SLOP NEG" } },
        { "internal trigger stops at a slope not in the list", nullptr,
          [] { return vkzrmz_trigger_configureInternal(1, 1, 2, 0.01); }, VKZRMZ_ERROR_INVALID_VALUE,
          { "TRIG:SOUR INT", "TRIG:DEL:AUTO ON", "TRIG:DEL 0.000000e+00", "TRIG:COUN 1", "TRIG:HOLD 0.000000e+00",
            "TRIG:HYST 3.000000e+00", "TRIG:LEV 1.000000e-02" } },
        { "external trigger sends the delay after the automatic delay", nullptr,
          [] { return vkzrmz_trigger_configureExternal(1, 1, 0.002); }, 0,
          { "TRIG:SOUR EXT", "TRIG:DEL:AUTO ON", "TRIG:DEL 2.000000e-03", "TRIG:COUN 1", "TRIG:HOLD 0.000000e+00" } },
        { "time gate", nullptr, [] { return vkzrmz_stat_confTimegate(1, 1, 0.001, 0.5, 0.002, 0.003); }, 0,
          { "SENS:STAT:OFFS:TIME 1.000000e-03", "SENS:STAT:TIME 5.000000e-01", "SENS:STAT:MID:OFFS 2.000000e-03",
            "SENS:STAT:MID:TIME 3.000000e-03" } },
        { "scale writes the points last", nullptr, [] { return vkzrmz_stat_confScale(1, 1, 100, -20.0, 40.0); }, 0,
          { "SENS:STAT:SCALE:X:RLEV -2.000000e+01", "SENS:STAT:SCALE:X:RANG 4.000000e+01",
            "SENS:STAT:SCALE:X:POIN 100" } },
        { "scale stops at a range out of limits", nullptr,
          [] { return vkzrmz_stat_confScale(1, 1, 100, -20.0, 400.0); }, VKZRMZ_ERROR_INVALID_VALUE,
          { "SENS:STAT:SCALE:X:RLEV -2.000000e+01" } },
        { "time slot: exclusion stop is a millionth of the width", nullptr,
          [] { return vkzrmz_tslot_configureTimeSlot(1, 1, 8, 0.001); }, 0,
          { "SENS:POW:TSL:AVG:COUN 8", "SENS:POW:TSL:AVG:WIDT 1.000000e-03", "SENS:TIM:EXCL:STAR 1.000000e-04",
            "SENS:TIM:EXCL:STOP 1.000000e-09" } },
        { "scope without real-time sampling", nullptr,
          [] { return vkzrmz_scope_configureScope(1, 1, 500, 1, 0.02, -0.001); }, 0,
          { "SENS:TRAC:AVER:STAT OFF", "SENS:TRAC:AVER:TCON REP", "SENS:TRAC:POIN 500", "SENS:TRAC:TIME 2.000000e-02",
            "SENS:TRAC:OFFS:TIME -1.000000e-03" } },
    };
    return s_cRows;
}
} // namespace

// Holds one data-driven test per table. QTest finds the private slots by name: a slot ending in
// _data fills the rows for the slot without that ending, so both names have to be changed
// together. CDriverTest supplies the fixture and the sensor name.
class TestDriverFamilies : public CDriverTest
{
    Q_OBJECT

private slots:
    // QTest calls this before each data row, not once per test function, so the session is opened
    // anew for every row of both tables.
    void init()
    {
        // The returned name addresses this sensor in the later clear(), set() and commands()
        // calls. The session opened here has to be number 1 with the sensor on channel 1, because
        // the rows have those numbers written in.
        m_sName = m_pFixture->plugAndOpen();
        // A plain pointer without ownership; m_pFixture keeps the object alive. It is set again
        // for every row so that it follows the fixture of the current run.
        s_pFixture = m_pFixture.get();
        // Copied so that sensorSet() reaches the same sensor from a row lambda, which cannot see
        // m_sName.
        s_sSensor = m_sName;
    }

    // Runs before the test body and only registers rows; no driver call from the table is made
    // here.
    void memberSendsAndDecodes_data()
    {
        // Name and type have to agree with the QFETCH in the test body, which looks the column up
        // as an int called "row".
        QTest::addColumn<int>("row");
        const std::vector<CMemberRow>& cRows = memberRows();
        // Only the index is stored in the QTest table, as an int needs no metatype declaration.
        // The row itself, with its callables, stays in the static vector.
        for (size_t i = 0; i < cRows.size(); ++i)
            QTest::newRow(cRows[i].pszName) << int(i);
    }
    // Follows a fixed order: prepare, clear the record, call, compare. QCOMPARE leaves the
    // function at the first mismatch, so a wrong status is reported without the command and value
    // checks that come after it.
    void memberSendsAndDecodes()
    {
        QFETCH(int, row);
        // A reference is enough here, since the table lives until the program ends.
        const CMemberRow& cRow = memberRows()[size_t(row)];
        // A nullptr in the table gives an empty std::function, which tests as false; calling it
        // would throw std::bad_function_call.
        if (cRow.fPrepare)
            cRow.fPrepare();
        // Has to stand between preparation and call. Earlier, the commands of fPrepare would be
        // counted as sent by the member; later, the member's own commands would be lost. It drops
        // the record only: getters still have to read the prepared value afterwards.
        m_pFixture->sensors().clear(m_sName);
        // Empty at the start, so a call without a result leaves it empty.
        QString sDecoded;
        QCOMPARE(cRow.fCall(sDecoded), cRow.iStatus);
        // Checked for failing calls too, which is how a row shows that a refused call sent nothing
        // or stopped part of the way.
        QCOMPARE(m_pFixture->sensors().commands(m_sName), cRow.asSent);
        // An empty expectation skips the comparison. For the error rows that do name a text, such
        // as "-99,-99,-99", the check shows that the outputs were left alone.
        if (!cRow.sDecoded.isEmpty())
            QCOMPARE(sDecoded, cRow.sDecoded);
    }

    // Same scheme as for the member table: one tag per row, with the index as its only data.
    void configureStopsAtTheFirstError_data()
    {
        QTest::addColumn<int>("row");
        const std::vector<CConfigureRow>& cRows = configureRows();
        // The tag comes from the row and the number from its position, so rows can be added or
        // moved in the table without a change here.
        for (size_t i = 0; i < cRows.size(); ++i)
            QTest::newRow(cRows[i].pszName) << int(i);
    }
    // Covers complete sequences as well as interrupted ones; in both cases the list of sent
    // commands has to match exactly. There is no preparation step, so the rows start from the
    // state that init() leaves.
    void configureStopsAtTheFirstError()
    {
        QFETCH(int, row);
        const CConfigureRow& cRow = configureRows()[size_t(row)];
        // Removes the commands that opening the session may have recorded, so that the list begins
        // with the first step of the configure call.
        m_pFixture->sensors().clear(m_sName);
        // Arms the fault before the call, for the next command with this header only. For the
        // avgNSRatio row the setting reads "fail-next=SENS:AVER:COUN:AUTO:NSR,0x86", and the
        // driver must answer with VKZRMZ_ERROR_INSTRUMENT_ERROR. The std::string around the first
        // literal is needed, because two char pointers cannot be added.
        if (cRow.pszFailNext)
            m_pFixture->sensors().set(m_sName, std::string("fail-next=") + cRow.pszFailNext + ",0x86");
        QCOMPARE(cRow.fCall(), cRow.iStatus);
        // Proves that nothing follows the failed step, neither a later setting nor a command that
        // takes back the earlier ones.
        QCOMPARE(m_pFixture->sensors().commands(m_sName), cRow.asSent);
    }
};

// Creates a main() with a QCoreApplication, so the test runs without a display. The moc output has
// to be included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDriverFamilies)
#include "tst_driverfamilies.moc"
