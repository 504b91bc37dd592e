/*
 * Supplies the time for the writers' DATE tags, from the system clock or from one shared value
 * that overrides it, and formats the tag.
 */
#include "WvDate.h"

#include <QString>

namespace wvformat {

namespace {

QDateTime& fixedTime()
{
    static QDateTime s_cFixed;
    return s_cFixed;
}

} // namespace

QDateTime writingTime()
{
    // A default QDateTime is invalid, so the clock is used until a time is set.
    return fixedTime().isValid() ? fixedTime() : QDateTime::currentDateTime();
}

void setWritingTime(const QDateTime& cTime)
{
    fixedTime() = cTime;
}

QByteArray dateTag(const QDateTime& cTime)
{
    const QDate cDate = cTime.date();
    const QTime cClock = cTime.time();
    return QString::asprintf("{DATE:%04d-%02d-%02d;%02d:%02d:%02d}", cDate.year(), cDate.month(), cDate.day(),
                             cClock.hour(), cClock.minute(), cClock.second())
        .toLatin1();
}

} // namespace wvformat
