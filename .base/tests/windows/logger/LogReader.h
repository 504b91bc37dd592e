/*
 * Runs a Python script on a saved log in a process of its own and turns the JSON it prints into a
 * table that tests can compare. The file is thus read by code that shares nothing with the writer.
 * The caller's locale decides which decimal and group signs the script is told to expect. A
 * failure is returned as text in the table, so callers look at the error before the values.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QStringList>

// A ';'-separated file as Python's csv module reads it (readlog.py), with
// its numbers parsed in the notation of a locale.
struct CLogTable
{
    QString sError; // empty when the file read as a table
    int iFields = 0;
    QStringList lstHeader;
    QStringList lstDates;
    QList<QList<double>> lstValues;
    QStringList lstStatus;
};

// sMode "datalog" for the logger's file, "chart" for the chart's saved data.
inline CLogTable readLog(const QString& sFile, const QString& sMode = QStringLiteral("datalog"),
                         const QLocale& cLocale = QLocale::system())
{
    CLogTable cTable;
    QProcess cPython;
    // The group sign is passed only where the locale writes one; otherwise the script gets an
    // empty string. A German locale, for example, has a comma as decimal sign and a point for
    // groups.
    const bool bGrouped = !(cLocale.numberOptions() & QLocale::OmitGroupSeparator) && cLocale.language() != QLocale::C;
    const QString sGroup = bGrouped ? QString(cLocale.groupSeparator()) : QString();
    // Both paths are macros that must expand to string literals, because QStringLiteral takes
    // nothing else.
    cPython.start(QStringLiteral(LUMETRA_PYTHON3), {QStringLiteral(LUMETRA_LOG_READER), sFile, sMode,
                                              QString(cLocale.decimalPoint()), sGroup});
    // Waits without a time limit. A script that could not be started or that crashed ends up here,
    // while one that ran and refused the file is handled below by its exit code.
    if (!cPython.waitForFinished(-1) || cPython.exitStatus() != QProcess::NormalExit) {
        cTable.sError = QStringLiteral("python3 did not run: ") + cPython.errorString();
        return cTable;
    }
    if (cPython.exitCode() != 0) {
        cTable.sError = QString::fromUtf8(cPython.readAllStandardError()).trimmed();
        return cTable;
    }
    const QJsonObject cJson = QJsonDocument::fromJson(cPython.readAllStandardOutput()).object();
    cTable.iFields = cJson.value(QStringLiteral("fields")).toInt();
    for (const QJsonValue& v : cJson.value(QStringLiteral("header")).toArray())
        cTable.lstHeader << v.toString();
    for (const QJsonValue& v : cJson.value(QStringLiteral("dates")).toArray())
        cTable.lstDates << v.toString();
    for (const QJsonValue& v : cJson.value(QStringLiteral("status")).toArray())
        cTable.lstStatus << v.toString();
    for (const QJsonValue& cRow : cJson.value(QStringLiteral("values")).toArray()) {
        QList<double> lstRow;
        for (const QJsonValue& v : cRow.toArray())
            lstRow << v.toDouble();
        cTable.lstValues << lstRow;
    }
    return cTable;
}
