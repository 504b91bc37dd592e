#pragma once

#include "CZrmZDeviceDb.h"

#include <QCoreApplication>

// Reads the text form of the sensor database.
//
// Lines of at most 512 characters (a longer one goes on as the next line);
// tabs count as blanks and "//" starts a comment. Optional header lines
// ".PRODUCT" (must name "Lumetra"), ".FILE" (must name "Sensor DB") and
// ".VERSION" stand anywhere. A block starts with ".LIST", then a line of keys
// separated by blanks, a line with one type per key ("STR", "INT" or "DBL",
// optionally "," and a decimal exponent applied to "DBL" values), then one
// row per sensor type, the simulated sensor first, fields separated by ","
// and optionally quoted. Empty fields do not count.
class CSensorDbParser
{
    Q_DECLARE_TR_FUNCTIONS(CSensorDbParser)

public:
    static constexpr int s_iMaxLineLength = 512;

    // The keys of all blocks in the order of the text; false with the
    // message (naming the 1-based line) in sError and cEntries empty when the
    // text is not a valid database.
    static bool parse(const QString& sText, QList<CZrmZDeviceDb::DbEntry>& cEntries, QString& sError);

private:
    // The value of a header line: the text after its first blank.
    static QString headerValue(const QString& sLine);
    static void setType(CZrmZDeviceDb::DbEntry& cEntry, const QString& sToken);
    static QVariant convert(const CZrmZDeviceDb::DbEntry& cEntry, QString sField);
};
