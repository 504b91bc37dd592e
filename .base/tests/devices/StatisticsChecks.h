#pragma once

// The rows of the statistics and timeslot checks that both sensor generations
// run on a configuration before anything is sent: the change to a passing
// configuration, the text of the failing check (empty when it passes) and,
// for the timeslot, a command that a passing set-up sends; and what a row's
// set-up must have done.

#include "CDeviceZrmZ.h"

#include <QtTest>

#include <functional>

typedef std::function<void(CDeviceZrmZ::StatConfig&)> StatChange;
typedef std::function<void(CDeviceZrmZ::TslConfig&)> TslChange;

Q_DECLARE_METATYPE(StatChange)
Q_DECLARE_METATYPE(TslChange)

// For a configuration of reference level -30 dBm, range 50 dB and no offset.
inline void addStatisticsCheckRows()
{
    QTest::addColumn<StatChange>("fChange");
    QTest::addColumn<QString>("sError");
    QTest::newRow("reference - offset 20") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.dRefLevel = 20; })
                                           << QString();
    QTest::newRow("reference - offset 20.01") << StatChange([](CDeviceZrmZ::StatConfig& c) {
        c.dRefLevel = 25.01;
        c.dOffset = 5;
    }) << QStringLiteral("Reference level out of range.");
    QTest::newRow("offset 150, reference 120") << StatChange([](CDeviceZrmZ::StatConfig& c) {
        c.dRefLevel = 120;
        c.dOffset = 150;
    }) << QStringLiteral("Rf range out of range.");
    QTest::newRow("range 0.01") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.dRange = 0.01; }) << QString();
    QTest::newRow("range 0.009") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.dRange = 0.009; })
                                 << QStringLiteral("Rf range out of range.");
    QTest::newRow("768,000,000 samples") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.lSamples = 768000000; })
                                         << QString();
    QTest::newRow("768,000,001 samples") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.lSamples = 768000001; })
                                         << QStringLiteral("Number of points out of range.");
}

// For a configuration of 8 slots of 1 ms, averaged once.
inline void addTimeslotCheckRows()
{
    QTest::addColumn<TslChange>("fChange");
    QTest::addColumn<QString>("sError");
    QTest::addColumn<QString>("sSent");
    QTest::newRow("16 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 16; }) << QString()
                              << "SENS:POW:TSL:AVG:COUN 16";
    QTest::newRow("0 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 0; })
                             << QStringLiteral("Number of slots out of range.") << QString();
    QTest::newRow("17 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 17; })
                              << QStringLiteral("Number of slots out of range.") << QString();
    QTest::newRow("exclusions sum to the width") << TslChange([](CDeviceZrmZ::TslConfig& c) {
        c.dExclStart = 0.5e-3;
        c.dExclEnd = 0.5e-3;
    }) << QStringLiteral("Exclude time (start) out of range.") << QString();
    QTest::newRow("averaging 0") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iAvgCount = 0; }) << QString()
                                 << "SENS:AVER:COUN 1";
    QTest::newRow("averaging 65537") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iAvgCount = 65537; })
                                     << QStringLiteral("Average filter count out of range.") << QString();
}

// Compares what the set-up of the current row did with the row: its result,
// the check texts among what it logged, what the sensor received and the
// device's mode afterwards (iPassMode when it passed).
inline void verifyCheckRow(bool bResult, const QStringList& cLog, const QStringList& cSent, int iMode, int iPassMode,
                           const QString& sSent = QString())
{
    QFETCH(QString, sError);
    QCOMPARE(bResult, sError.isEmpty());
    QCOMPARE(cLog.filter(QRegularExpression("range\\.$")), sError.isEmpty() ? QStringList() : QStringList{sError});
    // A refused configuration sends nothing and leaves the mode.
    QCOMPARE(iMode, sError.isEmpty() ? iPassMode : 0);
    if (!sError.isEmpty())
        QCOMPARE(cSent, QStringList());
    else
        QVERIFY2(sSent.isEmpty() ? !cSent.isEmpty() : cSent.contains(sSent), qPrintable(cSent.join('|')));
}
