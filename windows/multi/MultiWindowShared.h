#pragma once

#include "CDeviceVisa.h"
#include "CFrequencyLimit.h"
#include "CMultiSensorList.h"
#include "CWidgetMulti.h"
#include "CWidgetOTAMulti.h"
#include "QtNumericEdit.h"
#include "Tracer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QVector>

class CTileGridBase;
class QImage;
class QPainter;
class QRect;
class QSizeF;
class QtNumericEdit;
class QWidget;

// What the two multi-sensor windows build alike.
namespace MultiWindowShared {

// A tile shows no value.
void blankValues(CWidgetMulti::tMeasData& cTile);
void blankValues(CWidgetOTAMulti::COTAMeasData& cTile);
// The tile every channel starts with.
template <typename TTile>
TTile defaultTile();
template <>
CWidgetMulti::tMeasData defaultTile();
template <>
CWidgetOTAMulti::COTAMeasData defaultTile();

// Menu bar and tile grid on the window, in a grid layout without margins.
void buildDisplay(QWidget* pWindow, CTileGridBase* pGrid, const QString& sAccessibleName);
// Modes, limits and decimals of the numeric fields of a settings form.
void setNumericModes(QtNumericEdit* pDutyCycle, QtNumericEdit* pFreq, QtNumericEdit* pOffset, QtNumericEdit* pWin);
// The averaging count a list entry shows: 1 for "OFF", 0 for no number.
int shownCount(const QString& sText);
// The count of the list's last entry; 0 for none.
int largestListed(const QComboBox* pCounts);
// 2^iMaxExponent, the largest count of a sensor; 0 where it names none.
int largestCount(int iMaxExponent);
// Whether the user may set the field: the window has not disabled it to
// show what the record holds or the sensor forces.
bool isUsersField(const QWidget* pField);
// The field's own tool tip, with the line that tells it limited to sShown
// for the selected sensor, sChosen kept, while bLimited.
void tellLimit(QWidget* pField, bool bLimited, const QString& sShown, const QString& sChosen);
// One step from iValue through 0 to iCount - 1, wrapping at either end.
int stepped(int iValue, int iCount, int iStep);
// Whether the sensor database marks the type as an over-the-air sensor.
bool isOverTheAir(const QString& sType, const QString& sSerial);

// The number of a set entry, "<number>: <name>"; -1 when it has none.
int sParaSetNumber(const QString& sEntry);

// A stored set and switch stay only when the sensor has that set and lets it
// be changed; otherwise the sensor's own state is taken. An unreachable
// sensor keeps them, without sets to offer.
template <typename TRecord>
void readSParaSets(TRecord& cRecord, CDeviceVisa& cDevice)
{
    bool bBusy = false;
    if (!cRecord.bValid || !cDevice.device_connect(bBusy)) {
        cRecord.bSParaAvail = false;
        return;
    }
    cRecord.slSParaProfiles = cDevice.getSParaDevices();
    bool bFound = false;
    for (const QString& sEntry : qAsConst(cRecord.slSParaProfiles)) {
        if (sParaSetNumber(sEntry) == cRecord.iSParaProfile) {
            bFound = true;
            break;
        }
    }
    bool bOn = false;
    int iSelected = 0;
    cDevice.isSParaEnabled(bOn, iSelected);
    bool bChangeable = false;
    if (!cRecord.slSParaProfiles.isEmpty())
        cDevice.isSParaChangeable(bChangeable, iSelected);
    cRecord.bSParaAvail = bChangeable;
    if (!(bFound && bChangeable)) {
        cRecord.iSParaProfile = iSelected;
        cRecord.bSPara = bOn;
    }
    cDevice.device_disconnect();
}

// Gives the device of every channel in use its sensor; false, with sLabel's
// log line, at the first type the device does not take (the devices before it
// keep their new identity).
template <typename TRecord>
bool giveIdentities(const QVector<TRecord>& vecChannels, const QVector<CDeviceVisa*>& vecDevices,
                    const QString& sLabel)
{
    for (int i = 0; i < vecChannels.size(); ++i) {
        const TRecord& cRecord = vecChannels[i];
        if (!cRecord.bInUse)
            continue;
        if (!vecDevices[i]->SetSensorType(cRecord.sType)) {
            Tracer::Error(sLabel + QStringLiteral(": Sensor '") + cRecord.sType + QStringLiteral("' is not supported!"));
            return false;
        }
        vecDevices[i]->SetSensorSerial(cRecord.sSerial);
        vecDevices[i]->setHostName(cRecord.sHost);
    }
    return true;
}

// The fields that both settings forms have, from the channel's record:
// offset, frequency with its limits, averaging count and aperture; bUse
// enables them, the count while the filter that the window has shown is
// "Manual" (also where the sensor forces it and the record keeps "Auto").
// The filter, duty-cycle and averaging list are the window's.
// A value beyond what the sensor allows is shown limited (the largest count
// the list offers at most), and the field's tool tip says so; the record
// keeps it.
template <typename TForm, typename TRecord>
void showChannelFields(TForm& cForm, const TRecord& cRecord, bool bUse)
{
    cForm.le_offset->setVal(cRecord.dOffset);
    cForm.le_offset->setEnabled(bUse);
    cForm.le_foffset->setMinVal(cRecord.dFreqMin);
    cForm.le_foffset->setMaxVal(cRecord.dFreqMax);
    cForm.le_foffset->setVal(cRecord.dFreq);
    cForm.le_foffset->setEnabled(bUse);
    QComboBox* pCounts = cForm.cb_avcnt;
    const int iLargest = largestListed(pCounts);
    pCounts->setCurrentIndex(pCounts->findText(QString::number(qMin(cRecord.iAvCnt, iLargest)),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive));
    tellLimit(pCounts, iLargest > 0 && cRecord.iAvCnt > iLargest, pCounts->currentText(),
              QString::number(cRecord.iAvCnt));
    pCounts->setEnabled(cForm.cb_filter->currentIndex() != 0 && bUse);
    cForm.cb_winmanual->setChecked(cRecord.bManualAper);
    cForm.cb_winmanual->setEnabled(bUse);
    cForm.le_win->setMinVal(cRecord.dAperMin);
    cForm.le_win->setMaxVal(cRecord.dAperMax);
    cForm.le_win->setVal(cRecord.dAperture);
    cForm.le_win->setEnabled(cRecord.bManualAper && bUse);
}

// The record's settings from the fields that both settings forms have, as
// the user asked them. A field that the window disabled shows the record's
// value or what the sensor forces, and is not read; the frequency and the
// aperture are read as asked, also where the sensor's range limits what they
// show; the count only when the list shows another entry than the record's
// count limited to the list.
template <typename TForm, typename TRecord>
void readChannelFields(const TForm& cForm, TRecord& cRecord)
{
    cRecord.dOffset = cForm.le_offset->getDoubleValue();
    if (isUsersField(cForm.le_foffset))
        cRecord.dFreq = cForm.le_foffset->getAskedValue();
    if (isUsersField(cForm.cb_filter))
        cRecord.iAvMode = cForm.cb_filter->currentIndex();
    const int iShown = shownCount(cForm.cb_avcnt->currentText());
    if (isUsersField(cForm.cb_avcnt) && iShown != qMin(cRecord.iAvCnt, largestListed(cForm.cb_avcnt)))
        cRecord.iAvCnt = iShown;
    if (isUsersField(cForm.cb_dutycycle)) {
        cRecord.bDutyCycle = cForm.cb_dutycycle->isChecked();
        cRecord.dDutyCycle = cForm.le_dutycycle->getDoubleValue();
    }
    cRecord.bManualAper = cForm.cb_winmanual->isChecked();
    if (isUsersField(cForm.le_win))
        cRecord.dAperture = cForm.le_win->getAskedValue();
}

// The worker's configuration of a channel: the defaults unless it is in use.
// The record's values as the channel's sensor takes them: frequency and
// aperture limited to its ranges (a frequency limit told through fMessage),
// the count to 2^iMaxExponent where that is 0 or more, and a
// frequency-selective sensor averages by a fixed count without duty-cycle or
// S-parameter correction. The record keeps what was asked.
template <typename TRecord>
CDeviceZrmZ::ContConfig channelConfig(const TRecord& cRecord, CDeviceVisa& cDevice, int iMaxExponent,
                                      const CFrequencyLimit::Message& fMessage)
{
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.bEnabled = cRecord.bInUse;
    if (!cRecord.bInUse)
        return cConfig;
    const bool bFqx = cDevice.IsFreqSelective();
    const int iLargest = largestCount(iMaxExponent);
    cConfig.dFreq = CFrequencyLimit::limitedTo(cRecord.dFreq, cRecord.dFreqMin, cRecord.dFreqMax, fMessage);
    cConfig.dOffset = cRecord.dOffset;
    cConfig.bAvgAuto = cRecord.iAvMode == 0 && !bFqx;
    cConfig.lAvgCount = quint64(qint64(iLargest > 0 ? qMin(cRecord.iAvCnt, iLargest) : cRecord.iAvCnt));
    cConfig.bDutyCycle = cRecord.bDutyCycle && !bFqx;
    cConfig.dDutyCycle = cRecord.dDutyCycle;
    const double dAperture = cRecord.dAperMax > 0.0 ? qBound(cRecord.dAperMin, cRecord.dAperture, cRecord.dAperMax)
                                                    : cRecord.dAperture;
    cConfig.dAperture = cRecord.bManualAper ? dAperture : cDevice.GetContAvOptAperT();
    cConfig.bGamma = false;
    cConfig.dGammaMag = 0.0;
    cConfig.dGammaPhase = 0.0;
    cConfig.bSParam = cRecord.bSPara && !bFqx;
    cConfig.iSParamDevice = cRecord.iSParaProfile;
    cConfig.bSmoothing = false;
    cConfig.sCommands = cRecord.sCustomCmd;
    return cConfig;
}

// The texts the validation logs, with %1 the type and, for the reuse, %2 the channel.
struct ValidationTexts
{
    QString sAdding;
    QString sReused;
};

// What a window says and names of its own besides the validation.
struct WindowTexts
{
    ValidationTexts cValidation;
    QString sZeroOne;      // logged when the current channel's zeroing starts
    QString sZeroAll;      // logged when zeroing all channels starts
    QString sZeroing;      // status message while zeroing
    QString sZeroDone;     // logged when zeroing has ended
    QString sPrintTitle;   // the printout's title
    QString sImagePattern; // the date pattern of the image file name
    QString sStarted;      // status messages when the worker has started and stopped
    QString sStopped;
    QString sMeasError;    // status message at a worker's error
};

// The one-page printout of a window's tile picture on a page of cPagePx
// device pixels and cPageMm mm: sTitle and "V&K Lumetra" in the header over
// a rule, the date and time two rows down, the picture stretched into a 4:3
// box six rows down and the logo centred on the bottom margin.
void printTiles(QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm, const QString& sTitle,
                const QImage& cPicture);

// Checks every channel's sensor against the list (adding a missing one as not
// available through fAdd), switches off a channel whose sensor an earlier
// channel uses, gives each device its sensor and takes its limits into the
// record; a valid sensor is connected for its S-parameter sets.
template <typename TRecord, typename TAdd>
void validateChannels(QVector<TRecord>& vecChannels, const QVector<CDeviceVisa*>& vecDevices,
                      CMultiSensorList& cList, const ValidationTexts& cTexts, TAdd fAdd)
{
    cList.resetMarks();
    for (int i = 0; i < vecChannels.size(); ++i) {
        TRecord& cRecord = vecChannels[i];
        CDeviceVisa& cDevice = *vecDevices[i];
        const QString sType = cRecord.sType;
        const QString sSerial = cRecord.sSerial;
        const QString sHost = cRecord.sHost;
        cRecord.bInUse = false;
        cRecord.bValid = false;
        if (sType.isEmpty() && sHost.isEmpty())
            continue;
        cRecord.bInUse = true;
        const int iEntry = cList.find(sType, sSerial, sHost);
        if (iEntry < 0) {
            Tracer::Info(cTexts.sAdding.arg(sType));
            fAdd(sType, sSerial, sHost);
        } else {
            cRecord.bValid = cList.isAvailable(iEntry);
        }
        cDevice.SetSensorType(sType);
        cDevice.SetSensorSerial(sSerial);
        if (CMultiSensorList::isSimulated(sType)) {
            cRecord.bValid = true;
            cRecord.slSParaProfiles.clear();
            cRecord.bSParaAvail = false;
            cRecord.bSPara = false;
            cRecord.iSParaProfile = 0;
            continue;
        }
        for (int j = 0; j < vecChannels.size(); ++j) {
            TRecord& cOther = vecChannels[j];
            if (j == i || !cOther.bInUse)
                continue;
            if ((cOther.sType == sType && cOther.sSerial == sSerial) || (!sHost.isEmpty() && cOther.sHost == sHost)) {
                Tracer::Info(cTexts.sReused.arg(sType).arg(j + 1));
                cOther.sType.clear();
                cOther.sSerial.clear();
                cOther.sHost.clear();
                cOther.bInUse = false;
                cOther.bValid = false;
            }
        }
        cList.mark(sType, sSerial, sHost, i + 1);
        cDevice.setHostName(sHost);
        cRecord.dAperMin = cDevice.GetContAvMinAperT();
        cRecord.dAperMax = cDevice.GetContAvMaxAperT();
        cRecord.dFreqMin = cDevice.getCacheMinFreq();
        cRecord.dFreqMax = cDevice.getCacheMaxFreq();
        readSParaSets(cRecord, cDevice);
    }
}

} // namespace MultiWindowShared
