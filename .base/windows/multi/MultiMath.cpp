/*
 * Computes the math channels from two power values and builds their labels. A default Result
 * stands for "no value"; value() makes the valid ones. The iOp numbers link each calculation to
 * its label, so both must change together.
 */
#include "MultiMath.h"

#include <cmath>

namespace MultiMath {

namespace {

Result value(double dValue, const QString& sUnit)
{
    Result cResult;
    cResult.bValue = true;
    cResult.dValue = dValue;
    cResult.sUnit = sUnit;
    return cResult;
}

} // namespace

Result multiChannel(int iOp, double x, double y)
{
    // Checked first because NaN != 0.0 is true and would let the ratio through.
    if (std::isnan(x) || std::isnan(y))
        return Result();
    const QString sWatt = QStringLiteral("W");
    switch (iOp) {
    case 0:
        return x + y > 0.0 ? value(x + y, sWatt) : Result();
    case 1:
        // The sign is dropped: 2 W and 5 W give 3 W.
        return x - y != 0.0 ? value(std::fabs(x - y), sWatt) : Result();
    case 2:
        return y != 0.0 ? value(std::fabs(x / y), QStringLiteral("PREL")) : Result();
    case 3:
    case 4: {
        if (x == 0.0 || (iOp == 4 && x == y))
            return Result();
        // The root turns a power ratio into an amplitude ratio: x = 4 W and y = 1 W give g = 0.5
        // and an SWR of 1.5 / 0.5 = 3.
        const double g = std::sqrt(std::fabs(y / x));
        if (iOp == 3)
            return value(g, QString());
        return g < 1.0 ? value((1.0 + g) / (1.0 - g), QString()) : Result();
    }
    default:
        return value(x, sWatt);
    }
}

Result otaChannel(int iOp, double x, double y)
{
    // Operations 3 and 4 are kept out here and pass x on.
    if (iOp >= 0 && iOp <= 2)
        return multiChannel(iOp, x, y);
    return std::isnan(x) || std::isnan(y) ? Result() : value(x, QStringLiteral("W"));
}

QString multiLabel(int iOp, int iA, int iB)
{
    static const char* const s_apszLabels[] = {"%1+%2", "%1-%2", "%1/%2", "RC %1,%2", "SWR %1,%2"};
    if (iOp < 0 || iOp > 4)
        return QStringLiteral("???");
    return QString::fromLatin1(s_apszLabels[iOp]).arg(iA).arg(iB);
}

QString otaFirstLabel(int iOp, int iSensor, int iAntenna)
{
    static const char s_acOps[] = {'+', '-', '/'};
    if (iOp < 0 || iOp > 2)
        return QStringLiteral("???");
    // Operation 1, sensor 2, antenna 3 gives " Ch2 A3 -"; the second label follows without an
    // operator.
    return QStringLiteral(" Ch%1 A%2 %3").arg(iSensor).arg(iAntenna).arg(QLatin1Char(s_acOps[iOp]));
}

QString otaSecondLabel(int iOp, int iSensor, int iAntenna)
{
    if (iOp < 0 || iOp > 2)
        return QStringLiteral("???");
    return QStringLiteral(" Ch%1 A%2").arg(iSensor).arg(iAntenna);
}

} // namespace MultiMath
