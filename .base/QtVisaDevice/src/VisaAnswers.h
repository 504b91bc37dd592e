#pragma once
// Answers of an instrument to "*IDN?", ":SYST:ERR?" and "*OPT?", read from
// their text alone.
#include <QString>
#include <QStringList>

namespace visaanswer {

// The fields of an identification answer "<company>,<model>,<serial>,<firmware>";
// the firmware version without the prefix before its "-" and without what
// follows a blank (a "HEQ" model keeps the part before the "-").
struct CIdentity
{
    QString sCompany;
    QString sModel;
    QString sSerialField;
    QString sFirmware;
};
CIdentity parseIdentity(const QString& sAnswer);

// The serial number of a serial field "<part number>/<serial>": the serial when
// the part before the "/" is a dotted part number, else that part; with
// bDotsRemoved the part before the "/" without its dots.
QString serialNumber(const QString& sSerialField, bool bDotsRemoved);

// The code of an error queue answer "<code>,"<text>"": 0 for "no error" and for an
// answer that starts with no number.
int errorCode(const QString& sAnswer);

// The options of an options answer, blanks removed, split at the commas.
QStringList optionList(const QString& sAnswer);

} // namespace visaanswer
