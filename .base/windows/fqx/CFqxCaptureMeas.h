#pragma once

#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CMeasWorker.h"

#include <QDateTime>

// The capture loop of the signal-check and I/Q analyzer workers: configures
// the frequency-selective sensor's signal check and captures one record at a
// time, each with the sensor's state read back beside it, in a one-place
// mailbox that the window empties before the next capture. Each pass sleeps
// 25 ms, each capture waits the update pause first; the capture is aborted
// before the sensor is disconnected.
//
// Capture codes: 0 a result, 1 and every unknown code meas_error and the end
// of the run, 2 and 5 meas_error, 3 (no trigger) noTrigger(), 4 (cut short
// by a stop or a new configuration) and 6 nothing.
class CFqxCaptureMeas : public CMeasWorker
{
    Q_OBJECT

public:
    ~CFqxCaptureMeas() override;

    // The waiting result; false, outputs untouched, when none waits.
    bool getData(FqxSigCheckData& cData, CFqxMeasData& cFqxData, double* pdTime);

protected:
    CFqxCaptureMeas(QObject* pParent, CDeviceVisa* pDevice);

    // Applied at the next pass (a capture waiting then is cut short), or at
    // the next start. iURate: ms before each capture. A null pSettings keeps
    // the frequency-selective settings copied before.
    void setup(const FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings);

    // Before the sensor is configured, with the mutex held.
    virtual void beforeSetup() = 0;
    // A capture armed at cArmed saw no trigger within the measurement time-out.
    virtual void noTrigger(const QDateTime& cArmed) = 0;

    bool configure() override;
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return 25; }
    void runEnding() override;

    FqxSigCheckConfig m_cConfig; // under the mutex

private:
    CFqxSettings m_cFqxSettings;
    int m_iURate = 0;
    FqxSigCheckData m_cData;
    CFqxMeasData m_cFqxData;
    // Kept over the run: a capture that leaves them untouched keeps the earlier values.
    FqxSigCheckData m_cCapture;
    CFqxMeasData m_cCaptureState;
};
