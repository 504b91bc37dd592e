#pragma once

#include <QDragMoveEvent>
#include <QMimeData>
#include <QPixmap>
#include <QString>

// The drag data of a panel type travelling from the palette to the panel
// editor: the palette image and the type name in a QDataStream.
namespace CElementMime {

QString format();  // "lma_scripting/element"

// New drag data holding the image and the type name; the caller owns it.
QMimeData* encode(const QPixmap& cPixmap, const QString& sType);

// Reads the image and the type name back; false, with both left as they were,
// when the data lacks the format or does not read back whole.
bool decode(const QMimeData* pData, QPixmap& cPixmap, QString& sType);

// Accepts a drag that carries the format as a copy and ignores any other.
void acceptDrag(QDragMoveEvent* pEvent);

} // namespace CElementMime
