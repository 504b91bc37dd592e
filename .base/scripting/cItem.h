#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

// One element of a script's panel layout: a panel of a type at a place, the
// reference by which the script addresses it and the caption shown above it.
struct cItem
{
    cItem(const QString& sType, const QPixmap& cPixmap, const QRect& cRect)
        : pixmap(cPixmap)
        , rect(cRect)
        , type(sType)
        , reference(QStringLiteral("Ref?"))
        , comment(QStringLiteral("Comment?"))
    {
    }

    QPixmap pixmap;     // the palette image of the type, drawn in the editor
    QRect rect;         // the same in the editor and in the panel area
    QString type;       // "Numeric", "Bar", "Trace", "Graph", "Table" or "Text"
    QString reference;
    QString comment;
};
