/*
 * Offers type images as icons and starts a copy drag for the current one. addItem stores the image
 * and the type name under two user roles, and startDrag reads the same roles to build the mime
 * data that the editor decodes on a drop.
 */
#include "ItemList.h"

#include "CElementMime.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>

ItemList::ItemList(QWidget* pParent)
    : QListWidget(pParent)
{
    // Set first, because switching the view mode also changes the view's drag and drop settings.
    setViewMode(QListView::IconMode);
    setIconSize(QSize(60, 60));
    setSpacing(10);
    setDragEnabled(true);
    setAcceptDrops(false);
}

void ItemList::addItem(QPixmap cPixmap, QString sType, QString sToolTip)
{
    auto* pItem = new QListWidgetItem(this);
    pItem->setIcon(QIcon(cPixmap));
    pItem->setData(Qt::UserRole, cPixmap);
    pItem->setData(Qt::UserRole + 1, sType);
    pItem->setToolTip(sToolTip);
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
}

void ItemList::startDrag(Qt::DropActions /*eSupportedActions*/)
{
    QListWidgetItem* pItem = currentItem();
    if (!pItem)
        return;
    const QPixmap cPixmap = pItem->data(Qt::UserRole).value<QPixmap>();
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(CElementMime::encode(cPixmap, pItem->data(Qt::UserRole + 1).toString()));
    // Holds the image by its centre: 60 by 60 gives (30, 30).
    pDrag->setHotSpot(QPoint(cPixmap.width() / 2, cPixmap.height() / 2));
    pDrag->setPixmap(cPixmap);
    pDrag->exec(Qt::CopyAction);
}

void ItemList::dragEnterEvent(QDragEnterEvent* pEvent)
{
    CElementMime::acceptDrag(pEvent);
}

void ItemList::dragMoveEvent(QDragMoveEvent* pEvent)
{
    CElementMime::acceptDrag(pEvent);
}

// Refuses the drop, so the base class gets no chance to insert or move items.
void ItemList::dropEvent(QDropEvent* pEvent)
{
    pEvent->ignore();
}
