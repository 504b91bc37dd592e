/*
 * Holds the naming rules of waveform tags for reading and writing. For reading, it finds the next
 * tag, takes the byte count from a data tag's name and looks up the file type. For writing, it
 * names the control lists and makes free text fit into a tag. The functions share no changing
 * state.
 */
#include "WvFormat.h"

#include "Tracer.h"

namespace wvformat {

namespace {

const CFileType s_aFileTypes[] = {
    { "KUX-MWV", QT_TRANSLATE_NOOP("VkFileIO", "KUX Multi-Segment Waveform"), VkFileIO::WV_KUX_MSEG },
    { "KUX-WV", QT_TRANSLATE_NOOP("VkFileIO", "KUX Waveform File"), VkFileIO::WV_KUX },
    { "UXE-WV", QT_TRANSLATE_NOOP("VkFileIO", "UXE Waveform File"), VkFileIO::WV_UXE },
    { "DYK-WV", QT_TRANSLATE_NOOP("VkFileIO", "DYK Waveform File"), VkFileIO::WV_DYK },
    { "KUX-DL", QT_TRANSLATE_NOOP("VkFileIO", "KUX data list"), VkFileIO::WV_UNKNOWN },
    { "KUX-CL", QT_TRANSLATE_NOOP("VkFileIO", "KUX control list"), VkFileIO::WV_UNKNOWN },
    { "WV-ADD", QT_TRANSLATE_NOOP("VkFileIO", "UBRO, DAWK additional waveform file"), VkFileIO::WV_UBRO },
    { "YQ300-WV", QT_TRANSLATE_NOOP("VkFileIO", "YQ300 waveform file"), VkFileIO::WV_YQ300 },
    { "WV", QT_TRANSLATE_NOOP("VkFileIO", "UBRO, DAWK waveform file"), VkFileIO::WV_UBRO },
    { "RAW16LE", QT_TRANSLATE_NOOP("VkFileIO", "LOJ .wvh file"), VkFileIO::WV_UNKNOWN },
};

} // namespace

// Compares the whole name with case, so "WV" does not match "KUX-WV". The result points into the
// static table and is null for an unlisted type.
const CFileType* findFileType(const QString& sType)
{
    for (const CFileType& cType : s_aFileTypes) {
        if (sType == QLatin1String(cType.pszType))
            return &cType;
    }
    return nullptr;
}

// Leaves the stream just behind the brace and skips what comes before it, such as padding blanks.
bool skipToTagStart(QDataStream& cStream)
{
    char cByte = 0;
    while (cStream.readRawData(&cByte, 1) == 1) {
        if (cByte == '{')
            return true;
    }
    return false;
}

qint64 dataTagCount(const QString& sName)
{
    const int iDash = sName.lastIndexOf(QLatin1Char('-'));
    // No dash, a dash at either end or more than 18 digits gives -1. Any 18-digit number fits into
    // a qint64, so the sum below cannot overflow.
    if (iDash <= 0 || iDash == sName.size() - 1 || sName.size() - iDash - 1 > 18)
        return -1;
    qint64 lCount = 0;
    for (int i = iDash + 1; i < sName.size(); ++i) {
        const QChar cDigit = sName.at(i);
        if (cDigit < QLatin1Char('0') || cDigit > QLatin1Char('9'))
            return -1;
        // "WAVEFORM-401" goes through 4 and 40 to 401.
        lCount = lCount * 10 + (cDigit.unicode() - '0');
    }
    return lCount;
}

const char* controlListName(int iList)
{
    static const char* const s_apszNames[] = { "MARKER LIST 1", "MARKER LIST 2", "MARKER LIST 3", "MARKER LIST 4",
                                               TAG_BURST_LIST, TAG_LEVATT_LIST, TAG_CWMODE_LIST, TAG_HOP_LIST };
    // The mask keeps the index within the eight names; 8 wraps to the first.
    return s_apszNames[iList & 7];
}

QByteArray tagText(const QString& sText, const QString& sWhat)
{
    QByteArray cBytes;
    cBytes.reserve(sText.size());
    bool bReplaced = false;
    for (const QChar cChar : sText) {
        const ushort iCode = cChar.unicode();
        // Latin-1 characters pass, except control characters and the braces that delimit tags.
        // Each QChar gives one byte, so the length stays the same.
        const bool bFits = iCode < 0x100 && iCode >= 0x20 && !(iCode >= 0x7F && iCode < 0xA0) && iCode != '{'
                           && iCode != '}';
        cBytes.append(bFits ? char(iCode) : '?');
        bReplaced = bReplaced || !bFits;
    }
    if (bReplaced)
        Tracer::Warning(VkFileIO::tr("%1 holds characters that a waveform tag cannot hold; they are written as '?'.")
                            .arg(sWhat));
    return cBytes;
}

} // namespace wvformat
