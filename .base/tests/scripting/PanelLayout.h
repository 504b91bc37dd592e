/*
 * Builds a panel element in memory from a list of entries and hands it to the editor, so a test
 * can describe a layout without a project file.
 */
#pragma once

#include "EditWidget.h"

#include <QDomDocument>
#include <QList>
#include <QRect>
#include <QString>

// One element of a hand-written layout.
struct LayoutEntry
{
    QString sType;
    QRect cRect;
    // Defaults for tests that care only about type and position.
    QString sReference = QStringLiteral("Ref?");
    QString sComment = QStringLiteral("Comment?");
};

// Loads the entries into the editor as a project's "Panel" element would.
inline void loadLayout(EditWidget& cEditor, const QList<LayoutEntry>& lstEntries)
{
    QDomDocument cDocument;
    // Not appended to the document, which serves only to create elements; the editor gets the
    // element itself.
    QDomElement ePanel = cDocument.createElement(QStringLiteral("Panel"));
    for (const LayoutEntry& cEntry : lstEntries) {
        QDomElement eEntry = cDocument.createElement(QStringLiteral("Entry"));
        eEntry.setAttribute(QStringLiteral("Type"), cEntry.sType);
        eEntry.setAttribute(QStringLiteral("Ref"), cEntry.sReference);
        eEntry.setAttribute(QStringLiteral("Comm"), cEntry.sComment);
        // The rectangle is stored as corner and size, not as two corners.
        eEntry.setAttribute(QStringLiteral("Rx"), cEntry.cRect.x());
        eEntry.setAttribute(QStringLiteral("Ry"), cEntry.cRect.y());
        eEntry.setAttribute(QStringLiteral("Rw"), cEntry.cRect.width());
        eEntry.setAttribute(QStringLiteral("Rh"), cEntry.cRect.height());
        ePanel.appendChild(eEntry);
    }
    cEditor.loadElements(ePanel);
}
