/*
 * Fills the shared list once, from the command line and then the options file. The first object
 * needs an existing QCoreApplication.
 */
#include "QArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

QStringList QArguments::s_cArgList;

QArguments::QArguments()
{
    if (!s_cArgList.isEmpty())
        return;
    s_cArgList = QCoreApplication::arguments();

    QFile cFile(QDir::homePath() + QStringLiteral("/.lmaoptions.txt"));
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream cStream(&cFile);
    QString sLine;
    while (cStream.readLineInto(&sLine)) {
        // Case counts here but not in contains(), so "-Log" and "-log" can both be stored.
        if (!s_cArgList.contains(sLine, Qt::CaseSensitive))
            s_cArgList.append(sLine);
    }
}

QStringList QArguments::getArguments()
{
    return s_cArgList;
}

bool QArguments::contains(const QString& sOption)
{
    return s_cArgList.contains(sOption, Qt::CaseInsensitive);
}
