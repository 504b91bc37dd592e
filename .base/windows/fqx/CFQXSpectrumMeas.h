#pragma once

#include "CFqxCaptureMeas.h"

// The worker of the signal-check spectrum window: captures one spectrum at a
// time on the capture loop. A capture that saw no trigger ends the run like
// a failed one.
class CFQXSpectrumMeas : public CFqxCaptureMeas
{
    Q_OBJECT

public:
    CFQXSpectrumMeas(QObject* pParent, CDeviceVisa* pDevice);
    ~CFQXSpectrumMeas() override;

    void SetupTrace(FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings)
    {
        setup(cConfig, iURate, pSettings);
    }

protected:
    void beforeSetup() override;
    void noTrigger(const QDateTime& cArmed) override;
    QString workerName() const override { return QStringLiteral("FQX signal check"); }
};
