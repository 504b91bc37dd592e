// 1,000,000 values of eight channels through the data logger's receive slot
// into its chart and a file of 0.1 s intervals, beside its floor in the same
// run: plain code that folds the same values into the same intervals and
// writes each as a CSV line through a buffered file. "x floor" is the
// logger's time over the floor's.
#include "BenchMain.h"
#include "CClock.h"
#include "DataLogDlg.h"
#include "QtNumericEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

const int s_iValues = 1000000;
const int s_iChannels = 8;
const double s_dStep = 0.01; // seconds between the rounds of eight values
const long s_lIntervalMs = 100;

QTemporaryDir& folder()
{
    static QTemporaryDir s_cDir;
    return s_cDir;
}

QString logFile()
{
    return folder().filePath(QStringLiteral("bench.csv"));
}

// The log file holds a line for every interval that ended before the last
// value, each with fresh values of all channels; empty when it does.
QString checkFile()
{
    QFile cFile(logFile());
    if (!cFile.open(QIODevice::ReadOnly))
        return QStringLiteral("no log file");
    const double dLast = (s_iValues / s_iChannels - 1) * s_dStep;
    const int iExpected = int(dLast / 0.1);
    int iLines = 0;
    while (!cFile.atEnd()) {
        const QByteArray cLine = cFile.readLine();
        if (cLine.contains("Old Data"))
            return QStringLiteral("line %1 has old data: %2").arg(iLines + 1).arg(QString::fromLocal8Bit(cLine));
        ++iLines;
    }
    // The interval ends add up 0.1 s at a time, so the last one may fall on either side.
    if (qAbs(iLines - iExpected) > 1)
        return QStringLiteral("%1 lines instead of %2").arg(iLines).arg(iExpected);
    return QString();
}

double valueOf(int i)
{
    return 1e-3 * (1 + i % 7);
}

double timeOf(int i)
{
    return (i / s_iChannels) * s_dStep;
}

// The floor: every value as a level in dBm folded into the minimum, maximum
// and average of its channel's interval, and the line of each interval that
// ended written at the next value; the seconds it took.
double floorOnce()
{
    struct TStat
    {
        double dMin;
        double dMax;
        double dSum;
        int iCount;
    };
    TStat aStat[s_iChannels] = {};
    QFile cOut(folder().filePath(QStringLiteral("floor.csv")));
    if (!cOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0.0;
    char szLine[1024];
    long lNextEndMs = s_lIntervalMs;
    QElapsedTimer cTimer;
    cTimer.start();
    for (int i = 0; i < s_iValues; ++i) {
        const long lTimeMs = long(std::trunc(timeOf(i) * 1000.0));
        while (lNextEndMs < lTimeMs) {
            int iLength = std::snprintf(szLine, sizeof szLine, "%g ; ", lNextEndMs / 1000.0);
            for (TStat& cStat : aStat) {
                iLength += std::snprintf(szLine + iLength, sizeof szLine - iLength, "%g ; %g ; %g ; ", cStat.dMin,
                                         cStat.dMax, cStat.iCount ? cStat.dSum / cStat.iCount : 0.0);
                cStat = TStat();
            }
            szLine[iLength++] = '\n';
            cOut.write(szLine, iLength);
            lNextEndMs += s_lIntervalMs;
        }
        const double dLevel = 10.0 * std::log10(std::fabs(valueOf(i)) + 1e-32) + 30.0;
        TStat& cStat = aStat[i % s_iChannels];
        if (cStat.iCount == 0 || dLevel < cStat.dMin)
            cStat.dMin = dLevel;
        if (cStat.iCount == 0 || dLevel > cStat.dMax)
            cStat.dMax = dLevel;
        cStat.dSum += dLevel;
        ++cStat.iCount;
    }
    cOut.close();
    return cTimer.nsecsElapsed() * 1e-9;
}

// One log of all values; the seconds it took.
double logOnce(QStringList& lstFeeds)
{
    DataLogDlg cDlg;
    for (const QString& sFeed : qAsConst(lstFeeds))
        cDlg.slot_datasink_configure(sFeed);
    cDlg.selectMeasurement(QStringLiteral("Bench"));
    for (int i = 1; i <= s_iChannels; ++i)
        cDlg.findChild<QComboBox*>(QStringLiteral("cb_ch_%1").arg(i))->setCurrentIndex(i);
    cDlg.findChild<QTimeEdit*>(QStringLiteral("te_logtime"))->setTime(QTime(1, 0));
    cDlg.findChild<QCheckBox*>(QStringLiteral("cb_logpower"))->setChecked(true);
    cDlg.findChild<QCheckBox*>(QStringLiteral("cb_logfile"))->setChecked(true);
    cDlg.findChild<QPlainTextEdit*>(QStringLiteral("le_filename"))->setPlainText(logFile());
    cDlg.findChild<QtNumericEdit*>(QStringLiteral("le_timestep"))->setVal(0.1);
    cDlg.gui_start();
    QElapsedTimer cTimer;
    cTimer.start();
    for (int i = 0; i < s_iValues; ++i)
        cDlg.slot_datasink_receive_data(lstFeeds[i % s_iChannels], valueOf(i), timeOf(i));
    const double dSeconds = cTimer.nsecsElapsed() * 1e-9;
    cDlg.gui_stop();
    return dSeconds;
}

void BM_DataLogReceive(benchmark::State& cState)
{
    QStringList lstFeeds;
    for (int i = 1; i <= s_iChannels; ++i)
        lstFeeds << QStringLiteral("Bench:Ch %1:W").arg(i);
    CClock::setManual(true);
    double dSeconds = 0.0;
    double dFloorSeconds = 0.0;
    for (auto _ : cState) {
        const double d = logOnce(lstFeeds);
        cState.SetIterationTime(d);
        dSeconds += d;
        dFloorSeconds += floorOnce();
        const QString sFault = checkFile();
        if (!sFault.isEmpty()) {
            cState.SkipWithError(qPrintable(sFault));
            break;
        }
    }
    CClock::reset();
    cState.counters["values/s"] = double(s_iValues) * cState.iterations() / dSeconds;
    cState.counters["floor values/s"] = double(s_iValues) * cState.iterations() / dFloorSeconds;
    cState.counters["x floor"] = dSeconds / dFloorSeconds;
    cState.counters["file bytes"] = double(QFile(logFile()).size());
}
BENCHMARK(BM_DataLogReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
