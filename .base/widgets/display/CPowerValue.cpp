/*
 * Turns a linear power, voltage or ratio into aligned number and unit texts. Each new value first
 * fixes an exponent and then a count of decimals; both steps look at the previous result, so one
 * value can print differently depending on what came before. The linear formatters use that stored
 * pair, the logarithmic ones work from the value, the floor and the resolution index. Every
 * printed number passes through finishNumber.
 */
#include "CPowerValue.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace {

// Greek mu U+03BC, not the micro sign U+00B5; code that compares unit texts must use the same code
// point.
const QChar c_cMicro(0x03BC);
const QChar c_cMinusSign(0x2212);

// Exponents tried from the top, with the mantissa threshold that selects each
// one and the lower threshold that holds it while it is the current exponent.
struct TExpStep
{
    int iExp;
    double dEnter;
    double dHold;
};
// A step is entered at a mantissa of 0.2 and held down to 0.18: 0.19 W stays in W after a W
// reading but shows as 190 mW after a mW one. The first match wins, so the steps must stay in
// falling order.
const TExpStep c_aExpSteps[] = {
    { 6, 200000.0, 180000.0 }, { 3, 200.0, 180.0 },      { 0, 0.2, 0.18 },
    { -3, 2e-4, 1.8e-4 },      { -6, 2e-7, 1.8e-7 },     { -9, 2e-10, 1.8e-10 },
    { -12, 2e-13, 1.8e-13 },
};

QString fmtFixed(double dValue, int iWidth, int iDecimals)
{
    return QString::asprintf("%*.*f", iWidth, iDecimals, dValue);
}

QString finishNumber(const QString &sText)
{
    // The zero test looks for the ASCII hyphen, so it must run before correctMinus replaces that
    // character.
    return CPowerValue::correctMinus(CPowerValue::fmtStrangeZero(sText));
}

double sign(double d)
{
    return d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
}

// The floor moved one resolution step toward zero, so that no level is shown
// below the floor's own text.
double floorShown(double dFloor, int iResolutionIndex)
{
    // A floor of -130 dBm at index 3 has a step of 0.01 and gives -129.99.
    return sign(dFloor) * (std::fabs(dFloor) - std::pow(10.0, 1 - iResolutionIndex));
}

} // namespace

CPowerValue::CPowerValue()
    : m_dValue(0.0),
      m_iExp(-15),
      m_iDigits(0),
      m_iLastExp(-15),
      m_iClassIndex(0),
      m_iResExp(-12),
      m_iLowLimitExp(-12),
      m_dLowLimit(1e-15),
      m_dFloorDbm(-100.0),
      m_iResolutionIndex(3)
{
}

CPowerValue::~CPowerValue() = default;

void CPowerValue::setValue(double dValue)
{
    m_dValue = dValue;
    // Saved before calcExponent overwrites it, as the hold thresholds compare against the previous
    // exponent.
    m_iLastExp = m_iExp;
    calcExponent();
    calcDigits();
}

void CPowerValue::calcExponent()
{
    const double a = std::fabs(m_dValue);
    for (const TExpStep &cStep : c_aExpSteps) {
        // The last condition ends the search where a finer prefix would pass the low limit. With a
        // limit exponent of -13, step -9 fails (-13 > -12 is false) and step -12 matches (-13 >
        // -15), so even 0 reads in pW.
        if (a >= cStep.dEnter || (m_iLastExp == cStep.iExp && a >= cStep.dHold)
            || m_iLowLimitExp > cStep.iExp - 3) {
            m_iExp = cStep.iExp;
            return;
        }
    }
    const bool bFemto = m_iLowLimitExp > -18 || a >= 2e-16 || (m_iLastExp == -15 && a >= 1.8e-16);
    m_iExp = bFemto ? -15 : -18;
}

int CPowerValue::getClassIndex() const
{
    const int e = m_iExp;
    if (e < -15)
        return 0;
    const double q = m_dValue / std::pow(10.0, e);
    // The class modulo 3 tells the mantissa's size. m_iClassIndex still holds the previous class
    // here: after 2.1 a mantissa of 1.9 keeps the higher class, and below 1.8 it drops.
    if (q < 2.0)
        return (m_iClassIndex > e + 15 && q >= 1.8) ? e + 16 : e + 15;
    if (q < 20.0)
        return (m_iClassIndex > e + 16 && q >= 18.0) ? e + 17 : e + 16;
    return e + 17;
}

void CPowerValue::calcDigits()
{
    m_iClassIndex = getClassIndex();
    const int iRes = std::clamp(m_iResolutionIndex, 2, 4);
    // At index 3 the mantissas 1.5, 15 and 150 get 3, 2 and 1 decimals, four digits each.
    const int n = iRes - m_iClassIndex % 3;
    m_iResExp = m_iExp - n;
    m_iDigits = std::max(0, std::min(n, m_iExp - m_iLowLimitExp));
}

void CPowerValue::setLowLimit(double dLowLimit)
{
    m_dLowLimit = std::max(std::fabs(dLowLimit), 1e-18);

    // The limit in dBm less 37 dB, to the nearest multiple of ten.
    const double t = 10.0 * std::log10(m_dLowLimit) + 30.0 - 37.0;
    // Adding half with the sign of t rounds to nearest: 1e-12 W gives t = -127, then -13.2, cut to
    // -13, so the floor is -130 dBm.
    m_dFloorDbm = std::trunc(t / 10.0 + 0.5 * sign(t)) * 10.0;
    if (m_dFloorDbm == 0.0)
        m_dFloorDbm = -10.0;

    m_iLowLimitExp = calcResolutionIndex();
    setValue(m_dValue);
}

// Logarithmic texts follow the new index at once; the linear decimals change with the next
// setValue, since m_iDigits is not recomputed here.
void CPowerValue::setResolutionIndex(int iIndex)
{
    m_iResolutionIndex = std::clamp(iIndex, 1, 4);
    m_iLowLimitExp = calcResolutionIndex();
}

int CPowerValue::calcResolutionIndex() const
{
    const int r = std::max(m_iResolutionIndex, 2);
    const double y = std::log10(m_dLowLimit * 0.01);
    const double s = (r - 3.3) - y;
    // A limit of 1e-12 W at index 3 gives y = -14, s = 13.7 and the exponent -13. Casts cut toward
    // zero, so the positive case adds 1 to round up as well.
    if (s >= 0.0)
        return -static_cast<int>(s);
    return static_cast<int>(y + 4.3 - r);
}

void CPowerValue::fmtToUnit(E_UNIT eUnit, QString &sValue, QString &sUnit) const
{
    // Stays in place for a unit that matches no case.
    sValue = sUnit = QStringLiteral("???");
    switch (eUnit) {
    case UNIT_W:
        fmtLinearPowerValue(sValue, sUnit);
        break;
    case UNIT_DBM:
        fmtLogPowerValue(sValue, sUnit, false);
        break;
    case UNIT_DBW:
        fmtLogPowerValue(sValue, sUnit, true);
        break;
    case UNIT_DB_REL:
        fmtRelLogPowerValue(sValue, sUnit);
        break;
    case UNIT_PCT_REL:
        fmtRelLinearPercentValue(sValue, sUnit);
        break;
    case UNIT_V:
        fmtLinearVoltageValue(sValue, sUnit);
        break;
    case UNIT_DBUV:
        fmtLogVoltageValue(sValue, sUnit);
        break;
    }
}

QString CPowerValue::fmtLinearValue() const
{
    const double dMantissa = m_dValue / std::pow(10.0, m_iExp);
    // The width leaves room for a sign, three integer digits and the point.
    return finishNumber(fmtFixed(dMantissa, m_iDigits + 5, m_iDigits));
}

void CPowerValue::fmtLinearPowerValue(QString &sValue, QString &sUnit) const
{
    sUnit = getNameForExp(m_iExp) + QLatin1Char('W');
    sValue = fmtLinearValue();
}

void CPowerValue::fmtLinearVoltageValue(QString &sValue, QString &sUnit) const
{
    sUnit = getNameForExp(m_iExp) + QLatin1Char('V');
    sValue = fmtLinearValue();
}

QString CPowerValue::fmtLogLevel(double dLevel) const
{
    return finishNumber(fmtFixed(dLevel, m_iResolutionIndex + 4, m_iResolutionIndex - 1));
}

double CPowerValue::logMagnitude() const
{
    // Zero takes the low limit, because log10(0) is minus infinity; with 1e-12 W it reads -90 dBm.
    const double a = m_dValue == 0.0 ? m_dLowLimit : std::fabs(m_dValue);
    return 10.0 * std::log10(a);
}

void CPowerValue::fmtLogPowerValue(QString &sValue, QString &sUnit, bool bDbw) const
{
    sUnit = bDbw ? QStringLiteral("dBW") : QStringLiteral("dBm");
    const double dOffset = bDbw ? -30.0 : 0.0;
    const double dLevel = std::max(floorShown(m_dFloorDbm, m_iResolutionIndex) + dOffset,
                                   logMagnitude() + 30.0 + dOffset);
    sValue = fmtLogLevel(dLevel);
}

void CPowerValue::fmtLogVoltageValue(QString &sValue, QString &sUnit) const
{
    sUnit = QStringLiteral("dB%1V").arg(c_cMicro);
    const double dVolt = std::sqrt(std::fabs(m_dValue) * 50.0);
    const double dLevel = dVolt == 0.0 ? -999.9 : 20.0 * std::log10(dVolt / 1e-6);
    const double dFloorVolt = std::sqrt(50.0 * std::pow(10.0, (m_dFloorDbm - 30.0) / 10.0));
    const double dFloor = 20.0 * std::log10(dFloorVolt / 1e-6);
    sValue = fmtLogLevel(std::max(floorShown(dFloor, m_iResolutionIndex), dLevel));
}

void CPowerValue::fmtRelLogPowerValue(QString &sValue, QString &sUnit) const
{
    sUnit = QStringLiteral("dB");
    sValue = fmtLogLevel(logMagnitude());
}

void CPowerValue::fmtRelLinearPercentValue(QString &sValue, QString &sUnit) const
{
    sUnit = QStringLiteral("%");
    const double dPercent = (m_dValue - 1.0) * 100.0;
    // A ratio of 1.05 gives 5 percent; from a ratio of 11 upward, and for NaN, the word is shown
    // instead.
    if (std::fabs(dPercent) < 1000.0) {
        const int iDecimals = m_iDigits >= 3 ? m_iDigits - 2 : 0;
        sValue = finishNumber(fmtFixed(dPercent, 7, iDecimals));
    } else {
        sValue = QStringLiteral("LIMIT");
    }
}

QString CPowerValue::getNameForExp(int iExp)
{
    static const QString s_aPrefixes[] = {
        QStringLiteral("T"), QStringLiteral("G"), QStringLiteral("M"), QStringLiteral("k"),
        QStringLiteral(" "), QStringLiteral("m"), QString(c_cMicro),   QStringLiteral("n"),
        QStringLiteral("p"), QStringLiteral("f"), QStringLiteral("a"),
    };
    // Exponent 6 gives index 2 (M) and -15 gives 9 (f).
    const int i = 4 - iExp / 3;
    if (i < 0 || i > 10)
        return QStringLiteral("?");
    return s_aPrefixes[i];
}

QString CPowerValue::fmtStrangeZero(QString sText)
{
    bool bOk = false;
    const double d = sText.toDouble(&bOk);
    // A blank in place of the sign turns "-0.00" into " 0.00" and keeps the text width.
    if (bOk && std::fabs(d) < 1e-6)
        sText.replace(QLatin1Char('-'), QLatin1Char(' '));
    return sText;
}

QString CPowerValue::correctMinus(QString sText)
{
    sText.replace(QLatin1Char('-'), c_cMinusSign);
    return sText;
}
