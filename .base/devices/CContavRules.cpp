/*
 * Holds the rules of continuous average measurements apart from the device traffic: it checks a
 * configuration, builds the SCPI command lists, interprets answers and draws simulated samples.
 * The functions keep no state between calls; the command builders only return text, in the order
 * in which it is meant to be sent. The completion filters and measurementEnded() belong together,
 * since both rest on the same status bit.
 */
#include "CContavRules.h"

#include "QtNoiseGen.h"
#include "Tracer.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

constexpr double s_dOffsetLimit = 200.0;     // dB
constexpr double s_dDutyCycleMin = 0.001;    // %
constexpr double s_dDutyCycleMax = 99.999;   // %
constexpr double s_dPhaseLimit = 360.0;      // degree
constexpr double s_dFrequencyTolerance = 1.0; // Hz
constexpr double s_dApertureTolerance = 1e-9; // s
// A mask, not a bit position: the value 2 is bit 1, the same 2 that scpiCompletionFilters()
// writes.
constexpr int s_iMeasuringBit = 2;
constexpr double s_dValueLimit = 1e15;

// Looks the text up in the translation context "CDeviceZrmZ", so the literals must match the
// entries there. A null sValue leaves the text without substitution. The result of Tracer::Error
// becomes the caller's result.
bool fail(const char* pszText, const QString& sValue = QString())
{
    QString sText = QCoreApplication::translate("CDeviceZrmZ", pszText);
    if (!sValue.isNull())
        sText = sText.arg(sValue);
    return Tracer::Error(sText);
}

bool inside(double dValue, double dMin, double dMax)
{
    return dValue >= dMin && dValue <= dMax;
}

} // namespace

bool CContavRules::checkConfig(CDeviceZrmZ& cDevice, const CDeviceZrmZ::ContConfig& cConfig)
{
    const int iExponent = cDevice.GetMaxAvCntCav();
    // The device gives the limit as a power of two: exponent 16 allows counts up to 65536. An
    // exponent outside 0 to 63 can't be shifted in 64 bits, so it leaves the count unlimited.
    const quint64 iMaxCount = iExponent >= 0 && iExponent < 64 ? quint64(1) << iExponent
                                                              : std::numeric_limits<quint64>::max();
    if (cConfig.lAvgCount > iMaxCount)
        return fail("Average count out of range (%1).", QString::number(cConfig.lAvgCount));
    // Written as "not inside", so that a value that is no number is refused too.
    if (!inside(cConfig.dFreq, cDevice.getCacheMinFreq(), cDevice.getCacheMaxFreq()))
        return fail("Frequency out of range (%1 Hz).", number(cConfig.dFreq));
    if (!inside(cConfig.dOffset, -s_dOffsetLimit, s_dOffsetLimit))
        return fail("Offset out of range (%1 dB).", number(cConfig.dOffset));
    if (!inside(cConfig.dAperture, cDevice.GetContAvMinAperT(), cDevice.GetContAvMaxAperT()))
        return fail("Aperture time out of range (%1 s).", number(cConfig.dAperture));
    // Duty cycle and gamma are checked only when their correction is switched on, so leftover
    // values of a disabled one don't block the configuration.
    if (cConfig.bDutyCycle && !inside(cConfig.dDutyCycle, s_dDutyCycleMin, s_dDutyCycleMax))
        return fail("Duty cycle correction out of range (%1).", number(cConfig.dDutyCycle));
    if (cConfig.bGamma && !inside(cConfig.dGammaMag, 0.0, 1.0))
        return fail("Gamma Value (Magnitude) out of range.");
    if (cConfig.bGamma && !inside(cConfig.dGammaPhase, -s_dPhaseLimit, s_dPhaseLimit))
        return fail("Gamma Value (Phase) out of range.");
    return true;
}

bool CContavRules::averagingRestarts(bool bModeChanges, const CDeviceZrmZ::ContConfig& cLast,
                                     const CDeviceZrmZ::ContConfig& cNew)
{
    // Changes up to and including the tolerance keep the average: 1 Hz more does not restart it,
    // 1.5 Hz does. Other settings, such as the offset, play no part.
    return bModeChanges || std::fabs(cNew.dFreq - cLast.dFreq) > s_dFrequencyTolerance
        || std::fabs(cNew.dAperture - cLast.dAperture) > s_dApertureTolerance;
}

QStringList CContavRules::extraCommands(const QString& sCommands)
{
    // Empty parts vanish, so "A;;B;" gives "A" and "B". Blanks around a part stay until
    // splitCommand() removes them.
    return sCommands.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void CContavRules::splitCommand(const QString& sPart, QString& sKeyword, QString& sArguments)
{
    constexpr int iLastArgumentWord = 99; // word 100, counted from 0
    // Runs of white space become single blanks first, so that each section is one word: "
    // SENS:FREQ   1e9 " gives "SENS:FREQ" and "1e9". A lone keyword leaves the arguments empty.
    const QString sLine = sPart.simplified();
    sKeyword = sLine.section(QLatin1Char(' '), 0, 0);
    sArguments = sLine.section(QLatin1Char(' '), 1, iLastArgumentWord).simplified();
}

QStringList CContavRules::scpiFrequencyAndOffsets(const CDeviceZrmZ::ContConfig& cConfig, bool bSelectFunction)
{
    QStringList cCommands;
    if (bSelectFunction)
        cCommands << QStringLiteral("SENS:FUNC \"POW:AVG\"") << QStringLiteral("INIT:CONT OFF")
                  << QStringLiteral("SENS:POW:AVG:BUFF:STAT OFF") << QStringLiteral("SENS:AVER:TCON MOV");
    // Each value is sent before the state that switches its correction. The offset's state follows
    // an exact comparison with 0 here.
    cCommands << QStringLiteral("SENS:FREQ %1").arg(number(cConfig.dFreq))
              << QStringLiteral("SENS:CORR:OFFS %1").arg(number(cConfig.dOffset))
              << QStringLiteral("SENS:CORR:OFFS:STAT %1").arg(onOff(cConfig.dOffset != 0.0))
              << QStringLiteral("SENS:CORR:DCYC %1").arg(number(cConfig.dDutyCycle))
              << QStringLiteral("SENS:CORR:DCYC:STAT %1").arg(onOff(cConfig.bDutyCycle));
    return cCommands;
}

QStringList CContavRules::scpiFrequencyAndOffset(double dFreq, double dOffset)
{
    // Unlike the list above, offsets up to 1e-12 dB count as none, so a rounding remainder does
    // not switch the correction on.
    return { QStringLiteral("SENS:FREQ %1").arg(number(dFreq)),
             QStringLiteral("SENS:CORR:OFFS %1").arg(number(dOffset)),
             QStringLiteral("SENS:CORR:OFFS:STAT %1").arg(onOff(qAbs(dOffset) > 1e-12)) };
}

QString CContavRules::scpiTriggerSource(int iMode, int iSource)
{
    // Mode 4 ignores iSource. Only modes 1 to 3 let it choose, so mode 2 with source 3 gives
    // "EXT2", while mode 0 gives "INT" for any source.
    if (iMode == 4)
        return QStringLiteral("IMM");
    if (iMode < 1 || iMode > 3)
        return QStringLiteral("INT");
    switch (iSource) {
    case 1: return QStringLiteral("EXT");
    case 2:
    case 3: return QStringLiteral("EXT2");
    case 4: return QStringLiteral("INT2");
    case 5: return QStringLiteral("INT3");
    default: return QStringLiteral("INT");
    }
}

QStringList CContavRules::scpiGammaAndSParameters(const CDeviceZrmZ::ContConfig& cConfig)
{
    return scpiGammaAndSParameters(cConfig.bGamma, cConfig.dGammaMag, cConfig.dGammaPhase, cConfig.bSParam,
                                   cConfig.iSParamDevice);
}

QStringList CContavRules::scpiGammaAndSParameters(bool bGamma, double dGammaMag, double dGammaPhase, bool bSParam,
                                                  int iSParamDevice)
{
    QStringList cCommands;
    cCommands << QStringLiteral("SENS:SGAM:MAGN %1").arg(number(dGammaMag))
              << QStringLiteral("SENS:SGAM:PHAS %1").arg(number(dGammaPhase))
              << QStringLiteral("SENS:SGAM:CORR:STAT %1").arg(onOff(bGamma));
    // The device is selected before the correction is switched on; with the correction off no
    // selection is sent.
    if (bSParam)
        cCommands << QStringLiteral("SENS:CORR:SPD:SEL %1").arg(iSParamDevice);
    cCommands << QStringLiteral("SENS:CORR:SPD:STAT %1").arg(onOff(bSParam));
    return cCommands;
}

QStringList CContavRules::scpiApertureAndAveraging(const CDeviceZrmZ::ContConfig& cConfig, bool bSmoothing)
{
    QStringList cCommands;
    cCommands << QStringLiteral("SENS:POW:AVG:APER %1").arg(number(cConfig.dAperture));
    // bSmoothing decides whether the command is sent at all, cConfig.bSmoothing which state it
    // carries.
    if (bSmoothing)
        cCommands << QStringLiteral("SENS:POW:AVG:SMO:STAT %1").arg(onOff(cConfig.bSmoothing));
    cCommands << QStringLiteral("SENS:AVER:STAT ON");
    // A fixed count is sent only after automatic averaging is off; in automatic mode lAvgCount is
    // not used.
    if (cConfig.bAvgAuto)
        cCommands << QStringLiteral("SENS:AVER:COUN:AUTO ON") << QStringLiteral("SENS:AVER:COUN:AUTO:TYPE RES")
                  << QStringLiteral("SENS:AVER:COUN:AUTO:RES 3");
    else
        cCommands << QStringLiteral("SENS:AVER:COUN:AUTO OFF")
                  << QStringLiteral("SENS:AVER:COUN %1").arg(cConfig.lAvgCount);
    cCommands << QStringLiteral("TRIG:SOUR IMM");
    return cCommands;
}

QStringList CContavRules::scpiCompletionFilters()
{
    // With the negative filter at 2 and the positive at 0, an event is recorded when the bit
    // falls, that is at the end of measuring or of waiting for a trigger, not at its start.
    return {QStringLiteral("STAT:OPER:MEAS:NTR 2"), QStringLiteral("STAT:OPER:MEAS:PTR 0"),
            QStringLiteral("STAT:OPER:TRIG:NTR 2"), QStringLiteral("STAT:OPER:TRIG:PTR 0")};
}

bool CContavRules::measurementEnded(const QString& sEventRegister)
{
    bool bNumber = false;
    const int iEvent = sEventRegister.trimmed().toInt(&bNumber);
    // "2" and "3" contain the bit and mean ended, "0" and "1" do not. An answer that is no number
    // also counts as ended.
    return !bNumber || (iEvent & s_iMeasuringBit) != 0;
}

void CContavRules::staticError(const QString& sAnswer, bool& bOverload, QString& sError)
{
    // Judged apart from the error text: an answer that names an overload sets the flag and is
    // still passed on in sError, unless it also contains "no error".
    bOverload = sAnswer.contains(QLatin1String("overload"), Qt::CaseInsensitive)
        || sAnswer.contains(QLatin1String("overrange"), Qt::CaseInsensitive);
    sError = sAnswer.contains(QLatin1String("no error"), Qt::CaseInsensitive) ? QString() : sAnswer;
}

double CContavRules::antennaValue(const QString& sPart)
{
    bool bNumber = false;
    const double dValue = sPart.toDouble(&bNumber);
    // Results lie within ±1e15 or are NaN, so callers must test with isnan, as NaN equals nothing.
    // Infinity fails the limit too.
    if (!bNumber || dValue > s_dValueLimit || dValue < -s_dValueLimit)
        return std::numeric_limits<double>::quiet_NaN();
    return dValue;
}

CContavRules::SimSamples CContavRules::drawSamples(QtNoiseGen& cNoise, qint64 iCount, double dScale, double dBase,
                                                  bool bAlternate)
{
    SimSamples cSamples;
    double dSum = 0.0;
    for (qint64 i = 0; i < iCount; ++i) {
        // The sign turns only the noise, not the base. Draws of 0.5 and 0.5 with scale 2 and base
        // 10 give 11 and 9: mean 10, maximum 11.
        const double dSign = bAlternate && (i % 2) != 0 ? -1.0 : 1.0;
        const double dSample = cNoise.pinkGaussNoise() * dSign * dScale + dBase;
        dSum += dSample;
        // The first sample always sets the maximum, so that a series of negative values gets its
        // true one.
        if (i == 0 || dSample > cSamples.dMax)
            cSamples.dMax = dSample;
    }
    cSamples.dMean = iCount > 0 ? dSum / double(iCount) : 0.0;
    return cSamples;
}

double CContavRules::offsetGain(double dOffset)
{
    // Turns decibels into a power factor: 10 dB gives 10, 0 dB gives 1 and -20 dB gives 0.01.
    return std::pow(10.0, dOffset / 10.0);
}
