#pragma once

#include "ComplexSample.h"
#include "CFqxSettings.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Configuration of the frequency-selective signal check: a spectrum (iqData
// false) or a record of I/Q samples at one frequency.
struct FqxSigCheckConfig
{
    double frequency = 1e9;          // Hz
    double offset = 0.0;             // dB, -200 to +200
    double recordLength = 0.0;       // samples
    bool iqData = false;
    bool gammaEnabled = false;       // carried, not sent
    double gammaMagnitude = 0.0;     // carried, not sent
    double gammaPhase = 0.0;         // degree; carried, not sent
    bool sParamEnabled = false;      // carried, not sent
    qint32 sParamSet = 0;            // carried, not sent
    QString extraCommands;           // SCPI commands separated by ";"
    bool triggerEnabled = false;
    qint32 triggerMode = 4;          // 1 auto, 2 normal, 3, 4 free run
    qint32 triggerSource = 0;        // 0 INT, 1 EXT, 2 EXT2 low, 3 EXT2 high, 4 INT2, 5 INT3
    qint32 triggerSlope = 1;         // 1 rising, other falling
    double triggerDelay = 0.0;       // s
    double triggerDropoutTime = 0.0; // s
    double triggerHoldoff = 0.0;     // s
    double triggerHysteresis = 1.0;  // dB
    double triggerLevel = -30.0;     // dBm
};

// One signal-check result.
struct FqxSigCheckData
{
    QVector<double> spectrum;        // dBm, spectrum mode only
    QVector<complex> iqSamples;      // (I, Q) pairs, I/Q mode only
    double sampleRate = 0.0;         // Hz
    bool overload = false;
    QString sensorError;             // empty when the sensor reports no error
    double timestamp = 0.0;          // s, the caller's timer
    qint64 durationMs = 0;
    QDateTime dateTime;              // start of the capture
};

// Configuration of the ACLR measurement; the window sets every field.
struct FqxAclrConfig
{
    double frequency = 0.0;          // Hz
    double offset = 0.0;             // dB, -200 to +200
    qint32 filter = FQX_FILTER_AUTO; // FQX_FILTER
    double bandwidth = 0.0;          // Hz
    bool gammaEnabled = false;       // carried, not sent
    double gammaMagnitude = 0.0;     // carried, not sent
    double gammaPhase = 0.0;         // degree; carried, not sent
    bool sParamEnabled = false;      // carried, not sent
    qint32 sParamSet = 0;            // carried, not sent
    QString extraCommands;           // SCPI commands separated by ";"
};

// One ACLR result: channel, adjacent lower and upper, alternate lower and
// upper channel power in W.
struct FqxAclrData
{
    QVector<double> values;
    bool overload = false;           // overload or overrange
    QString sensorError;             // empty when the sensor reports no error
    double timestamp = 0.0;          // s, the caller's timer
};
