#pragma once

#include <QByteArray>
#include <QtGlobal>

// The ustar header block: building one for a file or folder entry and reading
// its text and number fields.
class CTarHeader
{
public:
    static constexpr int s_iBlockSize = 512;

    // Offsets and widths of the fields that the archive code reads.
    enum Field {
        NameAt = 0, NameWidth = 100,
        SizeAt = 124, SizeWidth = 12,
        ChecksumAt = 148, ChecksumWidth = 8,
        TypeAt = 156,
        MagicAt = 257, MagicWidth = 6,
        VersionAt = 263, VersionWidth = 2,
        PrefixAt = 345, PrefixWidth = 155
    };

    // Header of a file of lSize bytes or of a folder (bFolder, size 0). A size
    // or time whose octal form needs more than 11 digits is not cut to fit:
    // the header then grows past one block and the caller refuses it.
    static QByteArray build(const QByteArray& cName, bool bFolder, quint64 lSize, quint64 lTime);

    // Sum of the block's bytes taken unsigned, the checksum field counted as blanks.
    static quint32 checksum(const QByteArray& cBlock);

    // Text of a field up to its first NUL.
    static QByteArray text(const QByteArray& cBlock, int iAt, int iWidth);

    // Octal number of a field's text; blanks around it are allowed and an
    // empty text reads as 0. False when the text is not an octal number.
    static bool octal(const QByteArray& cText, qint64& lValue);

private:
    CTarHeader() = delete;
};
