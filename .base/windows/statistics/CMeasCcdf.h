#pragma once

#include "CMeasWorker.h"

// The worker of the statistics window: configures the sensor's statistics
// function and measures one distribution after the other, each handed to the
// window before the next is measured. A new configuration that moves the
// sensor's reference-level limits by more than 0.001 is reported with
// reference_changed. A refused configuration ends the run, a failed
// measurement does not.
class CMeasCcdf : public CMeasWorker
{
    Q_OBJECT

public:
    CMeasCcdf(QObject* pParent, CDeviceVisa* pDevice);
    ~CMeasCcdf() override;

    // Applied at the next pass, or at the next start.
    void SetupStatistics(CDeviceZrmZ::StatConfig cConfig);
    // The waiting result and its time stamp; false, arguments untouched, when none waits.
    bool getData(CDeviceZrmZ::StatData& cOut, double* pdTime);

signals:
    void reference_changed(double dRef, double dMin, double dMax);

protected:
    bool configure() override;
    void configured() override;
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return 10; }
    QString workerName() const override { return QStringLiteral("statistics"); }

private:
    CDeviceZrmZ::StatConfig m_cConfig;
    CDeviceZrmZ::StatData m_cData;
    double m_adLimits[3] = {0.0, 0.0, 0.0};
};
