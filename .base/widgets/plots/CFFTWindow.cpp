/*
 * Builds cosine-sum windows, multiplies them onto complex samples and derives windowed sinc
 * low-pass taps. The coefficient forms share coefficientRow() and windowValue(), so the array and
 * the list agree value for value. Window() by type fills a temporary array and hands it to the
 * form that takes given coefficients.
 */
#include "CFFT.h"

#include <cmath>
#include <vector>

namespace {

const double *coefficientRow(CFFT::eWinType eType)
{
    const int iType = static_cast<int>(eType);
    return CFFT::pdWinCoeff[iType < 0 || iType > 8 ? 0 : iType];
}

// A length of 2^31 or more counts as negative, as the callers hand signed counts.
bool isEmptyLength(unsigned int n)
{
    return static_cast<int>(n) < 1;
}

// Divides by n, not n - 1, so the window is periodic: k = n would repeat k = 0. At k = n / 2 the
// cosines alternate in sign, giving a0 - a1 + a2 - a3 + a4.
double windowValue(const double *pdRow, unsigned int k, unsigned int n)
{
    const double dK = k;
    const double dN = n;
    double dValue = 0.0;
    dValue += pdRow[0];
    dValue += pdRow[1] * std::cos(2.0 * M_PI * dK / dN);
    dValue += pdRow[2] * std::cos(4.0 * M_PI * dK / dN);
    dValue += pdRow[3] * std::cos(6.0 * M_PI * dK / dN);
    dValue += pdRow[4] * std::cos(8.0 * M_PI * dK / dN);
    return dValue;
}

} // namespace

bool CFFT::GetWindowCoeff(double *pCoeff, unsigned int n, CFFT::eWinType eType)
{
    // The length is tested before the pointer, so a null array with an empty length still returns
    // true.
    if (isEmptyLength(n))
        return true;
    if (!pCoeff)
        return false;
    const double *pdRow = coefficientRow(eType);
    for (unsigned int k = 0; k < n; ++k)
        pCoeff[k] = windowValue(pdRow, k, n);
    return true;
}

QList<double> CFFT::GetWindowCoeff(unsigned int n, CFFT::eWinType eType)
{
    QList<double> cCoeff;
    if (isEmptyLength(n))
        return cCoeff;
    const double *pdRow = coefficientRow(eType);
    cCoeff.reserve(static_cast<int>(n));
    for (unsigned int k = 0; k < n; ++k)
        cCoeff.append(windowValue(pdRow, k, n));
    return cCoeff;
}

bool CFFT::Window(complex *pData, unsigned int n, CFFT::eWinType eType)
{
    if (!pData || n == 0)
        return false;
    std::vector<double> cCoeff(n);
    GetWindowCoeff(cCoeff.data(), n, eType);
    return Window(pData, n, cCoeff.data());
}

bool CFFT::Window(complex *pData, unsigned int n, double *pCoeff)
{
    if (!pData)
        return false;
    if (isEmptyLength(n))
        return true;
    if (!pCoeff)
        return false;
    for (unsigned int k = 0; k < n; ++k) {
        pData[k].re *= pCoeff[k];
        pData[k].im *= pCoeff[k];
    }
    return true;
}

QList<double> CFFT::GetLowPassFn(unsigned int n, double dCutoff)
{
    QList<double> cTaps;
    if (isEmptyLength(n))
        return cTaps;
    // Integer division: the taps span -dMid to +dMid symmetrically. For n = 5 the step is 1 and t
    // runs from -2 to 2; for n = 4, dMid is 1, the step 2/3 and t is -1, -1/3, 1/3, 1.
    const double dMid = static_cast<double>((n - 1) / 2);
    // One tap has no spacing: it sits at t = 0.
    const double dStep = n > 1 ? 2.0 * dMid / static_cast<double>(n - 1) : 0.0;
    const QList<double> cWindow = GetWindowCoeff(n, WIN_HANN_SQUARED);
    cTaps.reserve(static_cast<int>(n));
    for (unsigned int i = 0; i < n; ++i) {
        const double dT = i * dStep - dMid;
        const double dX = dT * 2.0 * M_PI * dCutoff;
        // The limit of sin(x) / x at 0 is 1; the test avoids 0 / 0 there.
        const double dTap = std::fabs(dX) <= 1e-12 ? 1.0 : std::sin(dX) / dX;
        cTaps.append(dTap * cWindow.at(static_cast<int>(i)));
    }
    return cTaps;
}
