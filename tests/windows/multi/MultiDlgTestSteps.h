#pragma once

#include <QComboBox>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <QtGlobal>
#include <QtTest>

#include <functional>

// The steps the multi-sensor window tests take as the sensor window and a user do.
namespace MultiDlgTestSteps {

// Two three-antenna sensors of the simulated VISA library, ZRMM3 300001 and
// 300002, for its "define" request.
inline QString twoOtaSensors()
{
    return QStringLiteral(
        "define\n"
        "[USB0::0x1D7E::0x0195::300001::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
        "ota.levels = 1e-5,2e-5,3e-5\nfrequency.min = 23.5e9\nfrequency.max = 44e9\n"
        "[USB0::0x1D7E::0x0195::300002::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300002,16.01.00\n"
        "ota.levels = 4e-5,5e-5,6e-5\nfrequency.min = 23.5e9\nfrequency.max = 44e9\n");
}

// Offers sensors as a scan does: cleared, offered, finished.
template <typename TDlg>
void scan(TDlg& cDlg, const QList<QStringList>& cSensors)
{
    cDlg.slot_clearSensorList();
    for (const QStringList& cSensor : cSensors)
        cDlg.slot_addSensor(cSensor.value(0), cSensor.value(1), cSensor.value(2), cSensor.value(3));
    cDlg.slot_scan_finished();
}

// Assigns the sensor of entry iEntry to channel iChannel through the panel.
template <typename TDlg, typename TAccess>
void assign(TDlg& cDlg, int iChannel, int iEntry)
{
    TAccess::current(cDlg) = iChannel;
    TAccess::update(cDlg);
    auto* pSensor = cDlg.getSettingsWidget()->template findChild<QComboBox*>(QStringLiteral("cb_sensor"));
    if (pSensor == nullptr)
        qFatal("no control cb_sensor");
    if (pSensor->currentIndex() == iEntry)
        pSensor->setCurrentIndex(0);
    pSensor->setCurrentIndex(iEntry);
}

// Offers the sensors and assigns sensor k to channel k.
template <typename TDlg, typename TAccess>
void scanAndAssign(TDlg& cDlg, const QList<QStringList>& cSensors)
{
    scan(cDlg, cSensors);
    for (int i = 0; i < cSensors.size(); ++i)
        assign<TDlg, TAccess>(cDlg, i, i + 1);
}

// The control of the panel or window with that object name.
template <typename T>
T* child(QWidget* pPanel, const char* pszName)
{
    T* pControl = pPanel->findChild<T*>(QLatin1String(pszName));
    if (pControl == nullptr)
        qFatal("no control %s", pszName);
    return pControl;
}

// The LED commands that mark a sensor and that show its plain state again.
inline const QRegularExpression& blinkCommand()
{
    static const QRegularExpression s_cBlink(QStringLiteral("SYST:LED:COL #H02.*"));
    return s_cBlink;
}
inline const QRegularExpression& plainCommand()
{
    static const QRegularExpression s_cPlain(QStringLiteral("SYST:LED:COL #H00.*"));
    return s_cPlain;
}

// Collects in lstLed the LED commands of fCommands (the commands sent since
// its last call) until fDone finds them complete; false when that has not
// come within 20 s.
inline bool ledCommandsUntil(const std::function<QStringList()>& fCommands, QStringList& lstLed,
                             const std::function<bool(const QStringList&)>& fDone)
{
    return QTest::qWaitFor(
        [&] {
            lstLed << fCommands().filter(QStringLiteral("SYST:LED:COL"));
            return fDone(lstLed);
        },
        20000);
}

// True when lstLed marks the sensor and later shows its plain state again.
inline bool blinkedThenPlain(const QStringList& lstLed)
{
    const int iBlink = lstLed.indexOf(blinkCommand());
    return iBlink >= 0 && lstLed.indexOf(plainCommand(), iBlink) > iBlink;
}

// Clicks the panel's pb_ident while the window measures and collects the LED
// commands, as ledCommandsUntil does, until the sensor has been marked and
// then shown its plain state again. The mark lasts 5000 ms on the program
// clock from when the worker has sent it, however long the worker takes.
inline bool identifiedThenBack(QWidget* pPanel, const std::function<QStringList()>& fCommands, QStringList& lstLed)
{
    child<QToolButton>(pPanel, "pb_ident")->click();
    return ledCommandsUntil(fCommands, lstLed, blinkedThenPlain);
}

} // namespace MultiDlgTestSteps
