// The settings groups "Multi" and "OTAMulti" of the two multi-sensor windows.
// Values are taken as stored: a missing key gives its default, a key that
// does not read as a number gives 0 (off for an on/off key).
#include "MultiDlg.h"
#include "OTAMultiDlg.h"

#include <QSettings>

namespace {

// Must equal the size of the operand and operation arrays in MultiDlg, which the loops below index
// with it.
constexpr int s_iMath = 4;

// On/off states are the integers 0 and 1; any other integer reads as on.
bool readOnOff(QSettings& cSettings, const QString& sKey, bool bDefault)
{
    // The text "true" does not read as a number and so counts as off. On/off keys therefore have
    // to be written through writeOnOff.
    return cSettings.value(sKey, bDefault ? 1 : 0).toInt() != 0;
}
void writeOnOff(QSettings& cSettings, const QString& sKey, bool bOn)
{
    cSettings.setValue(sKey, bOn ? 1 : 0);
}

// "<sPrefix>.sens.type<n>", ".serial<n>" and ".host<n>".
template <typename TRecord>
void writeSensor(QSettings& cSettings, const QString& sPrefix, int n, const TRecord& cRecord)
{
    // With the prefix "multi" and n = 3 the key is "multi.sens.type3", inside whatever group the
    // caller has opened.
    cSettings.setValue(sPrefix + QStringLiteral(".sens.type%1").arg(n), cRecord.sType);
    cSettings.setValue(sPrefix + QStringLiteral(".sens.serial%1").arg(n), cRecord.sSerial);
    cSettings.setValue(sPrefix + QStringLiteral(".sens.host%1").arg(n), cRecord.sHost);
}
// Counterpart of writeSensor with the same keys. A missing key empties the field, so a sensor the
// record held before does not survive the reading.
template <typename TRecord>
void readSensor(QSettings& cSettings, const QString& sPrefix, int n, TRecord& cRecord)
{
    cRecord.sType = cSettings.value(sPrefix + QStringLiteral(".sens.type%1").arg(n)).toString();
    cRecord.sSerial = cSettings.value(sPrefix + QStringLiteral(".sens.serial%1").arg(n)).toString();
    cRecord.sHost = cSettings.value(sPrefix + QStringLiteral(".sens.host%1").arg(n)).toString();
}

// The stored set list: entries joined by ";". An empty text is no entry at
// all; otherwise empty parts stay.
QStringList splitSets(const QString& sText)
{
    // Splitting an empty text would give a list with one empty entry, which would look like one
    // stored set.
    if (sText.isEmpty())
        return QStringList();
    // "a;;b" gives three entries, the middle one empty, so positions survive. An entry that itself
    // contains ";" comes back as two.
    return sText.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

// Keys and their meaning must stay in step with readSettings below. Numbers in the keys count from
// 1, the vectors and arrays from 0.
void MultiDlg::writeSettings(QSettings* pSettings)
{
    QSettings& s = *pSettings;
    s.beginGroup(QStringLiteral("Multi"));
    for (int n = 1; n <= m_iMaxSensors; ++n) {
        const tSensorChannel& c = m_vecChannels[n - 1];
        writeSensor(s, QStringLiteral("multi"), n, c);
        // The "index" key holds the averaging mode and the "val" key the averaging count, despite
        // their common ending.
        s.setValue(QStringLiteral("multi.index.filter%1").arg(n), c.iAvMode);
        s.setValue(QStringLiteral("multi.val.filter%1").arg(n), c.iAvCnt);
        s.setValue(QStringLiteral("multi.val.duty%1").arg(n), c.dDutyCycle);
        writeOnOff(s, QStringLiteral("multi.state.duty%1").arg(n), c.bDutyCycle);
        writeOnOff(s, QStringLiteral("multi.state.win%1").arg(n), c.bManualAper);
        s.setValue(QStringLiteral("multi.val.win%1").arg(n), c.dAperture);
        s.setValue(QStringLiteral("multi.val.ofs%1").arg(n), c.dOffset);
        s.setValue(QStringLiteral("multi.val.fofs%1").arg(n), c.dFreq);
        writeOnOff(s, QStringLiteral("multi.state.spara%1").arg(n), c.bSPara);
        s.setValue(QStringLiteral("multi.index.spara%1").arg(n), c.iSParaProfile);
        // The sensor's list of sets is stored along with the chosen number, so that the box can be
        // filled from the record after a restart.
        s.setValue(QStringLiteral("multi.val.spara%1").arg(n), c.slSParaProfiles.join(QLatin1Char(';')));
    }
    for (int m = 1; m <= s_iMath; ++m) {
        // The operands are stored as the box indexes: the first counts channels from 1 with 0 for
        // off, the second from 0. Ch 3 with Ch 5 is written as 3 and 4.
        s.setValue(QStringLiteral("multi.index.matha%1").arg(m), m_iMathA[m - 1]);
        s.setValue(QStringLiteral("multi.index.mathb%1").arg(m), m_iMathB[m - 1]);
        s.setValue(QStringLiteral("multi.index.equ%1").arg(m), m_iMathOp[m - 1]);
    }
    // Closes the group opened above; left open, it would prefix the keys of whoever uses the same
    // object next.
    s.endGroup();
}

// Replaces the stored fields of the records and the math setup, then has the sensors validated and
// the math tiles restored. Numbers are not checked for range here, so code that uses them as
// indexes has to do it.
void MultiDlg::readSettings(QSettings* pSettings)
{
    QSettings& s = *pSettings;
    s.beginGroup(QStringLiteral("Multi"));
    for (int n = 1; n <= m_vecChannels.size(); ++n) {
        // The copy keeps the fields that have no key, such as bInUse and bSParaAvail.
        tSensorChannel c = m_vecChannels[n - 1];
        readSensor(s, QStringLiteral("multi"), n, c);
        c.iAvMode = s.value(QStringLiteral("multi.index.filter%1").arg(n), 0).toInt();
        c.iAvCnt = s.value(QStringLiteral("multi.val.filter%1").arg(n), 8).toInt();
        c.dDutyCycle = s.value(QStringLiteral("multi.val.duty%1").arg(n), 25.0).toDouble();
        c.bDutyCycle = readOnOff(s, QStringLiteral("multi.state.duty%1").arg(n), false);
        c.bManualAper = readOnOff(s, QStringLiteral("multi.state.win%1").arg(n), false);
        c.dAperture = s.value(QStringLiteral("multi.val.win%1").arg(n), 0.02).toDouble();
        c.dOffset = s.value(QStringLiteral("multi.val.ofs%1").arg(n), 0.0).toDouble();
        c.dFreq = s.value(QStringLiteral("multi.val.fofs%1").arg(n), 1e9).toDouble();
        c.bSPara = readOnOff(s, QStringLiteral("multi.state.spara%1").arg(n), false);
        c.iSParaProfile = s.value(QStringLiteral("multi.index.spara%1").arg(n), 0).toInt();
        c.slSParaProfiles = splitSets(s.value(QStringLiteral("multi.val.spara%1").arg(n)).toString());
        m_vecChannels[n - 1] = c;
    }
    for (int m = 1; m <= s_iMath; ++m) {
        m_iMathA[m - 1] = s.value(QStringLiteral("multi.index.matha%1").arg(m), 0).toInt();
        m_iMathB[m - 1] = s.value(QStringLiteral("multi.index.mathb%1").arg(m), 0).toInt();
        m_iMathOp[m - 1] = s.value(QStringLiteral("multi.index.equ%1").arg(m), 0).toInt();
    }
    s.endGroup();
    // Back to the first channel and math channel before the validation, so that nothing refers to
    // a selection made under the old settings.
    m_iCurChannel = 0;
    m_iCurMath = 0;
    gui_validate_sensors();
    // Each math tile is restored, as the panel itself only handles the current one. The first
    // operand is lowered by one to count from 0: a stored 3 is passed as 2, and off as -1.
    for (int m = 0; m < s_iMath; ++m)
        restoreMathTile(m, m_iMathA[m] - 1, m_iMathB[m]);
}

// Averaging, duty cycle, aperture and corrections are one common set in this group. Only the
// sensor, its mask and its aliases are stored per channel.
void OTAMultiDlg::writeSettings(QSettings* pSettings)
{
    QSettings& s = *pSettings;
    s.beginGroup(QStringLiteral("OTAMulti"));
    // The first record stands for the common set, since readSettings gives every record the same
    // values. Without records these keys are left untouched.
    if (!m_vecChannels.isEmpty()) {
        const tOTASensorChannel& c = m_vecChannels.first();
        s.setValue(QStringLiteral("otamulti.index.filter"), c.iAvMode);
        s.setValue(QStringLiteral("otamulti.val.filter"), c.iAvCnt);
        s.setValue(QStringLiteral("otamulti.val.duty"), c.dDutyCycle);
        writeOnOff(s, QStringLiteral("otamulti.state.duty"), c.bDutyCycle);
        writeOnOff(s, QStringLiteral("otamulti.state.win"), c.bManualAper);
        s.setValue(QStringLiteral("otamulti.val.win"), c.dAperture);
        s.setValue(QStringLiteral("otamulti.val.lcorr"), c.dOffset);
        s.setValue(QStringLiteral("otamulti.val.fcorr"), c.dFreq);
    }
    for (int n = 1; n <= m_iMaxSensors; ++n) {
        const tOTASensorChannel& c = m_vecChannels[n - 1];
        writeSensor(s, QStringLiteral("otamulti"), n, c);
        s.setValue(QStringLiteral("otamulti.val.otamask%1").arg(n), int(c.iAntMask));
        // The alias number comes first in the key and the sensor number second: alias 2 of sensor
        // 5 is "otamulti.val.alias2_5".
        for (int k = 0; k < 3; ++k)
            s.setValue(QStringLiteral("otamulti.val.alias%1_%2").arg(k + 1).arg(n), c.sAntAlias[k]);
    }
    for (int m = 1; m <= m_vecMath.size(); ++m) {
        const tOTAMath& cMath = m_vecMath[m - 1];
        s.setValue(QStringLiteral("otamulti.index.chana%1").arg(m), cMath.iSensA);
        s.setValue(QStringLiteral("otamulti.index.anta%1").arg(m), cMath.iAntA);
        s.setValue(QStringLiteral("otamulti.index.chanb%1").arg(m), cMath.iSensB);
        s.setValue(QStringLiteral("otamulti.index.antb%1").arg(m), cMath.iAntB);
        s.setValue(QStringLiteral("otamulti.index.equ%1").arg(m), cMath.iOp);
    }
    s.endGroup();
}

// Reads the common set once and copies it into each record. Two defaults differ from the other
// window: the averaging mode is 1 instead of 0 and the frequency 6e10 instead of 1e9.
void OTAMultiDlg::readSettings(QSettings* pSettings)
{
    QSettings& s = *pSettings;
    s.beginGroup(QStringLiteral("OTAMulti"));
    const int iAvMode = s.value(QStringLiteral("otamulti.index.filter"), 1).toInt();
    const int iAvCnt = s.value(QStringLiteral("otamulti.val.filter"), 8).toInt();
    const double dDutyCycle = s.value(QStringLiteral("otamulti.val.duty"), 25.0).toDouble();
    const bool bDutyCycle = readOnOff(s, QStringLiteral("otamulti.state.duty"), false);
    const bool bManualAper = readOnOff(s, QStringLiteral("otamulti.state.win"), false);
    const double dAperture = s.value(QStringLiteral("otamulti.val.win"), 0.02).toDouble();
    const double dOffset = s.value(QStringLiteral("otamulti.val.lcorr"), 0.0).toDouble();
    const double dFreq = s.value(QStringLiteral("otamulti.val.fcorr"), 6e10).toDouble();
    // These translated names stand in only for a missing key; an alias stored as empty stays
    // empty.
    const QString asAlias[3] = {tr("Ant 1"), tr("Ant 2"), tr("Ant 3")};
    for (int n = 1; n <= m_vecChannels.size(); ++n) {
        tOTASensorChannel c = m_vecChannels[n - 1];
        readSensor(s, QStringLiteral("otamulti"), n, c);
        for (int k = 0; k < 3; ++k)
            c.sAntAlias[k] =
                s.value(QStringLiteral("otamulti.val.alias%1_%2").arg(k + 1).arg(n), asAlias[k]).toString();
        // A missing key gives 255, all eight bits set. The mask keeps the low eight bits of any
        // other integer: 263 becomes 7.
        c.iAntMask = quint8(s.value(QStringLiteral("otamulti.val.otamask%1").arg(n), 255).toInt() & 0xFF);
        c.iAvMode = iAvMode;
        c.iAvCnt = iAvCnt;
        c.dDutyCycle = dDutyCycle;
        c.bDutyCycle = bDutyCycle;
        c.bManualAper = bManualAper;
        c.dAperture = dAperture;
        c.dOffset = dOffset;
        c.dFreq = dFreq;
        // This group has no S-parameter keys, so the fields are reset rather than left with
        // earlier values.
        c.bSPara = false;
        c.iSParaProfile = 0;
        c.slSParaProfiles.clear();
        m_vecChannels[n - 1] = c;
    }
    for (int m = 1; m <= m_vecMath.size(); ++m) {
        tOTAMath& cMath = m_vecMath[m - 1];
        cMath.iSensA = s.value(QStringLiteral("otamulti.index.chana%1").arg(m), 0).toInt();
        cMath.iAntA = s.value(QStringLiteral("otamulti.index.anta%1").arg(m), 0).toInt();
        cMath.iSensB = s.value(QStringLiteral("otamulti.index.chanb%1").arg(m), 0).toInt();
        cMath.iAntB = s.value(QStringLiteral("otamulti.index.antb%1").arg(m), 0).toInt();
        cMath.iOp = s.value(QStringLiteral("otamulti.index.equ%1").arg(m), 0).toInt();
    }
    s.endGroup();
    m_iCurChannel = 0;
    m_iCurMath = 0;
    gui_validate_sensors();
    // Here too the first operand counts from 1 with 0 for off and the second from 0, so only the
    // first is lowered.
    for (int m = 0; m < m_vecMath.size(); ++m)
        restoreMathTile(m, m_vecMath[m].iSensA - 1, m_vecMath[m].iSensB);
}
