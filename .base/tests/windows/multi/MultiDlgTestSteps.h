#pragma once

#include "CClock.h"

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

// Clicks the panel's pb_ident while the window measures and collects in
// lstLed the LED commands of fCommands (the commands sent since its last call)
// until the sensor has blinked and then shown its plain state again; false
// when that has not come within 20 s. The window ends the mark with a timer of
// 5000 ms on the program clock's scale, 5 ms at the tests' scale, which a busy
// worker may not serve before: the click is made at the real scale, so that
// the worker has the whole 5 s, and the scale is restored at once.
inline bool identifiedThenBack(QWidget* pPanel, const std::function<QStringList()>& fCommands, QStringList& lstLed)
{
    const QRegularExpression cBlink(QStringLiteral("SYST:LED:COL #H02.*"));
    const QRegularExpression cPlain(QStringLiteral("SYST:LED:COL #H00.*"));
    const double dScale = CClock::scale();
    CClock::setScale(1.0);
    child<QToolButton>(pPanel, "pb_ident")->click();
    CClock::setScale(dScale);
    return QTest::qWaitFor(
        [&] {
            lstLed << fCommands().filter(QStringLiteral("SYST:LED:COL"));
            const int iBlink = lstLed.indexOf(cBlink);
            return iBlink >= 0 && lstLed.indexOf(cPlain, iBlink) > iBlink;
        },
        20000);
}

} // namespace MultiDlgTestSteps
