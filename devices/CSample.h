#pragma once

#include <cmath>

// One point of a power-versus-time trace: three powers in single precision.
//
// Where a value kind is passed as an integer, 0 is the average, 1 the peak and
// 2 the random-sample value (not the order of the fields). All comparisons are
// strict: on equality, or with a NaN on either side, a field keeps its value.
class CSample
{
public:
    float average = 0.0f;
    float random = 0.0f;
    float peak = 0.0f;

    enum EKind { KIND_AVERAGE = 0, KIND_PEAK = 1, KIND_RANDOM = 2 };

    void setAv(double dValue) { average = float(dValue); }
    void setRnd(double dValue) { random = float(dValue); }
    void setPk(double dValue) { peak = float(dValue); }

    // Any kind other than peak or random reads the average.
    double valueFromIndex(int iKind) const { return this->*fieldFromIndex(iKind); }
    // The field valueFromIndex reads: a loop over many samples picks it once.
    using Field = float CSample::*;
    static Field fieldFromIndex(int iKind)
    {
        switch (iKind) {
        case KIND_PEAK: return &CSample::peak;
        case KIND_RANDOM: return &CSample::random;
        default: return &CSample::average;
        }
    }
    // A kind outside 0..2 changes nothing.
    void setFromIndex(int iKind, double dValue)
    {
        switch (iKind) {
        case KIND_AVERAGE: setAv(dValue); break;
        case KIND_PEAK: setPk(dValue); break;
        case KIND_RANDOM: setRnd(dValue); break;
        default: break;
        }
    }

    void getMax(const CSample& cOther) { merge(cOther, [](float a, float b) { return b > a; }); }
    void getMin(const CSample& cOther) { merge(cOther, [](float a, float b) { return b < a; }); }
    void getAbsMax(const CSample& cOther)
    {
        merge(cOther, [](float a, float b) { return std::fabs(b) > std::fabs(a); });
    }
    void getAbsMin(const CSample& cOther)
    {
        merge(cOther, [](float a, float b) { return std::fabs(b) < std::fabs(a); });
    }

    // After a dBm conversion: the peak is at least the random and the average value.
    void fixLogPeak()
    {
        if (random > peak)
            peak = random;
        if (average > peak)
            peak = average;
    }

private:
    // Takes cOther's value into each field for which bTake(own, other) holds;
    // written as selects, so that envelope loops compile without branches.
    template <typename TTake>
    void merge(const CSample& cOther, TTake bTake)
    {
        average = bTake(average, cOther.average) ? cOther.average : average;
        random = bTake(random, cOther.random) ? cOther.random : random;
        peak = bTake(peak, cOther.peak) ? cOther.peak : peak;
    }
};
