#pragma once

#include <QString>

class QDomDocument;

// The first part of the project cRead that cWritten, the project the program
// writes after loading cRead, does not hold as it was read: an element, an
// attribute, a text, a comment or an instruction, named by its path, such
// as "SCP/Panel/Entry[2]" or "SCP/Version/@Script". Empty when cWritten
// holds all of cRead; the XML declaration, which names the encoding only,
// and elements that cWritten adds are no loss.
QString firstUnwritten(const QDomDocument& cRead, const QDomDocument& cWritten);
