#pragma once

#include "CFqxCaptureMeas.h"
#include "CTriggerLevelCheck.h"

// The worker of the I/Q analyzer window: triggered I/Q captures on the
// capture loop. Each set-up notes the sensor's trigger level and limits
// before and after configuring it and reports a level the sensor corrected,
// or moved limits, as trigger_changed. A capture that saw no trigger is
// reported as no_trigger with the time it was armed, and the run goes on.
class CFQXAnalyzerMeas : public CFqxCaptureMeas
{
    Q_OBJECT

public:
    CFQXAnalyzerMeas(QObject* pParent, CDeviceVisa* pDevice);
    ~CFQXAnalyzerMeas() override;

    void SetupSignalAnalyzer(FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings)
    {
        setup(cConfig, iURate, pSettings);
    }

signals:
    void no_trigger(QDateTime cLastCapture);
    // The sensor's trigger level with its limits, dBm.
    void trigger_changed(double dLevel, double dMin, double dMax);

protected:
    void beforeSetup() override;
    void configured() override;
    void noTrigger(const QDateTime& cArmed) override;
    QString workerName() const override { return QStringLiteral("FQX analyzer"); }

private:
    CTriggerLevelCheck m_cTriggerCheck;
};
