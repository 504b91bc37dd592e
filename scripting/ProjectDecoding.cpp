#include "ProjectDecoding.h"

#include <QTextCodec>
#include <QXmlStreamReader>

bool decodeProject(const QByteArray& baBytes, QString& sText, QString& sError, int& iLine, int& iColumn)
{
    // The prolog alone: the reader stops at the root element, before any
    // content could be expanded. It decodes the whole of the bytes first.
    QXmlStreamReader cReader(baBytes);
    QString sEncoding;
    while (!cReader.atEnd() && cReader.readNext() != QXmlStreamReader::StartElement) {
        if (cReader.tokenType() == QXmlStreamReader::StartDocument)
            sEncoding = cReader.documentEncoding().toString();
        else if (cReader.tokenType() == QXmlStreamReader::DTD && cReader.text().contains(QLatin1Char('[')))
            cReader.raiseError(QStringLiteral("a document type that declares entities or elements of its own is "
                                              "not read"));
    }
    if (cReader.hasError()) {
        sError = cReader.errorString();
        iLine = int(cReader.lineNumber());
        iColumn = int(cReader.columnNumber());
        return false;
    }
    // The reader has refused an encoding that it does not know.
    QTextCodec* pCodec = QTextCodec::codecForUtfText(baBytes, nullptr);
    if (!pCodec)
        pCodec = QTextCodec::codecForName(sEncoding.isEmpty() ? QByteArray("UTF-8") : sEncoding.toLatin1());
    QTextCodec::ConverterState cState;
    sText = pCodec->toUnicode(baBytes.constData(), baBytes.size(), &cState);
    // Unicode's own encodings count the bytes they cannot decode; the others
    // put U+FFFD in their place alone, a character none of their bytes means.
    const int iMib = pCodec->mibEnum();
    const bool bUnicode = iMib == 106 || (iMib >= 1013 && iMib <= 1019);
    const int iBroken = sText.indexOf(QChar(QChar::ReplacementCharacter));
    if (cState.invalidChars > 0 || cState.remainingChars > 0 || (!bUnicode && iBroken >= 0)) {
        sError = QStringLiteral("bytes that are not %1 text").arg(QString::fromLatin1(pCodec->name()));
        const QStringRef sBefore = sText.leftRef(iBroken >= 0 ? iBroken : sText.size());
        iLine = sBefore.count(QLatin1Char('\n')) + 1;
        iColumn = sBefore.size() - sBefore.lastIndexOf(QLatin1Char('\n'));
        sText.clear();
        return false;
    }
    return true;
}
