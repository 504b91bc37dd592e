// Baseband capabilities (ARB memory, bandwidth, ARB clock) of an opened signal
// generator, from the options it reported at open.
#include "VisaDevice.h"

#include "Tracer.h"

#include <QVector>

namespace {

// Memory sizes count in units of 1048576, while frequencies use the decimal million.
constexpr qint64 s_lMi = qint64(1) << 20;
constexpr qint64 s_lMHz = 1000000;
// A value that a rule leaves as it was.
constexpr qint64 s_lKeep = -1;

// Zeros are what a type without a scheme of its own reports, since getInstrBB then copies this
// struct unchanged.
struct BbValues
{
    qint64 lMemory = 0;
    qint64 lBandwidth = 0;
    qint64 lClock = 0;
};

// One value rule: the option and the values it overwrites.
struct BbRule
{
    // The complete option name, model prefix included, because applyRules compares whole list
    // elements.
    QString sOption;
    // These three replace the earlier value and are not added to it; s_lKeep leaves it alone. Zero
    // would be written as a real value.
    qint64 lMemory;
    qint64 lBandwidth;
    qint64 lClock;
};

// Starts from the base values and applies, in order, every rule whose option the path holds.
BbValues applyRules(BbValues cValues, const QVector<BbRule>& cRules, const QStringList& pszPath)
{
    // The last matching rule wins, so the order of a table is its priority. With rules for 16 Mi
    // and then 64 Mi both matching, the result is 64 Mi.
    for (const BbRule& cRule : cRules) {
        if (!pszPath.contains(cRule.sOption))
            continue;
        if (cRule.lMemory != s_lKeep)
            cValues.lMemory = cRule.lMemory;
        if (cRule.lBandwidth != s_lKeep)
            cValues.lBandwidth = cRule.lBandwidth;
        if (cRule.lClock != s_lKeep)
            cValues.lClock = cRule.lClock;
    }
    return cValues;
}

BbValues baseValues(qint64 lMemory, qint64 lBandwidth, qint64 lClock)
{
    BbValues cValues;
    cValues.lMemory = lMemory;
    cValues.lBandwidth = lBandwidth;
    cValues.lClock = lClock;
    return cValues;
}

// KUX200A, VOKIR200A and YOT200A: B9, B10 and B11 of the model's prefix on two paths.
BbValues twoPathScheme(const QStringList& pszOptions, const QString& sPrefix, bool bPathA)
{
    const QString sB9 = sPrefix + QStringLiteral("-B9");
    const QString sB10 = sPrefix + QStringLiteral("-B10");
    const QString sB11 = sPrefix + QStringLiteral("-B11");
    QStringList pszA, pszB;
    // Each B9 serves one path: one goes to path A, two equip both. The test for path B is for
    // exactly two, so a third occurrence leaves B without it.
    const int iB9 = pszOptions.count(sB9);
    if (iB9 >= 1)
        pszA << sB9;
    if (iB9 == 2)
        pszB << sB9;
    // These options go to path B, and to path A as well while A is still empty. With one B9 and
    // one B10, A holds B9 and gets 128 Mi, B holds B10 and gets 64 Mi. B9 must therefore be
    // assigned before this loop.
    for (const QString& sOption : { sB10, sB11 }) {
        if (pszOptions.count(sOption) < 1)
            continue;
        if (pszA.isEmpty())
            pszA << sOption;
        pszB << sOption;
    }
    // Sorted by rising memory, so a path holding several of these boards reports the largest one.
    const QVector<BbRule> cRules = { { sB11, 16 * s_lMi, s_lKeep, s_lKeep },
                                     { sB10, 64 * s_lMi, s_lKeep, s_lKeep },
                                     { sB9, 128 * s_lMi, s_lKeep, s_lKeep } };
    // A path without a board still returns the base bandwidth and clock, with a memory of 0.
    return applyRules(baseValues(0, 40 * s_lMHz, 100 * s_lMHz), cRules, bPathA ? pszA : pszB);
}

BbValues guq200a(const QStringList& pszOptions, bool bPathA)
{
    const QString sB10 = QStringLiteral("GUQ-B10");
    const QString sK522 = QStringLiteral("GUQ-K522");
    const QString sK511 = QStringLiteral("GUQ-K511");
    const QString sK512 = QStringLiteral("GUQ-K512");
    QStringList pszA, pszB;
    // One occurrence equips path A, exactly two equip both paths. K512 has to be handled here,
    // before K511, whose placement depends on it.
    for (const QString& sOption : { sB10, sK522, sK512 }) {
        const int iCount = pszOptions.count(sOption);
        if (iCount >= 1)
            pszA << sOption;
        if (iCount == 2)
            pszB << sOption;
    }
    // The first K511 goes to path B when path A already holds K512, otherwise to A; a second one
    // goes to B. With one of each, A reports 1024 Mi and B 512 Mi. A name entered twice in a list
    // does no harm, as applyRules only asks whether it is there.
    const int iK511 = pszOptions.count(sK511);
    if (iK511 >= 1)
        (pszA.contains(sK512) ? pszB : pszA) << sK511;
    if (iK511 == 2)
        pszB << sK511;
    // K512 stands behind K511 and wins on a path that holds both.
    const QVector<BbRule> cRules = { { sB10, 64 * s_lMi, s_lKeep, s_lKeep },
                                     { sK522, s_lKeep, 160 * s_lMHz, 200 * s_lMHz },
                                     { sK511, 512 * s_lMi, s_lKeep, s_lKeep },
                                     { sK512, 1024 * s_lMi, s_lKeep, s_lKeep } };
    return applyRules(baseValues(0, 120 * s_lMHz, 150 * s_lMHz), cRules, bPathA ? pszA : pszB);
}

BbValues lub100a(const QStringList& pszOptions)
{
    // Memory and bandwidth options are independent: K512 with K522 gives 1024 Mi, 160 MHz and 200
    // MHz. Within each group the higher number stands later and wins.
    const QVector<BbRule> cRules = { { QStringLiteral("LUB-K511"), 256 * s_lMi, s_lKeep, s_lKeep },
                                     { QStringLiteral("LUB-K512"), 1024 * s_lMi, s_lKeep, s_lKeep },
                                     { QStringLiteral("LUB-K521"), s_lKeep, 120 * s_lMHz, 150 * s_lMHz },
                                     { QStringLiteral("LUB-K522"), s_lKeep, 160 * s_lMHz, 200 * s_lMHz },
                                     { QStringLiteral("LUB-K523"), s_lKeep, 240 * s_lMHz, 300 * s_lMHz } };
    QStringList pszA;
    for (const BbRule& cRule : cRules) {
        // Repeated options are accepted here, unlike in the models that go through assignOnce.
        if (pszOptions.count(cRule.sOption) >= 1)
            pszA << cRule.sOption;
    }
    return applyRules(baseValues(32 * s_lMi, 60 * s_lMHz, 75 * s_lMHz), cRules, pszA);
}

// Models whose options may occur once only: each of pszNames, in order, is
// assigned when it occurs once; the first one occurring more often is an error.
bool assignOnce(const QStringList& pszOptions, const QStringList& pszNames, QStringList& pszA)
{
    // On an error pszA may already hold earlier names; onceOnlyModel discards it then.
    for (const QString& sName : pszNames) {
        const int iCount = pszOptions.count(sName);
        if (iCount >= 2)
            return Tracer::Error(VisaDevice::tr("Invalid option: %1 occurs twice.").arg(sName));
        if (iCount == 1)
            pszA << sName;
    }
    return true;
}

// cValues is written only after the duplicate check has passed, so a refused option list leaves it
// as the caller set it.
bool onceOnlyModel(const QStringList& pszOptions, const QStringList& pszNames, const BbValues& cBase,
                   const QVector<BbRule>& cRules, BbValues& cValues)
{
    QStringList pszA;
    if (!assignOnce(pszOptions, pszNames, pszA))
        return false;
    cValues = applyRules(cBase, cRules, pszA);
    return true;
}

bool qod100a(const QStringList& pszOptions, BbValues& cValues)
{
    // The rules below refer to these names by index, so inserting or moving a name shifts them.
    // The order also decides which repeated option is reported.
    const QStringList pszNames = { QStringLiteral("QOD-B9"), QStringLiteral("QOD-B10"), QStringLiteral("QOD-B11"),
                                   QStringLiteral("QOD-B50"), QStringLiteral("QOD-B51") };
    // Position decides, not size: B50 with B51 ends at 16 Mi because B51 comes last.
    const QVector<BbRule> cRules = { { pszNames[2], 16 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[1], 64 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[0], 128 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[3], 64 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[4], 16 * s_lMi, s_lKeep, s_lKeep } };
    return onceOnlyModel(pszOptions, pszNames, baseValues(0, 40 * s_lMHz, 100 * s_lMHz), cRules, cValues);
}

// Both UXE100 types share these memory rules. Bandwidth and clock come from cBase alone, as no
// rule here touches them.
bool uxe100(const QStringList& pszOptions, const BbValues& cBase, BbValues& cValues)
{
    const QStringList pszNames = { QStringLiteral("UXE-B10"), QStringLiteral("UXE-B11"), QStringLiteral("UXE-B12") };
    const QVector<BbRule> cRules = { { pszNames[0], 256 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[1], 1024 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[2], 512 * s_lMi, s_lKeep, s_lKeep } };
    return onceOnlyModel(pszOptions, pszNames, cBase, cRules, cValues);
}

bool kydo100a(const QStringList& pszOptions, const QString& sBoard, BbValues& cValues)
{
    const QStringList pszNames = { QStringLiteral("KYDO-B10"),  QStringLiteral("KYDO-B10F"),
                                   QStringLiteral("KYDO-B51"),  QStringLiteral("KYDO-B55"),
                                   QStringLiteral("KYDO-K521"), QStringLiteral("KYDO-K522"),
                                   QStringLiteral("KYDO-K511"), QStringLiteral("KYDO-K515") };
    // The board's part number counts only in its first field.
    const bool bFastBoard = sBoard.section(QLatin1Char(' '), 0, 0).contains(QLatin1String("3902.5417"));
    // The board affects only the clock that B10 and B10F bring; an empty board text gives 150 MHz.
    // K521 and K522 overwrite that clock later with their own.
    const qint64 lB10Clock = (bFastBoard ? 195 : 150) * s_lMHz;
    // Boards come first because they set all three values or the memory, and the K options then
    // raise single ones. B10 with K511 and K522 starts at 32 Mi and 120 MHz and ends at 256 Mi,
    // 160 MHz and a clock of 200 MHz.
    const QVector<BbRule> cRules = { { pszNames[0], 32 * s_lMi, 120 * s_lMHz, lB10Clock },
                                     { pszNames[1], 32 * s_lMi, 120 * s_lMHz, lB10Clock },
                                     { pszNames[2], 32 * s_lMi, 60 * s_lMHz, 90 * s_lMHz },
                                     { pszNames[3], 256 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[6], 256 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[7], 1024 * s_lMi, s_lKeep, s_lKeep },
                                     { pszNames[4], s_lKeep, 120 * s_lMHz, 195 * s_lMHz },
                                     { pszNames[5], s_lKeep, 160 * s_lMHz, 200 * s_lMHz } };
    return onceOnlyModel(pszOptions, pszNames, baseValues(0, 60 * s_lMHz, 90 * s_lMHz), cRules, cValues);
}

} // namespace

// The results are zeroed first and filled only at the very end, so each early return leaves zeros.
// A wrong path is refused without a log line, missing options and repeated ones with an error.
bool VisaDevice::getInstrBB(qint64& lMemSize, int& iBandwidth, qint64& lClock, int iPath)
{
    lMemSize = 0;
    iBandwidth = 0;
    lClock = 0;
    if (m_sOptions.isEmpty()) {
        Tracer::Error(tr("Cannot determine instrument baseband options."));
        return Tracer::Error(tr("No option information available."));
    }
    // Changes the stored text for good. Without it an element such as " KUX-B9" behind a comma and
    // blank would not equal the option name.
    m_sOptions.remove(QLatin1Char(' '));
    // Split with empty elements kept; an option counts by whole, case-sensitive elements.
    const QStringList pszOptions = m_sOptions.split(QLatin1Char(','));
    if (iPath != 1 && iPath != 2)
        return false;
    const bool bPathA = iPath == 1;
    // These types have a single path, so path 2 is refused before their options are evaluated.
    switch (m_iInstrType) {
    case DEV_QOD100A:
    case DEV_LUB100A:
    case DEV_UXE100A:
    case DEV_UXE100B:
    case DEV_KYDO100A:
    case DEV_DAWK:
    case DEV_UBRO:
        if (!bPathA)
            return false;
        break;
    default:
        break;
    }

    // Stays all zero for a type that the switch does not list; the call then still returns true.
    BbValues cValues;
    bool bKnown = true;
    switch (m_iInstrType) {
    case DEV_KUX200A:
        cValues = twoPathScheme(pszOptions, QStringLiteral("KUX"), bPathA);
        break;
    case DEV_VOKIR200A:
        cValues = twoPathScheme(pszOptions, QStringLiteral("VOKIR"), bPathA);
        break;
    case DEV_YOT200A:
        cValues = twoPathScheme(pszOptions, QStringLiteral("YOT"), bPathA);
        break;
    case DEV_GUQ200A:
        cValues = guq200a(pszOptions, bPathA);
        break;
    case DEV_LUB100A:
        cValues = lub100a(pszOptions);
        break;
    case DEV_QOD100A:
        bKnown = qod100a(pszOptions, cValues);
        break;
    case DEV_UXE100A:
        bKnown = uxe100(pszOptions, baseValues(0, 100 * s_lMHz, 300 * s_lMHz), cValues);
        break;
    case DEV_UXE100B:
        bKnown = uxe100(pszOptions, baseValues(0, 264 * s_lMHz, 600 * s_lMHz), cValues);
        break;
    // The board text is passed along because the clock of this type depends on it as well as on
    // the options.
    case DEV_KYDO100A:
        bKnown = kydo100a(pszOptions, m_sBasebandDiag, cValues);
        break;
    case DEV_DAWK:
        cValues = baseValues(1966080, 20 * s_lMHz, 40 * s_lMHz);
        // Added once, however often the option occurs: 1966080 + 4194304 = 6160384.
        if (pszOptions.count(QStringLiteral("DAWKB12")) > 0)
            cValues.lMemory += 4194304;
        break;
    case DEV_UBRO:
        cValues = baseValues(16 * s_lMi, 40 * s_lMHz, 100 * s_lMHz);
        break;
    default:
        break;
    }
    if (!bKnown)
        return false;
    lMemSize = cValues.lMemory;
    // The largest bandwidth in the tables is 264 MHz, which fits a 32-bit int.
    iBandwidth = static_cast<int>(cValues.lBandwidth);
    lClock = cValues.lClock;
    return true;
}
