#pragma once

#include "CPowerValue.h"
#include "CReadoutFrame.h"

// The readout of one three-antenna over-the-air sensor: three levels, one
// above the other, labelled "Ant 1" to "Ant 3", under the information row,
// status icons and status word of the single readout. A NaN value marks an
// antenna without value; a channel whose mask bit is clear shows the
// placeholder without unit. The formatters are kept from refresh to refresh,
// so each antenna keeps its own display hysteresis.
class CWidgetNumeric3Ch : public CReadoutFrame
{
    Q_OBJECT

public:
    explicit CWidgetNumeric3Ch(QWidget *pParent);
    ~CWidgetNumeric3Ch() override;

    // Bit 0 antenna 1, bit 1 antenna 2, bit 2 antenna 3.
    void SetChEnable(unsigned char ucMask) { m_ucChannelMask = ucMask; }

    void SetLogValue(double dAnt1, double dAnt2, double dAnt3, CPowerValue::E_UNIT eUnit);
    void SetWatts(double dAnt1, double dAnt2, double dAnt3);
    void SetVoltage(double dAnt1, double dAnt2, double dAnt3);
    void SetAveraging(long lCount) { setAveragingText(lCount, true); }
    void SetAperture(double dSeconds) { setApertureText(dSeconds, true); }

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    friend struct CWidgetNumeric3ChTestAccess;

    // The number and unit text that row i shows under the channel mask.
    QString shownValue(int i) const;
    QString shownUnit(int i) const;
    void setValues(const double (&adValues)[3], CPowerValue::E_UNIT eUnit, double dLowLimit);

    QString m_sValue[3];
    QString m_sUnit[3];
    unsigned char m_ucChannelMask;
    CPowerValue m_cPowerValue[3];
};
