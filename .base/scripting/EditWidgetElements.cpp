/*
 * Converts the layout to and from XML attributes, one child element per item. Both directions use
 * the same seven attribute names, so a renamed one must change in both. The pixmap is not written;
 * loading obtains it again from the type.
 */
#include "EditWidget.h"

#include "CPanelTypes.h"

namespace {

constexpr int s_iMinSide = 20;

} // namespace

void EditWidget::saveElements(QDomDocument& cDocument, QDomElement& ePanel)
{
    for (const cItem& cElement : qAsConst(items)) {
        QDomElement eEntry = cDocument.createElement(QStringLiteral("Entry"));
        eEntry.setAttribute(QStringLiteral("Type"), cElement.type);
        eEntry.setAttribute(QStringLiteral("Ref"), cElement.reference);
        eEntry.setAttribute(QStringLiteral("Comm"), cElement.comment);
        eEntry.setAttribute(QStringLiteral("Rx"), cElement.rect.left());
        eEntry.setAttribute(QStringLiteral("Ry"), cElement.rect.top());
        eEntry.setAttribute(QStringLiteral("Rw"), cElement.rect.width());
        eEntry.setAttribute(QStringLiteral("Rh"), cElement.rect.height());
        ePanel.appendChild(eEntry);
    }
}

// The tag name is not checked. A text or comment node converts to a null element with an empty
// type and is skipped, and a missing number reads as 0, so an absent width drops the entry.
void EditWidget::loadElements(QDomElement& ePanel)
{
    // The repaint requested by clear() is deferred to the event loop, so it already shows the
    // entries appended below.
    clear();
    for (QDomNode cNode = ePanel.firstChild(); !cNode.isNull(); cNode = cNode.nextSibling()) {
        const QDomElement eEntry = cNode.toElement();
        const QString sType = eEntry.attribute(QStringLiteral("Type"));
        const QRect cRect(eEntry.attribute(QStringLiteral("Rx")).toInt(), eEntry.attribute(QStringLiteral("Ry")).toInt(),
                          eEntry.attribute(QStringLiteral("Rw")).toInt(), eEntry.attribute(QStringLiteral("Rh")).toInt());
        if (sType.isEmpty() || cRect.left() < 0 || cRect.top() < 0 || cRect.width() < s_iMinSide
            || cRect.height() < s_iMinSide)
            continue;
        cItem cElement(sType, CPanelTypes::pixmap(sType), cRect);
        cElement.reference = eEntry.attribute(QStringLiteral("Ref"));
        cElement.comment = eEntry.attribute(QStringLiteral("Comm"));
        items.append(cElement);
    }
}
