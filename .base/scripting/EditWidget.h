#pragma once

#include "cItem.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

// The panel editor: the layout area onto which panel types are dragged from
// the palette and where they are moved and resized on a 20-pixel grid. Each
// element owns the 20-pixel caption strip above it. setupWidget builds the
// real panels of the layout. GUI thread only.
class EditWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EditWidget(QWidget* pParent = nullptr);

    // Empties the layout and ends any drag; emits nothing.
    void clear();
    // Deletes every child of pContainer, then builds one panel and one caption
    // per element of a known type and sizes pContainer around the layout.
    void setupWidget(QWidget* pContainer);

    // One "Entry" per element appended to ePanel, in layout order.
    void saveElements(QDomDocument& cDocument, QDomElement& ePanel);
    // Replaces the layout by the entries below ePanel; entries without a type,
    // at a negative position or smaller than 20 pixels are dropped.
    void loadElements(QDomElement& ePanel);

    const QList<cItem>& elements() const { return items; }
    int selectedElement() const { return selectedIndex; }

    // Index of the first element whose rectangle or caption strip holds the point; -1 for none.
    int findItem(const QPoint& cPoint) const;
    // 1 top-right, 2 top-left, 3 bottom-right, 4 bottom-left corner of cRect near the event; -1 for none.
    int getCorner(QMouseEvent* pEvent, const QRect& cRect);
    QRect targetSquare(const QPoint& cPoint) const;
    QPoint snapToGrid(const QPoint& cPoint) const;

signals:
    // The layout, or an element's geometry, reference or comment, has changed.
    void config_updated();

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    enum DragMode { DragIdle = 0, DragTopRight = 1, DragTopLeft = 2, DragBottomRight = 3, DragBottomLeft = 4, DragMove = 5 };

    // Asks for a new text; true when it was changed.
    bool editText(const QString& sLabel, QString& sText);
    void hover(const QPoint& cPoint, QMouseEvent* pEvent);

    QList<cItem> items;     // painting order; the earliest element wins a hit
    int selectedIndex = -1;
    int dragIndex = -1;
    int dragMode = DragIdle;
    QRect dragStartRect;
    QPoint dragStartPos;    // global
};
