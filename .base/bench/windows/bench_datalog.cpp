// 1,000,000 values of eight channels through the data logger's receive slot
// into its chart and a file of 0.1 s intervals, beside a plain buffered write
// of the same text, in the same run.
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

namespace {

const int s_iValues = 1000000;
const int s_iChannels = 8;
const double s_dStep = 0.01; // seconds between the rounds of eight values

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
        cDlg.slot_datasink_receive_data(lstFeeds[i % s_iChannels], 1e-3 * (1 + i % 7), (i / s_iChannels) * s_dStep);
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
    for (auto _ : cState) {
        const double d = logOnce(lstFeeds);
        cState.SetIterationTime(d);
        dSeconds += d;
        const QString sFault = checkFile();
        if (!sFault.isEmpty()) {
            cState.SkipWithError(qPrintable(sFault));
            break;
        }
    }
    CClock::reset();
    cState.counters["values/s"] = double(s_iValues) * cState.iterations() / dSeconds;
    cState.counters["file bytes"] = double(QFile(logFile()).size());
}
BENCHMARK(BM_DataLogReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The logger's file text written at once through a buffered file, counted
// per value it stands for.
void BM_PlainBufferedWrite(benchmark::State& cState)
{
    QFile cIn(logFile());
    if (!cIn.open(QIODevice::ReadOnly)) {
        cState.SkipWithError("run BM_DataLogReceive first");
        return;
    }
    const QList<QByteArray> lstLines = cIn.readAll().split('\n');
    const QString sOut = folder().filePath(QStringLiteral("plain.csv"));
    double dSeconds = 0.0;
    for (auto _ : cState) {
        QElapsedTimer cTimer;
        cTimer.start();
        QFile cOut(sOut);
        cOut.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray& cLine : lstLines) {
            cOut.write(cLine);
            cOut.write("\n", 1);
        }
        cOut.close();
        const double d = cTimer.nsecsElapsed() * 1e-9;
        cState.SetIterationTime(d);
        dSeconds += d;
    }
    cState.counters["values/s"] = double(s_iValues) * cState.iterations() / dSeconds;
}
BENCHMARK(BM_PlainBufferedWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
