#pragma once

#include "CScanEnvelope.h"

#include <vector>

// The dBm form of an envelope, as CSingleScan::toLog gives it, converting
// only the points that changed since the last refresh. A change of the
// conversion settings, of which kinds are zero throughout, or a kind with
// values that the absolute form substitutes from their neighbours converts
// the whole envelope again.
template <typename T>
class CScanLogEnvelope
{
public:
    typedef CSingleScan<T> Scan;

    const Scan& value() const { return m_cLog; }

    void reset()
    {
        m_bValid = false;
        m_cLog = Scan();
        m_cSource.clear();
    }

    void refresh(CScanEnvelope<T>& cEnvelope, double dMinDbm, bool bNoPeakFix, bool bClip)
    {
        const bool bAll = cEnvelope.takeChanged(m_aChanged);
        const Scan& cSource = cEnvelope.value();
        const bool bOtherSource = &cEnvelope != m_pFrom;
        m_pFrom = &cEnvelope;
        if (bAll || bOtherSource || !m_bValid || dMinDbm != m_dMinDbm || bNoPeakFix != m_bNoPeakFix || bClip != m_bClip
            || m_cSource.size() != cSource.count()) {
            convertAll(cSource, dMinDbm, bNoPeakFix, bClip);
            return;
        }
        const int iCount = m_cSource.size();
        bool abWasZero[3];
        for (int k = 0; k < 3; ++k)
            abWasZero[k] = m_aiZero[k] == iCount;
        const bool bHadSubstitutes = hasSubstitutes();
        T* pKept = m_cSource.data();
        const T* pSource = cSource.samples.constData();
        for (int j : m_aChanged) {
            for (int k = 0; k < 3; ++k) {
                count(pKept[j].valueFromIndex(k), k, -1);
                count(pSource[j].valueFromIndex(k), k, +1);
            }
            pKept[j] = pSource[j];
        }
        for (int k = 0; k < 3; ++k) {
            if (abWasZero[k] != (m_aiZero[k] == iCount)) {
                convertAll(cSource, dMinDbm, bNoPeakFix, bClip);
                return;
            }
        }
        if (bHadSubstitutes || hasSubstitutes()) {
            convertAll(cSource, dMinDbm, bNoPeakFix, bClip);
            return;
        }
        const double dFloorW = Scan::floorWatt(dMinDbm);
        T* pLog = m_cLog.samples.data();
        for (int j : m_aChanged) {
            T& cLog = pLog[j];
            for (int k = 0; k < 3; ++k) {
                const double x = pKept[j].valueFromIndex(k);
                if (m_aiZero[k] == iCount)
                    cLog.setFromIndex(k, x);
                else
                    cLog.setFromIndex(k, bClip ? Scan::clippedDbm(x, dFloorW, dMinDbm) : Scan::toDbm(x));
            }
            if (!bNoPeakFix)
                cLog.fixLogPeak();
        }
    }

private:
    void count(double x, int k, int iStep)
    {
        if (x == 0.0)
            m_aiZero[k] += iStep;
        if (!Scan::convertsItself(x))
            m_aiSubstituted[k] += iStep;
    }

    // In the absolute form, a kind that is not zero throughout but has values
    // that take a neighbour's dBm.
    bool hasSubstitutes() const
    {
        if (m_bClip)
            return false;
        for (int k = 0; k < 3; ++k) {
            if (m_aiZero[k] != m_cSource.size() && m_aiSubstituted[k] > 0)
                return true;
        }
        return false;
    }

    void convertAll(const Scan& cSource, double dMinDbm, bool bNoPeakFix, bool bClip)
    {
        m_cLog = cSource.toLog(dMinDbm, bNoPeakFix);
        m_cSource = cSource.samples;
        m_cSource.detach();
        m_dMinDbm = dMinDbm;
        m_bNoPeakFix = bNoPeakFix;
        m_bClip = bClip;
        m_bValid = true;
        for (int k = 0; k < 3; ++k) {
            m_aiZero[k] = 0;
            m_aiSubstituted[k] = 0;
        }
        for (const T& cSample : m_cSource) {
            for (int k = 0; k < 3; ++k)
                count(cSample.valueFromIndex(k), k, +1);
        }
    }

    bool m_bValid = false;
    const CScanEnvelope<T>* m_pFrom = nullptr; // the envelope last converted
    double m_dMinDbm = 0.0;
    bool m_bNoPeakFix = false;
    bool m_bClip = false;
    Scan m_cLog;                 // the dBm form
    QVector<T> m_cSource;        // the envelope (W) it was converted from
    int m_aiZero[3] = {};        // per kind: values exactly zero
    int m_aiSubstituted[3] = {}; // per kind: values the absolute form does not convert itself
    std::vector<int> m_aChanged;
};
