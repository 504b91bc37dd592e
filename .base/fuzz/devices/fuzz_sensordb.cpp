// Feeds arbitrary bytes to the sensor database reader, as the text form and as the
// enciphered file, and checks the outcome: a refused text yields no keys and a
// message naming its line, an accepted one unique keys; deciphering and
// enciphering again gives back a file of whole cipher blocks unchanged.
//
// Input: the first byte chooses the form (even: text, odd: enciphered file), the
// rest is the file.

#include "CSensorDbCodec.h"
#include "CSensorDbParser.h"
#include "FuzzCheck.h"
#include "FuzzQuiet.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    if (iSize == 0)
        return 0;
    static const CSensorDbCodec s_cCodec(CSensorDbCodec::defaultKey());
    QByteArray cFile(reinterpret_cast<const char*>(pData + 1), int(iSize - 1));
    if (pData[0] & 1) {
        const QByteArray cText = s_cCodec.decode(cFile);
        check(cText.size() == cFile.size());
        if (cFile.size() % 8 == 0)
            check(s_cCodec.encode(cText) == cFile);
        cFile = cText;
    }

    QList<CZrmZDeviceDb::DbEntry> cEntries;
    cEntries.append(CZrmZDeviceDb::DbEntry{QStringLiteral("left-over"), CZrmZDeviceDb::TYPE_INT, 0, {1}});
    QString sError;
    if (!CSensorDbParser::parse(QString::fromLocal8Bit(cFile), cEntries, sError)) {
        check(cEntries.isEmpty() && sError.contains(QLatin1String("Line")));
        return 0;
    }
    QSet<QString> cNames;
    for (const CZrmZDeviceDb::DbEntry& cEntry : cEntries) {
        check(!cEntry.sName.isEmpty() && !cNames.contains(cEntry.sName));
        cNames.insert(cEntry.sName);
    }
    return 0;
}
