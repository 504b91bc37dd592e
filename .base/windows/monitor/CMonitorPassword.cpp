/*
 * Creates and checks password records that carry their own salt and iteration count. makeForm()
 * writes such a record; matches() parses it, derives a key from the candidate with the same salt
 * and count, and compares the two keys. Since the count is read from the record, changing the
 * default leaves existing records usable.
 */
#include "CMonitorPassword.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QLatin1String s_sScheme("pbkdf2-sha256");
constexpr int s_iSaltBytes = 16;
constexpr int s_iKeyBytes = 32;

struct ParsedForm
{
    int iIterations = 0;
    QByteArray cSalt;
    QByteArray cKey;
};

bool parse(const QString& sForm, ParsedForm* pForm)
{
    const QStringList lstParts = sForm.split(QLatin1Char('$'));
    // Base64 text contains no "$", so a well-formed record splits into exactly four parts.
    if (lstParts.size() != 4 || lstParts[0] != s_sScheme)
        return false;
    bool bOk = false;
    pForm->iIterations = lstParts[1].toInt(&bOk);
    // The upper bound limits how long matches() can be kept busy by the count in a record.
    if (!bOk || pForm->iIterations < 1 || pForm->iIterations > CMonitorPassword::s_iMaxIterations)
        return false;
    const auto eOptions = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    const auto cSalt = QByteArray::fromBase64Encoding(lstParts[2].toLatin1(), eOptions);
    const auto cKey = QByteArray::fromBase64Encoding(lstParts[3].toLatin1(), eOptions);
    // The salt may have any length but zero, whereas the key must have the 32 bytes that derive()
    // produces.
    if (!cSalt || !cKey || cSalt.decoded.isEmpty() || cKey.decoded.size() != s_iKeyBytes)
        return false;
    pForm->cSalt = cSalt.decoded;
    pForm->cKey = cKey.decoded;
    return true;
}

QByteArray derive(const QString& sPassword, const QByteArray& cSalt, int iIterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, sPassword.toUtf8(), cSalt, iIterations,
                                              s_iKeyBytes);
}

bool equalInConstantTime(const QByteArray& cA, const QByteArray& cB)
{
    if (cA.size() != cB.size())
        return false;
    unsigned char uDiff = 0;
    // Differing bits are collected instead of returning at the first mismatch: 0x41 against 0x43
    // leaves 0x02 set, whatever the later bytes are.
    for (int i = 0; i < cA.size(); ++i)
        uDiff |= static_cast<unsigned char>(cA[i] ^ cB[i]);
    return uDiff == 0;
}

} // namespace

// A count outside 1 to s_iMaxIterations gives a record that isForm() and matches() refuse.
QString CMonitorPassword::makeForm(const QString& sPassword, int iIterations)
{
    QByteArray cSalt(s_iSaltBytes, Qt::Uninitialized);
    // fillRange() counts 32-bit words, here 16 / 4 = 4, so the salt size must stay a multiple of
    // 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(cSalt.data()), s_iSaltBytes / 4);
    const QByteArray cKey = derive(sPassword, cSalt, iIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(s_sScheme)
        .arg(iIterations)
        .arg(QString::fromLatin1(cSalt.toBase64()), QString::fromLatin1(cKey.toBase64()));
}

bool CMonitorPassword::isForm(const QString& sForm)
{
    ParsedForm cForm;
    return parse(sForm, &cForm);
}

bool CMonitorPassword::matches(const QString& sForm, const QString& sCandidate)
{
    ParsedForm cForm;
    if (!parse(sForm, &cForm))
        return false;
    return equalInConstantTime(derive(sCandidate, cForm.cSalt, cForm.iIterations), cForm.cKey);
}
