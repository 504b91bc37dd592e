#pragma once

#include <QString>

// The text rules of the numeric entry field: writing a value as a number, an
// SI prefix and the unit, and reading a typed entry back into a value.
//
// Numbers are written and read in the C locale; an entry may use a decimal
// point or a comma. Every written number that does not start with "-" begins
// with one blank, so that positive and negative numbers line up.
class CNumericFormat
{
public:
    CNumericFormat();

    void setSuffix(const QString &sSuffix) { m_sSuffix = sSuffix; }
    const QString &suffix() const { return m_sSuffix; }
    void setScientific(bool bOn) { m_bScientific = bOn; }
    bool scientific() const { return m_bScientific; }
    void setSIPrefixes(bool bOn) { m_bSIPrefixes = bOn; }
    bool siPrefixes() const { return m_bSIPrefixes; }
    // Prefix letters of an entry count without regard to case ("m" reads as mega).
    void setNoSmallPrefixes(bool bOn) { m_bNoSmallPrefixes = bOn; }
    bool noSmallPrefixes() const { return m_bNoSmallPrefixes; }
    // Digits after the point; a negative setting counts as 6.
    void setDecimals(int iDecimals) { m_iDecimals = iDecimals; }
    int decimals() const { return m_iDecimals; }

    // The display text of a value; with bFocus the number is filled with zeros
    // to the decimals, without it trailing zeros are dropped.
    QString fmtValue(double dValue, bool bFocus) const;
    // The power of ten of the prefix that fmtValue writes for the value (0 when
    // it writes none).
    int prefixExponent(double dValue) const;

    // Reads an entry. On success the value is stored and true returned. A text
    // with no number before its first prefix letter stores nothing; a number
    // that does not convert stores 0. Both give false.
    bool parseEntry(const QString &sText, double *pValue) const;
    // As above; a value read is then clamped to dMin and dMax.
    bool parseEntry(const QString &sText, double dMin, double dMax, double *pValue) const;

    // The position of the first SI prefix letter of an entry, or -1.
    static int indexOfPrefixLetter(const QString &sText);

    // True when the values differ by at most one part in 1e12 of the smaller
    // magnitude: 0 equals only 0, and values of opposite sign never match.
    static bool isEqual(double a, double b);

private:
    // The number to write and the power of ten of its prefix; bZero marks a
    // magnitude written as the bare digit 0.
    struct TScaled
    {
        double dNumber;
        int iExp;
        bool bZero;
    };
    TScaled scaleToPrefix(double dValue) const;
    bool isPrefixFreeUnit() const;
    bool isMetre() const;

    QString m_sSuffix;
    bool m_bScientific;
    bool m_bSIPrefixes;
    bool m_bNoSmallPrefixes;
    int m_iDecimals;
};
