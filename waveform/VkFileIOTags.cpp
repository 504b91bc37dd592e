// Reading, skipping and copying one tag's content, byte by byte.
#include "BufferedIO.h"
#include "VkFileIO.h"
#include "WvFormat.h"

#include "Tracer.h"

#include <QDataStream>
#include <QVector>

namespace {

// Passes over or collects what stands between a tag's name and its "}", leaving the stream just
// behind the last byte used. readTagContentUntilChar gathers text up to a delimiter, while
// dumpTagContent and copyTagContent search for the "}" byte by byte. skipOrCopyTag chooses between
// that search and a counted run, because the data of a counted tag may themselves contain "}". A
// copy gets the content without the closing "}", which is consumed but not written.
constexpr int s_iCopyChunk = 65536;

bool readByte(QDataStream& cStream, char& cByte)
{
    return cStream.readRawData(&cByte, 1) == 1;
}

bool isContentByte(char cByte)
{
    return uchar(cByte) >= 0x20 && uchar(cByte) <= 0x7D;
}

} // namespace

bool VkFileIO::readTagContentUntilChar(QDataStream& cStream, QString& sContent, char cDelimiter, bool& bTagEnd,
                                       int& iBytesRead)
{
    iBytesRead = 0;
    bTagEnd = false;
    sContent.clear();
    sContent.reserve(wvformat::s_iTagContentLimit);
    char cByte = 0;
    bool bGot = false;
    while ((bGot = readByte(cStream, cByte)) && cByte == ' ') {
    }
    // The skipped blanks stay out of the count; it starts with the first other byte.
    ++iBytesRead;
    if (!bGot || cStream.status() != QDataStream::Ok)
        return false;
    bTagEnd = cByte == '}';
    if (cByte == cDelimiter || bTagEnd)
        return true;
    sContent.append(QChar(uchar(cByte)));
    for (;;) {
        // Data that end after the first character still count as success, with bTagEnd left false,
        // so bTagEnd tells whether the "}" was met.
        if (!readByte(cStream, cByte))
            return true;
        ++iBytesRead;
        bTagEnd = cByte == '}';
        if (!isContentByte(cByte) || cByte == cDelimiter || bTagEnd)
            return true;
        // Tested after the end conditions, so a content of exactly 32768 characters passes if a
        // delimiter follows; one more content byte is an error.
        if (sContent.size() >= wvformat::s_iTagContentLimit)
            return Tracer::Error(tr("Tag content exceeds limit."));
        sContent.append(QChar(uchar(cByte)));
    }
}

bool VkFileIO::readTagContent(QDataStream& cStream, QString& sContent)
{
    bool bTagEnd = false;
    int iBytesRead = 0;
    return readTagContentUntilChar(cStream, sContent, '}', bTagEnd, iBytesRead);
}

bool VkFileIO::dumpTagContent(QDataStream& cStream)
{
    char cByte = 0;
    while (readByte(cStream, cByte)) {
        if (cByte == '}')
            return true;
    }
    return Tracer::Error(tr("Invalid tag. '}' is missing."));
}

bool VkFileIO::copyTagContent(QDataStream& cStream, BufferedIO& cTarget)
{
    char cByte = 0;
    while (readByte(cStream, cByte)) {
        if (cByte == '}')
            return true;
        if (!cTarget.write(cByte))
            return false;
    }
    return Tracer::Error(tr("Invalid tag. '}' is missing."));
}

bool VkFileIO::skipOrCopyTag(QDataStream& cStream, const QString& sName, BufferedIO* pTarget)
{
    const qint64 lCount = wvformat::dataTagCount(sName);
    if (lCount < 1)
        return pTarget ? copyTagContent(cStream, *pTarget) : dumpTagContent(cStream);

    char cByte = ' ';
    while (cByte == ' ') {
        if (!readByte(cStream, cByte))
            return Tracer::Error(tr("Invalid tag. '}' is missing."));
        if (cByte == '}')
            return true;
        // Blanks and the first other byte are copied here, so copyTagContent below goes on with
        // the byte after them.
        if (pTarget && !pTarget->write(cByte))
            return false;
    }
    if (cByte != '#')
        return pTarget ? copyTagContent(cStream, *pTarget) : dumpTagContent(cStream);

    // The count takes in the "#" and every data byte, whatever their values.
    QVector<char> cChunk(s_iCopyChunk);
    // The "#" is already read, hence the minus one: WAVEFORM-41 leaves 40 data bytes, passed in
    // one part.
    for (qint64 lRest = lCount - 1; lRest > 0;) {
        const int iPart = int(qMin<qint64>(lRest, s_iCopyChunk));
        if (pTarget) {
            if (cStream.readRawData(cChunk.data(), iPart) != iPart)
                return Tracer::Error(tr("Invalid tag. '}' is missing."));
            if (!pTarget->writeBytes(unsigned(iPart), cChunk.data()))
                return false;
        } else if (cStream.skipRawData(iPart) != iPart) {
            return Tracer::Error(tr("Invalid tag. '}' is missing."));
        }
        lRest -= iPart;
    }
    if (!readByte(cStream, cByte) || cByte != '}')
        return Tracer::Error(tr("Invalid tag. '}' is missing."));
    return true;
}
