/*
 * Assembles a 512-byte ustar header by appending its fields in order, and takes fields out of such
 * a block again. The layout rests on each appended piece having its exact width, so an oversized
 * value shifts everything behind it and shows in the total length. The checksum is worked out
 * last, over the otherwise finished block.
 */
#include "CTarHeader.h"

namespace {

// cText filled with NUL up to iWidth.
QByteArray padded(const QByteArray& cText, int iWidth)
{
    // A text longer than iWidth gives a negative count, which adds nothing; the text is not cut.
    return cText + QByteArray(iWidth - cText.size(), '\0');
}

// iDigits octal digits with leading zeros, more when the value needs them, and a NUL.
QByteArray octalField(quint64 lValue, int iDigits)
{
    // With 11 digits, 1000 becomes "00000001750" and a NUL, 12 bytes in all.
    return QByteArray::number(lValue, 8).rightJustified(iDigits, '0') + '\0';
}

const QByteArray s_cZeroNumber = QByteArray("0000000") + '\0';

} // namespace

QByteArray CTarHeader::build(const QByteArray& cName, bool bFolder, quint64 lSize, quint64 lTime)
{
    QByteArray cHeader;
    cHeader.reserve(s_iBlockSize);
    cHeader += padded(cName, NameWidth);
    cHeader += QByteArray("0000664") + '\0';     // mode, for folders too
    cHeader += s_cZeroNumber;                    // uid
    cHeader += s_cZeroNumber;                    // gid
    cHeader += octalField(bFolder ? 0 : lSize, 11);
    cHeader += octalField(lTime, 11);
    // The fields so far take 100 + 3 * 8 + 2 * 12 = 148 bytes, which equals ChecksumAt.
    const int iChecksumAt = cHeader.size();
    cHeader += QByteArray(ChecksumWidth, ' ');
    cHeader += bFolder ? '5' : '0';
    cHeader += QByteArray(100, '\0');            // link name
    cHeader += padded("ustar", MagicWidth);
    cHeader += "00";
    cHeader += padded("root", 32);               // user name
    cHeader += padded("root", 32);               // group name
    cHeader += s_cZeroNumber;                    // device major
    cHeader += s_cZeroNumber;                    // device minor
    cHeader += QByteArray(PrefixWidth, '\0');
    cHeader += QByteArray(s_iBlockSize - (PrefixAt + PrefixWidth), '\0');
    // Seven digits and a NUL replace the eight blanks, so the length is kept. A header of another
    // length is returned without a checksum.
    if (cHeader.size() == s_iBlockSize)
        cHeader.replace(iChecksumAt, ChecksumWidth, octalField(checksum(cHeader), 7));
    return cHeader;
}

quint32 CTarHeader::checksum(const QByteArray& cBlock)
{
    quint32 iSum = 0;
    for (int i = 0; i < s_iBlockSize && i < cBlock.size(); ++i) {
        const bool bChecksumField = i >= ChecksumAt && i < ChecksumAt + ChecksumWidth;
        // Without the cast to quint8, a byte such as 0xE9 could count as -23 instead of 233 where
        // char is signed.
        iSum += bChecksumField ? quint32(' ') : quint32(quint8(cBlock.at(i)));
    }
    return iSum;
}

QByteArray CTarHeader::text(const QByteArray& cBlock, int iAt, int iWidth)
{
    const QByteArray cField = cBlock.mid(iAt, iWidth);
    const int iNul = cField.indexOf('\0');
    // A field filled to its full width has no NUL and is taken whole.
    return iNul < 0 ? cField : cField.left(iNul);
}

bool CTarHeader::octal(const QByteArray& cText, qint64& lValue)
{
    const QByteArray cTrimmed = cText.trimmed();
    if (cTrimmed.isEmpty()) {
        lValue = 0;
        return true;
    }
    bool bOk = false;
    lValue = cTrimmed.toLongLong(&bOk, 8);
    return bOk;
}
