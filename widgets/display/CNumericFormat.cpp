/*
 * Writes a value as field text with an SI prefix and a unit, and reads such text back. Writing
 * picks the prefix by magnitude in scaleToPrefix, then pads or trims the digits and settles the
 * sign. Reading strips the unit, cuts the text at the first prefix letter and applies the power of
 * ten from a table. Both directions depend on the same suffix and the same small-prefix switch, so
 * a change to one side has to be matched on the other.
 */
#include "CNumericFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// An exponent of 0 gives no letter. The cases cover the other exponents that scaleToPrefix
// returns.
QString prefixLetter(int iExp)
{
    switch (iExp) {
    case -12: return QStringLiteral("p");
    case -9: return QStringLiteral("n");
    case -6: return QStringLiteral("u");
    case -3: return QStringLiteral("m");
    case 3: return QStringLiteral("k");
    case 6: return QStringLiteral("M");
    case 9: return QStringLiteral("G");
    default: return QString();
    }
}

// Powers of ten of the prefix letters of an entry, in the order they are tested.
struct TPrefixFactor
{
    const char *pszLetters;
    int iExp;
};
// The first row with a letter anywhere in the text after the number wins, so the order counts:
// "km" is taken as k because that row stands before m. Only M and m differ by case.
const TPrefixFactor c_aPrefixFactors[] = {
    { "Tt", 12 }, { "Gg", 9 }, { "M", 6 },   { "Kk", 3 },  { "m", -3 },
    { "u", -6 },  { "n", -9 }, { "p", -12 }, { "f", -15 },
};

// The number of an entry with its prefix's power of ten, read as one literal
// ("4.7" and "p" as "4.7e-12"): the double nearest the value the text shows,
// which 4.7 * 1e-12 or 10 * 1e-6 miss by a rounding. A number with an
// exponent of its own is scaled, a small prefix dividing by its exact inverse.
double withPrefix(const QString &sNumber, double dNumber, int iExp)
{
    if (!sNumber.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool bOk = false;
        const double dValue = (sNumber + QLatin1Char('e') + QString::number(iExp)).toDouble(&bOk);
        if (bOk)
            return dValue;
    }
    const double dPower = std::pow(10.0, std::abs(iExp));
    return iExp < 0 ? dNumber / dPower : dNumber * dPower;
}

bool containsAnyOf(const QString &sText, const char *pszLetters)
{
    for (const char *p = pszLetters; *p; ++p) {
        if (sText.contains(QLatin1Char(*p)))
            return true;
    }
    return false;
}

} // namespace

CNumericFormat::CNumericFormat()
    : m_bScientific(false), m_bSIPrefixes(true), m_bNoSmallPrefixes(false), m_iDecimals(0)
{
}

// Values of 1000 and more keep these units unscaled, but small ones are still prefixed: 1500 s
// stays 1500 s, while 0.002 s becomes 2 ms.
bool CNumericFormat::isPrefixFreeUnit() const
{
    const QString s = m_sSuffix.toLower();
    return s == QLatin1String("s") || s == QLatin1String("m/s") || s == QLatin1String("%")
        || s == QLatin1String("rpm");
}

bool CNumericFormat::isMetre() const
{
    return m_sSuffix.toLower() == QLatin1String("m");
}

// The limits rise from test to test, so each needs only its upper bound: 4.7e-6 fails the first
// ones, is below 1e-3 and gives 4.7 with exponent -6. The sign stays in the scaled number.
// Magnitudes up to 1e-12 count as zero.
CNumericFormat::TScaled CNumericFormat::scaleToPrefix(double dValue) const
{
    const double a = std::fabs(dValue);
    if (a <= 1e-12)
        return { 0.0, 0, true };
    // Without small prefixes an entry reads "m" as mega and ignores "u", "n"
    // and "p"; values below 1 are written without a prefix so that the text
    // reads back as the value it shows.
    if (m_bNoSmallPrefixes && a < 1.0)
        return { dValue, 0, false };
    if (a < 1e-9)
        return { dValue * 1e12, -12, false };
    if (a < 1e-6)
        return { dValue * 1e9, -9, false };
    if (a < 1e-3)
        return { dValue * 1e6, -6, false };
    if (a < 1.0)
        return { dValue * 1e3, -3, false };
    if (a < 1000.0 || isPrefixFreeUnit())
        return { dValue, 0, false };
    if (a < 1e6)
        return { dValue / 1e3, 3, false };
    if (a < 1e9)
        return { dValue / 1e6, 6, false };
    // The suffix m stops at M: 2e9 is written unscaled.
    if (isMetre())
        return { dValue, 0, false };
    return { dValue / 1e9, 9, false };
}

int CNumericFormat::prefixExponent(double dValue) const
{
    if (!m_bSIPrefixes || m_bScientific)
        return 0;
    return scaleToPrefix(dValue).iExp;
}

QString CNumericFormat::fmtValue(double dValue, bool bFocus) const
{
    // A negative count of decimals stands for 6; scientific notation uses 6 whatever the setting.
    const int iDecimals = m_iDecimals < 0 ? 6 : m_iDecimals;
    QString sNumber;
    QString sPrefix;
    if (m_bScientific) {
        sNumber = QString::number(dValue, 'e', 6);
    } else if (!m_bSIPrefixes) {
        sNumber = QString::number(dValue, 'f', iDecimals);
    } else {
        const TScaled cScaled = scaleToPrefix(dValue);
        sNumber = cScaled.bZero ? QStringLiteral("0") : QString::number(cScaled.dNumber, 'f', iDecimals);
        sPrefix = prefixLetter(cScaled.iExp);
    }

    // With focus the decimals are kept in full. The padding matters for the plain "0" of a zero,
    // which becomes "0.000" at three decimals.
    if (!m_bScientific && bFocus) {
        if (!sNumber.contains(QLatin1Char('.')))
            sNumber += QLatin1Char('.');
        const int iHave = sNumber.size() - sNumber.indexOf(QLatin1Char('.')) - 1;
        if (iHave < iDecimals)
            sNumber += QString(iDecimals - iHave, QLatin1Char('0'));
    } else if (!m_bScientific && sNumber.size() >= 2 && sNumber.contains(QLatin1Char('.'))) {
        // Only a text with a point gets here, so 100 keeps its zeros; "12.50" becomes "12.5" and
        // "3.00" becomes "3".
        while (sNumber.size() > 2 && sNumber.endsWith(QLatin1Char('0')))
            sNumber.chop(1);
        if (sNumber.endsWith(QLatin1Char('.')))
            sNumber.chop(1);
    }
    if (m_iDecimals == 0 && sNumber.endsWith(QLatin1Char('.')))
        sNumber.chop(1);

    // Rounding can leave a minus on a zero: without prefixes, -0.0004 at three decimals arrives
    // here as "-0" and loses its sign.
    if (sNumber.startsWith(QLatin1Char('-'))) {
        bool bOk = false;
        const double dShown = sNumber.toDouble(&bOk);
        if (bOk && std::fabs(dShown) <= 1e-12)
            sNumber.remove(0, 1);
    }
    // A blank stands where the minus would be, so the text keeps its length when the sign changes.
    if (!sNumber.startsWith(QLatin1Char('-')))
        sNumber.prepend(QLatin1Char(' '));

    const QString sUnit = (sPrefix + m_sSuffix).simplified();
    if (sUnit.isEmpty())
        return sNumber;
    return sNumber + QLatin1Char(' ') + sUnit;
}

// On failure the target is left alone if the text holds no number at all, but set to 0 if the
// number cannot be read.
bool CNumericFormat::parseEntry(const QString &sText, double *pValue) const
{
    QString s = sText.simplified();
    if (s.isEmpty())
        return false;
    // The unit goes first because its letters may be prefix letters too: with the suffix m, "5 m"
    // must read as 5 and not as 0.005.
    if (!m_sSuffix.isEmpty() && s.endsWith(m_sSuffix, Qt::CaseInsensitive))
        s.chop(m_sSuffix.size());

    const int iPrefix = indexOfPrefixLetter(s);
    QString sNumber = iPrefix < 0 ? s : s.left(iPrefix);
    if (sNumber.isEmpty())
        return false;

    // A comma counts as a decimal point, not as a thousands separator: "1,5" gives 1.5 and "1,000"
    // gives 1.
    sNumber = sNumber.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool bOk = false;
    const double dNumber = sNumber.toDouble(&bOk);
    // "NAN" and "INF" convert, but name no value that a field can hold.
    if (!bOk || !std::isfinite(dNumber)) {
        *pValue = 0.0;
        return false;
    }
    *pValue = dNumber;
    if (m_bScientific || iPrefix < 0)
        return true;

    QString sRest = s.mid(iPrefix);
    // In upper case the rows from m down to f cannot match, so u, n, p and f leave the number as
    // it is.
    if (m_bNoSmallPrefixes)
        sRest = sRest.toUpper();
    for (const TPrefixFactor &cPrefix : c_aPrefixFactors) {
        if (containsAnyOf(sRest, cPrefix.pszLetters)) {
            *pValue = withPrefix(sNumber, dNumber, cPrefix.iExp);
            break;
        }
    }
    return true;
}

// A value out of range is moved to the nearer limit and still counts as success: 150 in 0 to 100
// gives 100. After a failure nothing is clamped.
bool CNumericFormat::parseEntry(const QString &sText, double dMin, double dMax, double *pValue) const
{
    if (!parseEntry(sText, pValue))
        return false;
    if (*pValue < dMin)
        *pValue = dMin;
    if (*pValue > dMax)
        *pValue = dMax;
    return true;
}

int CNumericFormat::indexOfPrefixLetter(const QString &sText)
{
    // The set must hold the same letters as c_aPrefixFactors; a letter missing here would stay in
    // the number and make its conversion fail.
    static const QRegularExpression s_cPrefixLetter(QStringLiteral("[TtGgMKkmunpf]"));
    return sText.indexOf(s_cPrefixLetter);
}

bool CNumericFormat::isEqual(double a, double b)
{
    // The difference may be at most 1e-12 of the smaller magnitude. Two zeros are equal, but zero
    // equals no other value, however small.
    return std::min(std::fabs(a), std::fabs(b)) >= 1e12 * std::fabs(a - b);
}
