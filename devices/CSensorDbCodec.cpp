/*
 * Turns sensor database text into the bytes the database file holds and back, and supplies the
 * cipher key. encode pads, encrypts and then masks; decode takes the mask off first and then
 * decrypts, so a change to one needs the matching change in the other. Both use the key given to
 * the constructor.
 */
#include "CSensorDbCodec.h"

#include "CUserSettings.h"
#include "Tracer.h"

#include <algorithm>

namespace {

const char s_pszKeySetting[] = "SensorDatabase/sensordb.key";
const char s_pszDefaultKey[] = "Kq3w!Lp9^Tz7&Mn2_Vb5~Xc8=Hs4#Jd6%R";

// The XOR mask of byte i is s_ucMaskStart + i * s_ucMaskStep, modulo 256.
const quint8 s_ucMaskStart = 0xA5;
const quint8 s_ucMaskStep = 0x3D;

} // namespace

CSensorDbCodec::CSensorDbCodec(const QByteArray& cKey)
{
    m_cCrypto.setKey(cKey);
}

QByteArray CSensorDbCodec::keyBytes(const QByteArray& cText)
{
    return cText + '\0';
}

QByteArray CSensorDbCodec::defaultKey()
{
    return keyBytes(QByteArray(s_pszDefaultKey));
}

QByteArray CSensorDbCodec::keyFromSettings()
{
    CUserSettings cSettings = CUserSettings::ofUser(QStringLiteral("settings"));
    const QVariant cValue = cSettings->value(QLatin1String(s_pszKeySetting));
    // An unset key falls back without a log entry, unlike an invalid one below.
    if (!cValue.isValid())
        return defaultKey();
    const QString sKey = cValue.toString();
    // With its zero byte the key must fit the cipher's 4 to 56 bytes.
    const bool bPrintable = std::all_of(sKey.cbegin(), sKey.cend(),
                                        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (!bPrintable || sKey.size() < 3 || sKey.size() > 55) {
        Tracer::Error(tr("The setting %1 of %2 is no valid sensor database key (3 to 55 printable ASCII "
                         "characters); using the default key.")
                          .arg(QLatin1String(s_pszKeySetting), cSettings.fileName()));
        return defaultKey();
    }
    return keyBytes(sKey.toLatin1());
}

// XOR with the same mask undoes itself, so encode and decode share this routine. The mask runs
// 0xA5, 0xE2, 0x1F and so on, wrapping at 256.
void CSensorDbCodec::scramble(QByteArray& cData)
{
    quint8 ucMask = s_ucMaskStart;
    for (char& c : cData) {
        c = char(quint8(c) ^ ucMask);
        ucMask = quint8(ucMask + s_ucMaskStep);
    }
}

QByteArray CSensorDbCodec::encode(QByteArray cText) const
{
    // 13 bytes get (8 - 5) % 8 = 3 spaces; for 16 the outer modulo turns 8 into 0. decode leaves
    // the spaces in its result.
    const int iPadding = (8 - cText.size() % 8) % 8;
    cText.append(iPadding, ' ');
    m_cCrypto.encrypt(cText);
    scramble(cText);
    return cText;
}

QByteArray CSensorDbCodec::decode(QByteArray cData) const
{
    scramble(cData);
    m_cCrypto.decrypt(cData);
    return cData;
}
