#pragma once

#include <QString>

// Finds the ends of an FTP server's replies among its lines: a reply in several
// lines starts with "xyz-" and ends with the line that starts with "xyz ".
class CFtpReplyEnd
{
public:
    // True for the line that ends a reply, which alone is to be handled.
    bool endsReply(const QString& sLine);
    // Forgets a reply in several lines still open.
    void clear() { m_sOpenCode.clear(); }

private:
    // The code of a reply in several lines, until its last line comes.
    QString m_sOpenCode;
};
