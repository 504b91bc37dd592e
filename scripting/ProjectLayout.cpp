/*
 * Walks the project as read beside the project as written and stops at the first part that the
 * written one lacks. firstUnwritten checks the document type and the nodes outside the root, then
 * hands both roots to unwritten, which calls itself for child elements and lengthens the path on
 * the way down. Only the read tree is walked, so additions in the written one are not looked at.
 */
#include "ProjectLayout.h"

#include <QDomDocument>
#include <QHash>

namespace {

// The character data directly in eElement, CDATA sections as text.
QString ownText(const QDomElement& eElement)
{
    QString sText;
    for (QDomNode cChild = eElement.firstChild(); !cChild.isNull(); cChild = cChild.nextSibling()) {
        if (cChild.isText())
            sText += cChild.toCharacterData().data();
    }
    return sText;
}

QString nodeStep(const QDomNode& cNode)
{
    return cNode.isComment() ? QStringLiteral("comment()") : QStringLiteral("processing-instruction()");
}

QString unwritten(const QDomElement& eRead, const QDomElement& eWritten, const QString& sPath)
{
    const QDomNamedNodeMap cAttributes = eRead.attributes();
    for (int i = 0; i < cAttributes.count(); ++i) {
        const QDomAttr cAttribute = cAttributes.item(i).toAttr();
        // attribute() gives an empty string for a missing name, so hasAttribute() is needed to
        // notice the loss of an attribute whose value was empty.
        if (!eWritten.hasAttribute(cAttribute.name()) || eWritten.attribute(cAttribute.name()) != cAttribute.value())
            return sPath + QStringLiteral("/@") + cAttribute.name();
    }
    // The n-th child of a name matches the n-th of that name: the order of
    // different names is not read.
    QHash<QString, int> hashSeen;
    for (QDomNode cChild = eRead.firstChild(); !cChild.isNull(); cChild = cChild.nextSibling()) {
        if (cChild.isText())
            continue;
        if (!cChild.isElement())
            return sPath + QLatin1Char('/') + nodeStep(cChild);
        const QString sTag = cChild.nodeName();
        // The third Entry gets iIndex 2: two steps along the written siblings find its partner,
        // and its path ends in Entry[3].
        const int iIndex = hashSeen[sTag]++;
        const QString sChildPath =
            sPath + QLatin1Char('/') + sTag + (iIndex == 0 ? QString() : QStringLiteral("[%1]").arg(iIndex + 1));
        QDomElement eMatch = eWritten.firstChildElement(sTag);
        for (int i = 0; i < iIndex && !eMatch.isNull(); ++i)
            eMatch = eMatch.nextSiblingElement(sTag);
        if (eMatch.isNull())
            return sChildPath;
        const QString sLost = unwritten(cChild.toElement(), eMatch, sChildPath);
        if (!sLost.isEmpty())
            return sLost;
    }
    // Compared as one string, so text that moved across a child element is no loss: "a", element,
    // "b" equals "ab", element.
    if (ownText(eRead) != ownText(eWritten))
        return sPath + QStringLiteral("/text()");
    return QString();
}

} // namespace

QString firstUnwritten(const QDomDocument& cRead, const QDomDocument& cWritten)
{
    const QDomDocumentType cType = cRead.doctype();
    if (!cType.name().isEmpty()
        && (cType.name() != cWritten.doctype().name() || !cType.publicId().isEmpty() || !cType.systemId().isEmpty()))
        return QStringLiteral("!DOCTYPE");
    // QDom keeps the XML declaration as a processing instruction with the target xml, hence the
    // exception.
    for (QDomNode cNode = cRead.firstChild(); !cNode.isNull(); cNode = cNode.nextSibling()) {
        if (cNode.isComment()
            || (cNode.isProcessingInstruction() && cNode.toProcessingInstruction().target() != QLatin1String("xml")))
            return nodeStep(cNode);
    }
    const QDomElement eRead = cRead.documentElement();
    const QDomElement eWritten = cWritten.documentElement();
    if (eRead.tagName() != eWritten.tagName())
        return eRead.tagName();
    return unwritten(eRead, eWritten, eRead.tagName());
}
