/*
 * Packs a palette image and a type name into one byte array under a private MIME format and
 * unpacks them again. Both directions must stream the two values in the same order. acceptDrag
 * looks at the format alone, so a drag it accepts can still fail in decode.
 */
#include "CElementMime.h"

#include <QDataStream>

namespace CElementMime {

QString format()
{
    return QStringLiteral("lma_scripting/element");
}

QMimeData* encode(const QPixmap& cPixmap, const QString& sType)
{
    QByteArray baData;
    QDataStream cStream(&baData, QIODevice::WriteOnly);
    cStream << cPixmap << sType;
    auto* pData = new QMimeData;
    pData->setData(format(), baData);
    return pData;
}

bool decode(const QMimeData* pData, QPixmap& cPixmap, QString& sType)
{
    if (!pData || !pData->hasFormat(format()))
        return false;
    QDataStream cStream(pData->data(format()));
    QPixmap cReadPixmap;
    QString sReadType;
    cStream >> cReadPixmap >> sReadType;
    // The stream status is sticky, so one test covers both reads.
    if (cStream.status() != QDataStream::Ok)
        return false;
    cPixmap = cReadPixmap;
    sType = sReadType;
    return true;
}

void acceptDrag(QDragMoveEvent* pEvent)
{
    if (pEvent->mimeData()->hasFormat(format())) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

} // namespace CElementMime
