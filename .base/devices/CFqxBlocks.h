#pragma once

#include "CSample.h"
#include "CScanBuffer.h"
#include "ComplexSample.h"

#include <QVector>

// The binary blocks of the frequency-selective signal check: IEEE 754 single
// precision values stored little-endian.
namespace FqxBlocks {

// The largest I/Q record, and the most a record length may say in either mode.
constexpr int s_iMaxRecordLength = 100000;

// Replaces cSamples with the iCount (I, Q) pairs of 8 bytes each at pData.
void decodeIq(const unsigned char* pData, int iCount, QVector<complex>& cSamples);
// The power of one spectrum bin in W as dBm: 10·log10(|p| + 1e-16) + 30.
double binToDbm(float fWatts);
// Replaces cDbm with the iCount spectrum bins of 4 bytes each at pData, in dBm.
void decodeSpectrum(const unsigned char* pData, int iCount, QVector<double>& cDbm);

// Adds the spectrum in dBm to the history and replaces it with the history's
// mean when its point count makes a scan (1 to 10000 points).
void averageSpectrum(CScanBuffer<CSample>& cHistory, QVector<double>& cDbm);

} // namespace FqxBlocks
