#pragma once

#include <QList>

// Running mean or maximum over the most recent inputs; while disabled it
// hands back the last input unchanged. The window holds at most length + 1
// values; a negative length counts as 0.
class CSmooth
{
public:
    CSmooth();
    ~CSmooth();

    void setValue(const double &dValue);
    double getValue() const;
    double smooth(const double &dValue);
    // Empties the window; the enabled, length and peak-mode settings stay.
    void reset();

    // These only store the setting: the window is neither trimmed nor
    // recomputed, so a shorter length keeps the window's size.
    void enable(bool bEnable);
    void setLength(int iLength);
    void setPeakMode(bool bPeak);

private:
    QList<double> m_cWindow; // oldest first
    double m_dSmoothed;
    double m_dLast;
    int m_iCount;
    bool m_bEnabled;
    int m_iLength;
    bool m_bPeakMode;
};
