#pragma once

// The waveform file format shared by the readers and writers: tag names, file
// types, the coding of sample words and the control byte.

#include "VkFileIO.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace wvformat {

// Control byte: one per sample position, bit k = control line k.
enum E_CONTROL_BIT : quint8 {
    CONTROL_MARKER1 = 0x01,
    CONTROL_MARKER2 = 0x02,
    CONTROL_MARKER3 = 0x04,
    CONTROL_MARKER4 = 0x08,
    CONTROL_BURST = 0x10,
    CONTROL_LEVATT1 = 0x20,
    CONTROL_CWMODE = 0x40,
    CONTROL_HOP = 0x80
};

// Tag names as the writers spell them.
constexpr const char* TAG_TYPE = "TYPE";
constexpr const char* TAG_COMMENT = "COMMENT";
constexpr const char* TAG_COPYRIGHT = "COPYRIGHT";
constexpr const char* TAG_DATE = "DATE";
constexpr const char* TAG_SYSTEM = "SYSTEM";
constexpr const char* TAG_CLOCK = "CLOCK";
constexpr const char* TAG_CLOCK_MARKER = "CLOCK MARKER";
constexpr const char* TAG_LEVEL_OFFS = "LEVEL OFFS";
constexpr const char* TAG_SAMPLES = "SAMPLES";
constexpr const char* TAG_CONTROL_LENGTH = "CONTROL LENGTH";
constexpr const char* TAG_RESOLUTION = "RESOLUTION";
constexpr const char* TAG_WAVEFORM = "WAVEFORM";
constexpr const char* TAG_MARKER_LIST = "MARKER LIST ";
constexpr const char* TAG_BURST_LIST = "BURST LIST";
constexpr const char* TAG_LEVATT_LIST = "LEVATT LIST 1";
constexpr const char* TAG_CWMODE_LIST = "CWMODE LIST";
constexpr const char* TAG_HOP_LIST = "HOP LIST";
constexpr const char* TAG_CONTROL_LIST_WIDTH = "CONTROL LIST WIDTH";
constexpr const char* TAG_SEGMENT_COUNT = "MWV_SEGMENT_COUNT";
constexpr const char* TAG_SEGMENT_START = "MWV_SEGMENT_START";
constexpr const char* TAG_SEGMENT_LENGTH = "MWV_SEGMENT_LENGTH";
constexpr const char* TAG_SEGMENT_CLOCK = "MWV_SEGMENT_CLOCK";
constexpr const char* TAG_SEGMENT_DURATION = "MWV_SEGMENT_DURATION";
constexpr const char* TAG_SEGMENT_LEVEL_OFFS = "MWV_SEGMENT_LEVEL_OFFS";
constexpr const char* TAG_SEGMENT_LEVEL_MODE = "MWV_SEGMENT_LEVEL_MODE";
constexpr const char* TAG_SEGMENT_CLOCK_MODE = "MWV_SEGMENT_CLOCK_MODE";
constexpr const char* TAG_SEGMENT_FILES = "MWV_SEGMENT_FILES";
constexpr const char* TAG_SEGMENT_SETTINGS_FILE = "MWV_SEGMENT_SETTINGS_FILE";

// Bytes of one I/Q sample in a WAVEFORM tag: the I word, then the Q word.
constexpr int s_iSampleBytes = 4;
// The most characters of a tag's content that the readers take.
constexpr int s_iTagContentLimit = 32768;
// The most segments a multi-segment file can have: what one segment list tag can
// name, a digit and a comma each. It bounds the segment table that a file's header
// can ask the reader for.
constexpr int s_iMaxSegments = (s_iTagContentLimit + 1) / 2;

// One file type of the TYPE tag.
struct CFileType
{
    const char* pszType;          // the text before the ","
    const char* pszDescription;   // as the file information shows it
    VkFileIO::E_WV_TYPE eType;    // as the reader takes it; WV_UNKNOWN: not read
};
// The file type of a TYPE text (compared exactly), or null.
const CFileType* findFileType(const QString& sType);

// Sample words, full scale 1.0. Each coding takes an integer from the word
// and scales it; both steps are templates, so that a run of words decodes in
// vector lanes with the same arithmetic as one word.
struct CSignedCoding
{
    template <typename T> static T integer(T iWord) { return (iWord ^ 0x8000) - 0x8000; }
    template <typename T> static T scale(T dValue) { return dValue / 32768.0; }
};
struct COffset16Coding
{
    template <typename T> static T integer(T iWord) { return iWord - 0x8000; }
    template <typename T> static T scale(T dValue) { return dValue / 32767.0; }
};
// Bits 1 and 0 are marker bits.
struct COffset14Coding
{
    template <typename T> static T integer(T iWord) { return iWord & 0xFFFC; }
    template <typename T> static T scale(T dValue) { return (dValue - 32768.5) / 32000.0; }
};
// Bit 15 is a marker bit, bit 0 unused.
struct CYq300Coding
{
    template <typename T> static T integer(T iWord) { return (iWord & 0x7FFE) >> 1; }
    template <typename T> static T scale(T dValue) { return (dValue - 8192.0) / 8192.0; }
};
template <class TCoding>
inline double decode(quint16 iWord)
{
    return TCoding::scale(double(TCoding::integer(int(iWord))));
}
// A word of a file of the type; b16Bit for WV files with a 16-bit RESOLUTION.
inline double decodeWord(VkFileIO::E_WV_TYPE eType, bool b16Bit, quint16 iWord)
{
    switch (eType) {
    case VkFileIO::WV_UBRO:
        return b16Bit ? decode<COffset16Coding>(iWord) : decode<COffset14Coding>(iWord);
    case VkFileIO::WV_YQ300:
        return decode<CYq300Coding>(iWord);
    default:
        return decode<CSignedCoding>(iWord);
    }
}

// Sample words as the writers code them. Values beyond full scale are
// clipped; a value that is not a number is written as positive full scale.
// Signed: v * 32767 + 0.5 truncated toward zero, so -1.0 becomes -32766.
inline quint16 encodeSigned(double dValue)
{
    if (std::isnan(dValue) || dValue > 1.0)
        return 0x7FFF;
    if (dValue < -1.0)
        return 0x8001;
    return quint16(qint16(qint32(dValue * 32767.0 + 0.5)));
}
// Offset binary around 32768, full scale 768 to 64768.
inline quint16 encodeOffset(double dValue)
{
    if (std::isnan(dValue) || dValue > 1.0)
        return 0xFD00;
    if (dValue < -1.0)
        return 0x0300;
    return quint16(quint32(dValue * 32000.0 + 32768.0 + 0.5));
}
// Offset binary with bits 1 and 0, the marker bits, cleared.
inline quint16 encodeOffsetNoMarkers(double dValue)
{
    return quint16(encodeOffset(dValue) & 0xFFFCu);
}

// A floating-point tag value: six significant digits in the form of %g.
inline QByteArray number(double dValue)
{
    return QString::fromLatin1("%1").arg(dValue, 0, 'g', 6).toLatin1();
}

// The name of control list k (0 to 7): bit k of the control byte.
const char* controlListName(int iList);

// A caller's text for a tag: characters outside Latin-1, "{", "}" and
// control characters would end or break the tag and are written as "?",
// with a warning that names the text (sWhat).
QByteArray tagText(const QString& sText, const QString& sWhat);

// Reads up to and including the next "{"; false when the data end first.
bool skipToTagStart(QDataStream& cStream);

// A data tag's name "<word>-<n>": the count n, or -1 for any other name.
qint64 dataTagCount(const QString& sName);

} // namespace wvformat
