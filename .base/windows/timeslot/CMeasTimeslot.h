#pragma once

#include "CMeasWorker.h"

// The worker of the timeslot window: configures the sensor's timeslot
// measurement and measures one result after the other, each handed to the
// window before the next is measured. A new configuration after which the
// sensor's trigger level differs from the configured one, or its trigger
// limits from those before, by more than 0.001 is reported with
// trigger_changed. A refused configuration ends the run; a failed
// measurement and a missing trigger do not.
class CMeasTimeslot : public CMeasWorker
{
    Q_OBJECT

public:
    CMeasTimeslot(QObject* pParent, CDeviceVisa* pDevice);
    ~CMeasTimeslot() override;

    // Applied at the next pass, or at the next start.
    void SetupTimeslot(const CDeviceZrmZ::TslConfig& cConfig);
    // The waiting result; false, argument untouched, when none waits.
    bool getData(CDeviceZrmZ::TslData& cOut);

    // iCount powers in W to dBm. A zero input takes the value before it
    // (leading zeros the first non-zero value, all zeros 1e-9 W) and is
    // overwritten with it in pdIn.
    static void lin2log(double* pdOut, double* pdIn, int iCount);

signals:
    void no_trigger();
    // The sensor's trigger level and its lowest and highest level, dBm.
    void trigger_changed(double dLevel, double dLowest, double dHighest);

protected:
    bool configure() override;
    void configured() override;
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return 10; }
    QString workerName() const override { return QStringLiteral("timeslot"); }

private:
    CDeviceZrmZ::TslConfig m_cConfig;
    CDeviceZrmZ::TslData m_cData;
    // The configured level and the sensor's limits before the last set-up.
    double m_dConfiguredLevel = 0.0;
    double m_adLimits[2] = {0.0, 0.0};
};
