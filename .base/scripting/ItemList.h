#pragma once

#include <QListWidget>
#include <QPixmap>
#include <QString>

// The palette of panel types beside the panel editor: icons that are dragged
// onto the editor. It takes no drops itself.
class ItemList : public QListWidget
{
    Q_OBJECT

public:
    explicit ItemList(QWidget* pParent = nullptr);

    // Appends one entry: the image, the type name it creates and its tool tip.
    void addItem(QPixmap cPixmap, QString sType, QString sToolTip);

protected:
    void startDrag(Qt::DropActions eSupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
};
