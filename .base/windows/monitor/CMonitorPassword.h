#pragma once

#include <QString>

// The stored form of the limit monitor server's password: a salted
// PBKDF2-HMAC-SHA256 key, "pbkdf2-sha256$<iterations>$<salt>$<key>" with salt
// and key in base64. The password itself is never kept.
class CMonitorPassword
{
public:
    static constexpr int s_iIterations = 100000;
    // A form asking for more rounds is refused.
    static constexpr int s_iMaxIterations = 1000000;

    // A new form of sPassword with a fresh 16-byte salt from the system's
    // random generator; two forms of one password differ.
    static QString makeForm(const QString& sPassword, int iIterations = s_iIterations);
    // The text is a form that matches() can check.
    static bool isForm(const QString& sForm);
    // sCandidate is the password of sForm; derived keys are compared in
    // constant time. A form that does not parse matches nothing.
    static bool matches(const QString& sForm, const QString& sCandidate);

private:
    CMonitorPassword() = delete;
};
