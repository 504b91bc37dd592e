#pragma once

#include <QByteArray>
#include <QString>

// Decodes baBytes into sText in the encoding that their byte-order mark or
// XML declaration names, UTF-8 when neither does. False, with the parser's
// message and position, when the bytes before the root element are not XML,
// name an encoding that cannot be read, do not follow the rules of their
// encoding, or declare a document type with an internal subset, whose
// entities could make a small file expand without bound.
bool decodeProject(const QByteArray& baBytes, QString& sText, QString& sError, int& iLine, int& iColumn);
