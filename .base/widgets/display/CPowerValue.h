#pragma once

#include <QString>

// One measured quantity turned into the number and unit texts of a readout.
//
// Linear quantities (W, V) get an engineering exponent with an SI prefix and
// as many decimals as keep the count of significant digits constant;
// logarithmic ones (dBm, dBW, dBuV, dB) a fixed count of decimals chosen by the
// resolution. Hysteresis on the exponent and on the count of integer digits
// keeps the display steady near decade boundaries, and the low limit (the
// finest level the sensor resolves) caps the decimals of small linear values
// and puts a floor under logarithmic ones.
//
// Calling order: setResolutionIndex(), setLowLimit(), then for every value
// setValue() followed by fmtToUnit().
class CPowerValue
{
public:
    enum E_UNIT {
        UNIT_W = 0,
        UNIT_DBM,
        UNIT_DBW,
        UNIT_DB_REL,  // linear power ratio shown in dB
        UNIT_PCT_REL, // linear ratio shown as percent deviation
        UNIT_V,
        UNIT_DBUV     // power shown as dBuV across 50 ohms
    };

    CPowerValue();
    ~CPowerValue();

    void setValue(double dValue);
    void calcExponent();
    void calcDigits();
    int getClassIndex() const;

    void setLowLimit(double dLowLimit);
    void setResolutionIndex(int iIndex);
    int calcResolutionIndex() const;

    void fmtToUnit(E_UNIT eUnit, QString &sValue, QString &sUnit) const;
    void fmtLinearPowerValue(QString &sValue, QString &sUnit) const;
    void fmtLinearVoltageValue(QString &sValue, QString &sUnit) const;
    void fmtLogPowerValue(QString &sValue, QString &sUnit, bool bDbw) const;
    void fmtLogVoltageValue(QString &sValue, QString &sUnit) const;
    void fmtRelLogPowerValue(QString &sValue, QString &sUnit) const;
    void fmtRelLinearPercentValue(QString &sValue, QString &sUnit) const;

    static QString getNameForExp(int iExp);
    static QString fmtStrangeZero(QString sText);
    static QString correctMinus(QString sText);

private:
    QString fmtLinearValue() const;
    QString fmtLogLevel(double dLevel) const;
    double logMagnitude() const;

    double m_dValue;
    int m_iExp;
    int m_iDigits;
    int m_iLastExp;
    int m_iClassIndex;
    int m_iResExp;
    int m_iLowLimitExp;
    double m_dLowLimit;
    double m_dFloorDbm;
    int m_iResolutionIndex;
};
