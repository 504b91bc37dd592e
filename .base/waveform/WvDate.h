#pragma once

#include <QByteArray>
#include <QDateTime>

namespace wvformat {

// The local date and time that the writers put into their DATE tags.
QDateTime writingTime();
// A valid time fixes what writingTime() gives, for tests; an invalid one
// returns to the system clock. Set it before a writer runs.
void setWritingTime(const QDateTime& cTime);
// "{DATE:yyyy-mm-dd;hh:mm:ss}"
QByteArray dateTag(const QDateTime& cTime);

} // namespace wvformat
