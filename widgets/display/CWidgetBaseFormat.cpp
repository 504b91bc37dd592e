// The static rounding and formatting helpers of CWidgetBase, LevelToString and the level per division.

#include "CWidgetBase.h"

#include <cmath>

namespace {

// SI prefixes of the chart texts, largest first; the first row whose
// threshold the magnitude reaches scales the value.
struct TPrefix
{
    double dThreshold;
    double dFactor;
    const char *pszLetter;
    bool bLarge; // G, M, k
};
const TPrefix c_aPrefixes[] = {
    { 1e9, 1e-9, "G", true },  { 1e6, 1e-6, "M", true }, { 1e3, 1e-3, "k", true },
    { 1.0, 1.0, "", false },   { 1e-3, 1e3, "m", false }, { 1e-6, 1e6, "u", false },
    { 1e-9, 1e9, "n", false }, { 1e-12, 1e12, "p", false },
};

// The prefix row for a value, or nullptr for a magnitude below 1e-12.
const TPrefix *findPrefix(double dValue, bool bAllowLarge)
{
    // The sign plays no part in the choice, so -2500 gets the same row as 2500.
    const double a = std::fabs(dValue);
    for (const TPrefix &cPrefix : c_aPrefixes) {
        // With bAllowLarge false the G, M and k rows are passed over, so 5000 falls through to the
        // row of 1.0 and keeps its plain number.
        if (a >= cPrefix.dThreshold && (bAllowLarge || !cPrefix.bLarge))
            return &cPrefix;
    }
    return nullptr;
}

// A negative decimal count becomes 0, because printf treats a negative precision as not given and
// would print six decimals.
QString fmtFixed(double dValue, int iWidth, int iDecimals)
{
    return QString::asprintf("%*.*f", iWidth, std::max(iDecimals, 0), dValue);
}

// Drops trailing zeros of a number with a point, then the point itself.
QString trimNumber(QString sNumber)
{
    // Without this test a whole number such as "100" would lose its zeros and become "1".
    if (!sNumber.contains(QLatin1Char('.')))
        return sNumber;
    while (sNumber.endsWith(QLatin1Char('0')))
        sNumber.chop(1);
    if (sNumber.endsWith(QLatin1Char('.')))
        sNumber.chop(1);
    return sNumber;
}

// Mantissa m = |x| / p with p a power of ten, 1 <= m < 10.
struct TDecade
{
    double dMantissa;
    double dPower;
};
// Needs a magnitude above zero because of log10; roundMagnitude sees to that. 350 gives
// floor(2.54) = 2, so the power is 100 and the mantissa 3.5.
TDecade decade(double dMagnitude)
{
    double dPower = std::pow(10.0, std::floor(std::log10(dMagnitude)));
    double dMantissa = dMagnitude / dPower;
    // log10 of an exact power of ten may land a hair below the integer.
    if (dMantissa >= 10.0) {
        dPower *= 10.0;
        dMantissa = dMagnitude / dPower;
    } else if (dMantissa < 1.0) {
        dPower /= 10.0;
        dMantissa = dMagnitude / dPower;
    }
    return { dMantissa, dPower };
}

// Rounds the magnitude and puts the sign back afterwards, so up means away from zero: -3 becomes
// -5. Magnitudes up to 1e-12 give 0 and never reach the logarithm in decade.
double roundMagnitude(double dValue, double (*pfnPositive)(const TDecade &))
{
    if (std::fabs(dValue) <= 1e-12)
        return 0.0;
    const double dRounded = pfnPositive(decade(std::fabs(dValue)));
    return dValue < 0.0 ? -dRounded : dRounded;
}

// The upper bounds belong to their step: 2 stays 2 and 5 stays 5, while 5.5 goes on to 10 and 1
// goes to 2.
double up125(const TDecade &c)
{
    if (c.dMantissa <= 2.0)
        return 2.0 * c.dPower;
    if (c.dMantissa <= 5.0)
        return 5.0 * c.dPower;
    return 10.0 * c.dPower;
}

// The bounds are exclusive here: 5.5 gives 5, but exactly 5 gives 2 and exactly 2 gives 1.
double down125(const TDecade &c)
{
    if (c.dMantissa > 5.0)
        return 5.0 * c.dPower;
    if (c.dMantissa > 2.0)
        return 2.0 * c.dPower;
    return c.dPower;
}

} // namespace

double CWidgetBase::RoundUp125(double dValue)
{
    return roundMagnitude(dValue, up125);
}

double CWidgetBase::RoundDn125(double dValue)
{
    return roundMagnitude(dValue, down125);
}

// Compares the distances to both neighbours: 4 lies 1 below 5 and 2 above 2, so it becomes 5. A
// tie such as 3.5 goes down to 2. A value that both helpers round to zero comes back unchanged.
double CWidgetBase::RoundToNearest125(double dValue)
{
    const double dUp = RoundUp125(dValue);
    const double dDown = RoundDn125(dValue);
    if (std::fabs(dDown - dValue) > std::fabs(dUp - dValue) && std::fabs(dUp) > 1e-12)
        return dUp;
    if (std::fabs(dDown) > 1e-12)
        return dDown;
    return dValue;
}

// The precision counts significant digits, not decimals, because of the 'g' format.
QString CWidgetBase::PercentageToString(double dValue, int iPrecision)
{
    return QStringLiteral("%1 %").arg(dValue, 0, 'g', iPrecision);
}

QString CWidgetBase::TimeToString(double dSeconds)
{
    return ValueToString(dSeconds, QStringLiteral("s"), 3, false);
}

QString CWidgetBase::ValueToString(double dValue, const QString &sUnit, int iDecimals, bool bTrim)
{
    // Huge numbers without a unit get six significant digits instead of a lone prefix letter;
    // iDecimals and bTrim have no effect here.
    if (std::fabs(dValue) >= 1e9 && sUnit.isEmpty())
        return QString::number(dValue, 'g', 6);

    // The test looks for a small s anywhere in the unit, so a compound unit containing one also
    // goes without the large prefixes.
    const bool bAllowLarge = !sUnit.contains(QLatin1Char('s'));
    const TPrefix *pPrefix = findPrefix(dValue, bAllowLarge);
    QString sNumber;
    QString sPrefix;
    if (pPrefix) {
        sNumber = fmtFixed(dValue * pPrefix->dFactor, 6, iDecimals);
        sPrefix = QLatin1Char(' ') + QLatin1String(pPrefix->pszLetter);
    } else {
        // Below 1e-12 there is no row to scale with, so a plain zero stands in, with two blanks
        // where blank and letter would be.
        sNumber = QStringLiteral("  0");
        sPrefix = QStringLiteral("  ");
    }
    // Only zeros at the end go; the blanks that pad the front stay, so a caller who wants none
    // must trim the text.
    if (bTrim)
        sNumber = trimNumber(sNumber);
    return sNumber + sPrefix + sUnit;
}

// The step is a difference of levels, hence the relative form: 10 reads " 10 dB /div" on a
// logarithmic scale.
QString CWidgetBase::levelPerDivision(double dStep) const
{
    return LevelToString(dStep, true, 3, true) + QStringLiteral("/div");
}

QString CWidgetBase::LevelToString(double dValue, bool bRelative, int iDecimals, bool bTrim) const
{
    QString sNumber;
    QString sSuffix;
    // On a linear scale the value is printed in watts with a prefix, and bRelative has no
    // influence; otherwise it is printed unscaled as dB or dBm.
    if (m_bLinear) {
        const TPrefix *pPrefix = findPrefix(dValue, true);
        const double dScaled = pPrefix ? dValue * pPrefix->dFactor : 0.0;
        sNumber = QStringLiteral("%1").arg(dScaled, 7, 'f', std::max(iDecimals, 0), QLatin1Char(' '));
        if (pPrefix && *pPrefix->pszLetter)
            sSuffix = QLatin1Char(' ') + QLatin1String(pPrefix->pszLetter) + QLatin1Char('W');
        else
            sSuffix = QStringLiteral(" W ");
    } else {
        sNumber = fmtFixed(dValue, 7, iDecimals);
        sSuffix = bRelative ? QStringLiteral(" dB ") : QStringLiteral(" dBm");
    }
    if (bTrim)
        sNumber = trimNumber(sNumber);
    return sNumber + sSuffix;
}

// Splits twelve decimals into groups of three: 1.234567 becomes "1.234 567 000 000 s". Text
// without a point, as for infinity, gets blanks in place of the decimals.
QString CWidgetBase::ValueToTOA(double dSeconds)
{
    const QString s = QString::number(dSeconds, 'f', 12);
    const int iDot = s.indexOf(QLatin1Char('.'));
    const QString sInteger = iDot < 0 ? s : s.left(iDot);
    const QString sFraction = (iDot < 0 ? QString() : s.mid(iDot + 1)).leftJustified(12, QLatin1Char(' '));
    return sInteger + QLatin1Char('.') + sFraction.mid(0, 3) + QLatin1Char(' ') + sFraction.mid(3, 3)
        + QLatin1Char(' ') + sFraction.mid(6, 3) + QLatin1Char(' ') + sFraction.mid(9, 3) + QStringLiteral(" s");
}

// Walks back over the letters at the end and takes the first of them as the prefix: "2.5k" splits
// into "2.5" and 'k' and gives 2500. Case matters for m and M. An unknown letter leaves the
// exponent at 0. If the number can't be read, the result is false and dValue is 0.
bool CWidgetBase::StringToValue(const QString &sText, double &dValue)
{
    int k = sText.size();
    int iExp = 0;
    if (sText.size() >= 2) {
        // Stops at index 1, so at least one character is left for the number.
        while (k > 1 && sText.at(k - 1).isLetter())
            --k;
        if (k < sText.size()) {
            switch (sText.at(k).unicode()) {
            case 'T': case 't': iExp = 12; break;
            case 'G': case 'g': iExp = 9; break;
            case 'M': iExp = 6; break;
            case 'K': case 'k': iExp = 3; break;
            case 'm': iExp = -3; break;
            case 'u': iExp = -6; break;
            case 'n': iExp = -9; break;
            case 'p': iExp = -12; break;
            case 'f': iExp = -15; break;
            case 'a': iExp = -18; break;
            default: break;
            }
        }
    }
    bool bOk = false;
    dValue = sText.left(k).toDouble(&bOk) * std::pow(10.0, iExp);
    return bOk;
}
