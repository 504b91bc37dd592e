// The script functions for output, the message log, clocks, unit conversion,
// text files, panels and feeds.
#include "CScriptExtension.h"

#include "Tracer.h"

#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cmath>

namespace {

// What the conversions return for a power of 0 W or less.
constexpr double s_dNoPowerDb = -99.99;
// Both limits are valid channels; sendScalarToSink refuses 0 and 9.
constexpr int s_iFirstSinkChannel = 1;
constexpr int s_iLastSinkChannel = 8;

} // namespace

void CScriptExtension::print(const QString& sMsg)
{
    postText(sMsg);
}

// Goes to the message log alone, unlike postError, which the functions here use to report their
// own failures to the script's output.
void CScriptExtension::error(const QString& sMsg)
{
    Tracer::Error(sMsg);
}

void CScriptExtension::info(const QString& sMsg)
{
    Tracer::Info(sMsg);
}

void CScriptExtension::debug(const QString& sMsg)
{
    Tracer::Debug(sMsg);
}

double CScriptExtension::time()
{
    return m_cScriptClock.elapsed();
}

double CScriptExtension::userTime()
{
    const double dElapsed = m_cUserClock.elapsed();
    // Each call restarts the clock, so the results are lap times: calls 2 s and 5 s after the
    // start return 2 and 3. The clock behind time() runs on.
    m_cUserClock.start();
    return dElapsed;
}

double CScriptExtension::timerResolution()
{
    return m_cUserClock.getResolution();
}

void CScriptExtension::sleep(uint iMs)
{
    if (iMs < 2 || stopping())
        return;
    // The script thread goes on handling its own events, a stop request among them.
    QEventLoop cLoop;
    // The timer takes an int, so a larger uint is cut to INT_MAX and cannot turn negative.
    QTimer::singleShot(int(qMin<uint>(iMs, INT_MAX)), &cLoop, &QEventLoop::quit);
    // The pointer lets quitSleep end this wait. It has to be null again before the local loop is
    // destroyed, or a later call would reach a dead object.
    m_pSleepLoop = &cLoop;
    cLoop.exec();
    m_pSleepLoop = nullptr;
    // Called for its effect: if a stop ended the sleep, the script's evaluation ends too.
    stopping();
}

double CScriptExtension::toDbm(double dLinear)
{
    // The 30 dB turn watts into milliwatts: 1 W gives 30 dBm and 0.001 W gives 0 dBm. The test
    // keeps zero and negative values away from the logarithm.
    return dLinear > 0.0 ? 10.0 * std::log10(dLinear) + 30.0 : s_dNoPowerDb;
}

double CScriptExtension::toDbW(double dLinear)
{
    return dLinear > 0.0 ? 10.0 * std::log10(dLinear) : s_dNoPowerDb;
}

bool CScriptExtension::writeLine(const QString& sFileName, const QString& sValues, bool bAppend)
{
    QFile cFile(sFileName);
    // In Qt, Append implies writing and keeps the content, while Truncate empties an existing
    // file. Text turns the line end into that of the platform.
    const QIODevice::OpenMode eMode = QIODevice::Text | (bAppend ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate);
    if (!cFile.open(eMode)) {
        postError(tr("Cannot open output file."));
        return false;
    }
    QTextStream cStream(&cFile);
    cStream << sValues << Qt::endl;
    return true;
}

bool CScriptExtension::writeToFile(const QString& sFileName, const QString& sValues)
{
    return writeLine(sFileName, sValues, false);
}

bool CScriptExtension::appendToFile(const QString& sFileName, const QString& sValues)
{
    return writeLine(sFileName, sValues, true);
}

bool CScriptExtension::removeFile(const QString& sFileName)
{
    // A file that does not exist gives false, and no error is posted in either case.
    return QFile::exists(sFileName) && QFile::remove(sFileName);
}

bool CScriptExtension::sendScalarToSink(double dValue, int iChannel)
{
    if (iChannel < s_iFirstSinkChannel || iChannel > s_iLastSinkChannel) {
        postError(tr("Invalid channel number used with SEND command."));
        return false;
    }
    CTermData cData = message(TERM_SINK);
    cData.dValue = dValue;
    cData.iChannel = iChannel;
    // addData returns true in every case, so false from this function means a bad channel number.
    return addData(cData);
}

bool CScriptExtension::sendScalarToNumericField(double dValue, const QString& sChannel, const QString& sUnit)
{
    CTermData cData = message(TERM_NUMERIC);
    cData.dValue = dValue;
    cData.sChannel = sChannel;
    cData.sUnit = sUnit;
    return addData(cData);
}

bool CScriptExtension::postPanel(ETermType eType, const QString& sData, const QString& sChannel)
{
    // The data text is passed on unparsed; the type code tells the receiver whether it is a list
    // of values or plain text.
    CTermData cData = message(eType);
    cData.sData = sData;
    cData.sChannel = sChannel;
    return addData(cData);
}

bool CScriptExtension::sendStringToTextField(const QString& sText, const QString& sChannel)
{
    return postPanel(TERM_TEXTFIELD, sText, sChannel);
}

bool CScriptExtension::sendArrayToTrace(const QString& sValueList, const QString& sChannel)
{
    return postPanel(TERM_TRACE, sValueList, sChannel);
}

bool CScriptExtension::sendArrayToBars(const QString& sValueList, const QString& sChannel)
{
    return postPanel(TERM_BARS, sValueList, sChannel);
}

bool CScriptExtension::sendArrayToTimeSeries(const QString& sValueList, const QString& sChannel)
{
    return postPanel(TERM_TIMESERIES, sValueList, sChannel);
}

bool CScriptExtension::sendArrayToTable(const QString& sValueList, const QString& sChannel)
{
    return postPanel(TERM_TABLE, sValueList, sChannel);
}
