/*
 * Judges lines one at a time and keeps the open code between calls, so lines must come in order.
 */
#include "CFtpReplyEnd.h"

bool CFtpReplyEnd::endsReply(const QString& sLine)
{
    if (!m_sOpenCode.isEmpty()) {
        if (!sLine.startsWith(m_sOpenCode + QLatin1Char(' ')))
            return false;
        m_sOpenCode.clear();
        return true;
    }
    if (sLine.size() > 3 && sLine.at(3) == QLatin1Char('-')) {
        m_sOpenCode = sLine.left(3);
        return false;
    }
    return true;
}
