/*
 * Saves and restores the chart's settings and exports a scan as text. The settings lie in three
 * groups whose names start with the caller's prefix, and readSettings must use the same keys as
 * writeSettings. Reading replaces absent or non-finite levels and times by defaults and repairs
 * crossed ranges before it takes the active one, then marks the display copy for rebuilding and
 * signals the new scale. The export writes through CSafeFile and reports success only if the
 * commit succeeds.
 */
#include "CWidgetTrace.h"

#include "CSafeFile.h"

#include <QAction>
#include <QSettings>
#include <QTextStream>

#include <cmath>

namespace {

// A stored level or time; a value that is not a finite number falls back to
// the default, since project files may come from anywhere.
double readDouble(QSettings *pSettings, const QString &sKey, double dDefault)
{
    // An absent key is normal, for instance on a first start, and takes the default without a
    // warning.
    const QVariant vValue = pSettings->value(sKey);
    if (!vValue.isValid())
        return dDefault;
    bool bOk = false;
    const double dValue = vValue.toDouble(&bOk);
    // Qt also converts the texts "nan" and "inf" with success, so the finite test is needed. A NaN
    // bound would make the later min >= max checks false and slip past the range repair.
    if (bOk && std::isfinite(dValue))
        return dValue;
    qWarning("Trace chart setting %s/%s is not a finite number (\"%s\"); %g is used.",
             qPrintable(pSettings->group()), qPrintable(sKey), qPrintable(vValue.toString()), dDefault);
    return dDefault;
}

// Flags are stored as integers, and a nonzero value means true. The default covers only an absent
// key; a text that is no number converts to 0 and reads as false.
bool readFlag(QSettings *pSettings, const QString &sKey, bool bDefault)
{
    return pSettings->value(sKey, int(bDefault)).toInt() != 0;
}

int readInt(QSettings *pSettings, const QString &sKey)
{
    return pSettings->value(sKey, 0).toInt();
}

} // namespace

void CWidgetTrace::writeSettings(QSettings *settings, const QString &sPrefix)
{
    // The prefix separates the settings of charts that share one store.
    settings->beginGroup(QStringLiteral("%1TraceReadings").arg(sPrefix));
    settings->setValue(QStringLiteral("read.stat.info"), int(bReadingsHidden));
    settings->setValue(QStringLiteral("read.stat.right"), int(bReadingsRight));
    settings->endGroup();

    settings->beginGroup(QStringLiteral("%1TraceView").arg(sPrefix));
    settings->setValue(QStringLiteral("trcv.val.linmode"), int(m_bLinear));
    // Both stored ranges are written, not dYMax and dYMin. This relies on storeYRange having
    // copied each change of the active range into the pair of its mode.
    settings->setValue(QStringLiteral("trcv.val.ylogmax"), dYLogMax);
    settings->setValue(QStringLiteral("trcv.val.ylogmin"), dYLogMin);
    settings->setValue(QStringLiteral("trcv.val.ylinmax"), dYLinMax);
    settings->setValue(QStringLiteral("trcv.val.ylinmin"), dYLinMin);
    // The level lines are in the unit of the current scale mode, so they make sense only together
    // with the linmode value saved above.
    settings->setValue(QStringLiteral("trcv.val.csrh1"), dCsrH[0]);
    settings->setValue(QStringLiteral("trcv.val.csrh2"), dCsrH[1]);
    settings->setValue(QStringLiteral("trcv.val.csrv1"), dCsrV[0]);
    settings->setValue(QStringLiteral("trcv.val.csrv2"), dCsrV[1]);
    // Trace keys count from 1 (tren1 to tren3), while the delta marker keys below count from 0
    // (dmkr0 to dmkr3). Reading has to follow the same numbering.
    for (int k = 0; k < 3; ++k)
        settings->setValue(QStringLiteral("trcv.val.tren%1").arg(k + 1), int(bTraceEnable[k]));
    settings->setValue(QStringLiteral("trcv.val.csrhen"), int(bCsrHEn));
    settings->setValue(QStringLiteral("trcv.val.csrven"), int(bCsrVEn));
    settings->endGroup();

    settings->beginGroup(QStringLiteral("%1TraceMarkers").arg(sPrefix));
    settings->setValue(QStringLiteral("tm.en.ref"), int(tMarker.bRefEnabled));
    settings->setValue(QStringLiteral("tm.en.apk"), int(tMarker.bRefAutoPeak));
    settings->setValue(QStringLiteral("tm.val.rtim"), tMarker.dRefTime);
    settings->setValue(QStringLiteral("tm.val.rtrc"), tMarker.iRefTrace);
    for (int k = 0; k < 4; ++k) {
        settings->setValue(QStringLiteral("tm.en.dmkr%1").arg(k), int(tMarker.bDeltaEnabled[k]));
        // The mode is stored as its number, so renumbering the enum would change the meaning of
        // settings already saved.
        settings->setValue(QStringLiteral("tm.val.dmod%1").arg(k), int(tMarker.eDeltaMode[k]));
        settings->setValue(QStringLiteral("tm.val.dref%1").arg(k), tMarker.iDeltaRef[k]);
        settings->setValue(QStringLiteral("tm.val.dtim%1").arg(k), tMarker.dDeltaTime[k]);
        settings->setValue(QStringLiteral("tm.val.dlev%1").arg(k), tMarker.dDeltaLevel[k]);
        settings->setValue(QStringLiteral("tm.val.dtrc%1").arg(k), tMarker.iDeltaTrace[k]);
        settings->setValue(QStringLiteral("tm.val.dexcl%1").arg(k), tMarker.dDeltaExclTime[k]);
    }
    settings->endGroup();
}

void CWidgetTrace::readSettings(QSettings *settings, const QString &sPrefix)
{
    settings->beginGroup(QStringLiteral("%1TraceReadings").arg(sPrefix));
    bReadingsHidden = readFlag(settings, QStringLiteral("read.stat.info"), false);
    bReadingsRight = readFlag(settings, QStringLiteral("read.stat.right"), false);
    settings->endGroup();
    // setChecked emits toggled when the state changes, so the members are set first and already
    // hold the new values by then.
    pActRightSide->setChecked(bReadingsRight);
    pActShowStatus->setChecked(!bReadingsHidden);

    settings->beginGroup(QStringLiteral("%1TraceView").arg(sPrefix));
    m_bLinear = readFlag(settings, QStringLiteral("trcv.val.linmode"), false);
    dYLinMax = readDouble(settings, QStringLiteral("trcv.val.ylinmax"), 0.1);
    dYLinMin = readDouble(settings, QStringLiteral("trcv.val.ylinmin"), 0.0);
    // The repair has two steps, to keep as much as possible. A minimum of 0.2 over a maximum of
    // 0.05 resets only the minimum, giving 0 to 0.05. With a maximum of -1 the range is still
    // crossed after that, so the maximum becomes 0.1. The log range below works the same way with
    // -80 and 20.
    if (dYLinMin >= dYLinMax)
        dYLinMin = 0.0;
    if (dYLinMin >= dYLinMax)
        dYLinMax = 0.1;
    dYLogMax = readDouble(settings, QStringLiteral("trcv.val.ylogmax"), 20.0);
    dYLogMin = readDouble(settings, QStringLiteral("trcv.val.ylogmin"), -80.0);
    if (dYLogMin >= dYLogMax)
        dYLogMin = -80.0;
    if (dYLogMin >= dYLogMax)
        dYLogMax = 20.0;
    // Copied only after the repair, so the active range always has its minimum below its maximum,
    // which the division in yScale needs.
    dYMax = m_bLinear ? dYLinMax : dYLogMax;
    dYMin = m_bLinear ? dYLinMin : dYLogMin;
    dCsrH[0] = readDouble(settings, QStringLiteral("trcv.val.csrh1"), 0.0);
    dCsrH[1] = readDouble(settings, QStringLiteral("trcv.val.csrh2"), 0.0);
    dCsrV[0] = readDouble(settings, QStringLiteral("trcv.val.csrv1"), 0.0);
    dCsrV[1] = readDouble(settings, QStringLiteral("trcv.val.csrv2"), 0.0);
    for (int k = 0; k < 3; ++k) {
        // Without stored settings only the first trace is shown.
        bTraceEnable[k] = readFlag(settings, QStringLiteral("trcv.val.tren%1").arg(k + 1), k == 0);
        pActTrace[k]->setChecked(bTraceEnable[k]);
    }
    bCsrHEn = readFlag(settings, QStringLiteral("trcv.val.csrhen"), false);
    bCsrVEn = readFlag(settings, QStringLiteral("trcv.val.csrven"), false);
    pActLevelLines->setChecked(bCsrHEn);
    pActTimeGate->setChecked(bCsrVEn);
    (m_bLinear ? pActLin : pActLog)->setChecked(true);
    settings->endGroup();

    settings->beginGroup(QStringLiteral("%1TraceMarkers").arg(sPrefix));
    tMarker.bRefEnabled = readFlag(settings, QStringLiteral("tm.en.ref"), false);
    tMarker.bRefAutoPeak = readFlag(settings, QStringLiteral("tm.en.apk"), false);
    tMarker.dRefTime = readDouble(settings, QStringLiteral("tm.val.rtim"), 0.0);
    tMarker.iRefTrace = readInt(settings, QStringLiteral("tm.val.rtrc"));
    for (int k = 0; k < 4; ++k) {
        tMarker.bDeltaEnabled[k] = readFlag(settings, QStringLiteral("tm.en.dmkr%1").arg(k), false);
        tMarker.eDeltaMode[k] = CMarkerTypes::MrkMode(readInt(settings, QStringLiteral("tm.val.dmod%1").arg(k)));
        tMarker.iDeltaRef[k] = readInt(settings, QStringLiteral("tm.val.dref%1").arg(k));
        tMarker.dDeltaTime[k] = readDouble(settings, QStringLiteral("tm.val.dtim%1").arg(k), 0.0);
        tMarker.dDeltaLevel[k] = readDouble(settings, QStringLiteral("tm.val.dlev%1").arg(k), 0.0);
        tMarker.iDeltaTrace[k] = readInt(settings, QStringLiteral("tm.val.dtrc%1").arg(k));
        tMarker.dDeltaExclTime[k] = readDouble(settings, QStringLiteral("tm.val.dexcl%1").arg(k), 0.0);
    }
    settings->endGroup();

    // The kept display copy is in the unit of the previous scale mode.
    bRecompute = true;
    // Emitted once all groups are read, so receivers get the repaired range and the final mode.
    emit scaling_mode_changed(m_bLinear, dYMax, dYMax - dYMin);
    markersToDialogs();
}

bool CWidgetTrace::save_data(const QString &sFile, const QString &sSep)
{
    if (!hasData())
        return false;
    const CSingleScan<CSample> cScan = cScanBuffer.at(0);
    const int n = cScanBuffer.pointCount();
    // The loop below runs over the buffer's point count, so a scan of another length is refused
    // before it could be read past its end. These checks come before the file is opened, so a
    // refusal leaves the file system untouched.
    if (cScan.count() != n)
        return false;

    CSafeFile cFile(sFile);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning("Cannot write the trace to %s: %s", qPrintable(sFile), qPrintable(cFile.errorString()));
        return false;
    }
    const QString sNext = sSep + QLatin1Char(' ');
    QTextStream cOut(&cFile);
    cOut << "StartTime /s" << sSep << " TriggerTime /s" << sSep << " TimeDiv /s" << sSep << " Points\n";
    cOut << dTStart << sNext << dTrigT << sNext << dTDiv << sNext << n << "\n";
    cOut << "\n";
    cOut << "Sample" << sNext << "Time /s";
    for (const QString &sName : sTraceName)
        cOut << sNext << sName << " /W";
    cOut << "\n";
    // Times count from the start of the scan and not from the trigger: with 1001 points at 1 ms
    // per division, row 501 stands at 5 ms. The StartTime value in the header is needed to place
    // them on the chart's axis. The levels are written as the buffer holds them, whatever scale
    // mode is shown.
    for (int i = 0; i < n; ++i) {
        // A single point has no time span; it stands at the start.
        const double t = n > 1 ? i * 10.0 * dTDiv / (n - 1) : 0.0;
        const CSample &cSample = cScan.samples.at(i);
        cOut << (i + 1) << sNext << t;
        for (int k = 0; k < 3; ++k)
            cOut << sNext << cSample.valueFromIndex(k);
        cOut << "\n";
    }
    // The stream buffers its output, so a failed write may show in the status only after the
    // flush. Testing earlier could let an incomplete file through to the commit.
    cOut.flush();
    if (cOut.status() != QTextStream::Ok) {
        cFile.cancel();
        return false;
    }
    return cFile.commit();
}
