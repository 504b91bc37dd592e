/*
 * Decodes little-endian blocks of floats into I/Q samples or a dBm spectrum, and smooths spectra
 * over a scan history.
 */
#include "CFqxBlocks.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

float littleEndianFloat(const unsigned char* pData)
{
    // Converts the byte order as an integer and then copies the bits, which needs no alignment of
    // pData.
    const quint32 iBits = qFromLittleEndian<quint32>(pData);
    float fValue;
    std::memcpy(&fValue, &iBits, sizeof fValue);
    return fValue;
}

} // namespace

namespace FqxBlocks {

void decodeIq(const unsigned char* pData, int iCount, QVector<complex>& cSamples)
{
    cSamples.resize(iCount);
    complex* pSample = cSamples.data();
    for (int i = 0; i < iCount; ++i, pData += 8)
        pSample[i] = complex(littleEndianFloat(pData), littleEndianFloat(pData + 4));
}

double binToDbm(float fWatts)
{
    // The small addend keeps the logarithm finite: 0 W gives -160 + 30 = -130 dBm, and 0.001 W
    // gives about 0 dBm.
    return 10.0 * std::log10(std::fabs(double(fWatts)) + 1e-16) + 30.0;
}

void decodeSpectrum(const unsigned char* pData, int iCount, QVector<double>& cDbm)
{
    cDbm.resize(iCount);
    double* pValue = cDbm.data();
    for (int i = 0; i < iCount; ++i, pData += 4)
        pValue[i] = binToDbm(littleEndianFloat(pData));
}

void averageSpectrum(CScanBuffer<CSample>& cHistory, QVector<double>& cDbm)
{
    const int iCount = cDbm.size();
    cHistory.addScan(CSingleScan<CSample>(iCount, cDbm.constData(), nullptr, nullptr));
    // Without a usable scan there is no mean to copy, so the spectrum stays as passed in.
    if (iCount < 1 || iCount > CSingleScan<CSample>::s_iMaxPoints)
        return;
    // The mean is taken over dBm values, not over powers in W.
    const CSample* pMean = cHistory.meanScan.samples.constData();
    double* pValue = cDbm.data();
    for (int i = 0; i < iCount; ++i)
        pValue[i] = pMean[i].average;
}

} // namespace FqxBlocks
