#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The settings of one channel of the multi-channel window.
struct CMultiSensorChannel
{
    QString sType;
    QString sSerial;
    QString sHost;            // a LAN sensor's host name
    bool bValid = false;      // the sensor was found and accepted
    bool bInUse = false;      // a sensor is assigned
    double dAperMin = 0.0;    // s
    double dAperMax = 0.0;    // s
    double dFreqMin = 0.0;    // Hz
    double dFreqMax = 0.0;    // Hz
    double dOffset = 0.0;     // dB
    double dFreq = 1e9;       // Hz
    int iAvMode = 1;          // 0 "Auto", 1 "Manual"
    int iAvCnt = 32;
    bool bDutyCycle = false;
    double dDutyCycle = 0.5;  // %
    bool bSPara = false;
    int iSParaProfile = 0;    // number of the selected set
    bool bSParaAvail = true;  // the sensor offers its sets for a choice
    QStringList slSParaProfiles;
    bool bManualAper = false;
    double dAperture = 0.001; // s
    QString sCustomCmd;
};

// The settings of one channel of the over-the-air multi-sensor window.
struct COTASensorChannel
{
    QString sType;
    QString sSerial;
    QString sHost;
    bool bValid = false;
    bool bInUse = false;
    double dAperMin = 0.0;
    double dAperMax = 0.0;
    double dFreqMin = 0.0;
    double dFreqMax = 0.0;
    double dOffset = 0.0;
    double dFreq = 1e9;
    int iAvMode = 1;
    int iAvCnt = 32;
    bool bDutyCycle = false;
    double dDutyCycle = 0.5;
    quint8 iAntMask = 0xFF;   // bit k: antenna k + 1 in use
    bool bSPara = false;
    int iSParaProfile = 0;
    bool bSParaAvail = true;
    QStringList slSParaProfiles;
    bool bManualAper = false;
    double dAperture = 0.001;
    QString sCustomCmd;
    QString sAntAlias[3] = {QCoreApplication::translate("OTAMultiDlg", "Ant 1"),
                             QCoreApplication::translate("OTAMultiDlg", "Ant 2"),
                             QCoreApplication::translate("OTAMultiDlg", "Ant 3")};
};
