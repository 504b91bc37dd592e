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
    sText = pCodec->toUnicode(baBytes);
    return true;
}
