#pragma once

#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CMeasWorker.h"

// The worker of the signal-check spectrum window: configures the
// frequency-selective sensor for its signal check and captures one spectrum
// at a time, each with the sensor's state read back beside it, in a
// one-place mailbox that the window empties before the next capture. A
// failed capture, or one that saw no trigger, ends the run; the sensor's
// capture is aborted before it is disconnected.
class CFQXSpectrumMeas : public CMeasWorker
{
    Q_OBJECT

public:
    CFQXSpectrumMeas(QObject* pParent, CDeviceVisa* pDevice);
    ~CFQXSpectrumMeas() override;

    // Applied at the next pass (a capture waiting then is cut short), or at
    // the next start. iURate: ms before each capture. A null pSettings keeps
    // the frequency-selective settings copied before.
    void SetupTrace(FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings);
    // The waiting result; false, outputs untouched, when none waits.
    bool getData(FqxSigCheckData& cData, CFqxMeasData& cFqxData, double* pdTime);

protected:
    bool configure() override;
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return 25; }
    QString workerName() const override { return QStringLiteral("FQX signal check"); }
    void runEnding() override;

private:
    FqxSigCheckConfig m_cConfig;
    CFqxSettings m_cFqxSettings;
    int m_iURate = 0;
    FqxSigCheckData m_cData;
    CFqxMeasData m_cFqxData;
    // Kept over the run: a capture that leaves them untouched keeps the earlier values.
    FqxSigCheckData m_cCapture;
    CFqxMeasData m_cCaptureState;
};
