#pragma once

#include "Crypto.h"

#include <QByteArray>
#include <QCoreApplication>

// The encipherment of the sensor database file: the text filled up with
// blanks to a multiple of 8 bytes, enciphered with Blowfish in ECB mode and
// scrambled with a running XOR mask. The file has no header of its own.
//
// The key is the setting "SensorDatabase/sensordb.key" of the settings file
// "settings", a text of printable ASCII characters (by default the shipped
// key), used with its terminating zero byte. The build writes the shipped file
// with the default key; who changes the setting rebuilds the database with
// the option "--update-db".
class CSensorDbCodec
{
    Q_DECLARE_TR_FUNCTIONS(CSensorDbCodec)

public:
    // Files are read up to this size.
    static constexpr qint64 s_lMaxFileSize = 268435456;

    // cKey: the key bytes as handed to the cipher (4 to 56 bytes).
    explicit CSensorDbCodec(const QByteArray& cKey);

    static QByteArray defaultKey();
    // The key setting; the default key when it is missing, or, with an error
    // in the log, when it cannot serve as a key.
    static QByteArray keyFromSettings();

    QByteArray encode(QByteArray cText) const;
    // A length that is not a multiple of 8 is only unscrambled.
    QByteArray decode(QByteArray cData) const;

private:
    static QByteArray keyBytes(const QByteArray& cText);
    static void scramble(QByteArray& cData);

    Crypto m_cCrypto;
};
