/*
 * Lets the user arrange panel elements by dropping, dragging, resizing, deleting and relabelling
 * them, and paints the result. The mouse handlers share one state: a press records the hit
 * element, its rectangle and the global mouse position, moves derive a new rectangle from that
 * record, and a release ends the drag. Drop positions and drag distances are cut to the grid
 * before use. A completed change is announced with config_updated once the list is up to date;
 * intermediate moves emit nothing.
 */
#include "EditWidget.h"

#include "CColorRepository.h"
#include "CElementMime.h"
#include "CTextInput.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <cstdlib>

namespace {

constexpr int s_iGrid = 20;
constexpr int s_iDropWidth = 80;
constexpr int s_iDropHeight = 60;
constexpr int s_iMinWidth = 60;
constexpr int s_iMinHeight = 40;
constexpr int s_iCornerReach = 10;
constexpr int s_iCaption = 20;
constexpr int s_iHandle = 5;

// Integer division cuts toward zero, so a distance of 39 gives 20, -39 gives -20, and anything
// from -19 to 19 gives 0.
int gridStep(int iDelta)
{
    return iDelta / s_iGrid * s_iGrid;
}

QRect captionStrip(const QRect& cRect)
{
    return QRect(cRect.left(), cRect.top() - s_iCaption, cRect.width(), s_iCaption);
}

// Shared by painting and double-click handling, so the reference is edited exactly where it is
// drawn.
QRect lowerHalf(const QRect& cRect)
{
    return QRect(cRect.left(), cRect.top() + cRect.height() / 2, cRect.width(), cRect.height() / 2);
}

QPen solidPen(const QColor& cColor)
{
    return QPen(cColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QColor color(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

} // namespace

EditWidget::EditWidget(QWidget* pParent)
    : QWidget(pParent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held, and hover could not
    // set the cursor.
    setMouseTracking(true);
    update();
}

void EditWidget::clear()
{
    items.clear();
    selectedIndex = -1;
    dragIndex = -1;
    dragMode = DragIdle;
    dragStartRect = QRect();
    dragStartPos = QPoint(0, 0);
    update();
}

int EditWidget::findItem(const QPoint& cPoint) const
{
    for (int i = 0; i < items.size(); ++i) {
        const QRect& cRect = items.at(i).rect;
        if (cRect.contains(cPoint) || captionStrip(cRect).contains(cPoint))
            return i;
    }
    return -1;
}

// Adds the horizontal and vertical distance to each corner: 4 and 5 pixels off make 9 and hit, 5
// and 5 make 10 and miss. A hit is a DragMode value, so mousePressEvent can store it as it is; -1
// must stay outside that enum.
int EditWidget::getCorner(QMouseEvent* pEvent, const QRect& cRect)
{
    const QPoint p = pEvent->localPos().toPoint();
    auto near = [&p](int iX, int iY) { return std::abs(p.y() - iY) + std::abs(p.x() - iX) < s_iCornerReach; };
    if (near(cRect.right(), cRect.top()))
        return DragTopRight;
    if (near(cRect.left(), cRect.top()))
        return DragTopLeft;
    if (near(cRect.right(), cRect.bottom()))
        return DragBottomRight;
    if (near(cRect.left(), cRect.bottom()))
        return DragBottomLeft;
    return -1;
}

QPoint EditWidget::snapToGrid(const QPoint& cPoint) const
{
    return QPoint(gridStep(cPoint.x()), gridStep(cPoint.y()));
}

// A drop at (95, 47) yields the rectangle at (80, 40), 80 wide and 60 high.
QRect EditWidget::targetSquare(const QPoint& cPoint) const
{
    return QRect(snapToGrid(cPoint), QSize(s_iDropWidth, s_iDropHeight));
}

void EditWidget::dragEnterEvent(QDragEnterEvent* pEvent)
{
    CElementMime::acceptDrag(pEvent);
}

void EditWidget::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    update();
    pEvent->accept();
}

void EditWidget::dragMoveEvent(QDragMoveEvent* pEvent)
{
    CElementMime::acceptDrag(pEvent);
}

void EditWidget::dropEvent(QDropEvent* pEvent)
{
    QPixmap cPixmap;
    QString sType;
    if (!CElementMime::decode(pEvent->mimeData(), cPixmap, sType)) {
        pEvent->ignore();
        return;
    }
    items.append(cItem(sType, cPixmap, targetSquare(pEvent->posF().toPoint())));
    selectedIndex = items.size() - 1;
    update();
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
    emit config_updated();
}

void EditWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete && selectedIndex >= 0 && selectedIndex < items.size()) {
        // Removal shifts the indexes of later elements, so both stored indexes are dropped rather
        // than left pointing at a neighbour.
        items.removeAt(selectedIndex);
        selectedIndex = -1;
        dragIndex = -1;
        update();
        emit config_updated();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

// Clears both indexes first, so a press on empty ground deselects and leaves later moves to hover.
// The repaint follows with the release.
void EditWidget::mousePressEvent(QMouseEvent* pEvent)
{
    dragIndex = -1;
    selectedIndex = -1;
    const int i = findItem(pEvent->localPos().toPoint());
    if (i == -1)
        return;
    selectedIndex = dragIndex = i;
    dragStartPos = pEvent->screenPos().toPoint();
    dragStartRect = items.at(i).rect;
    const int iCorner = getCorner(pEvent, dragStartRect);
    dragMode = iCorner == -1 ? int(DragMove) : iCorner;
}

// Each rectangle is computed from the start rectangle and the whole distance since the press, so
// cut-off remainders do not add up over many small moves: three moves of 15 pixels total 45 and
// shift by 40.
void EditWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (dragIndex < 0 || selectedIndex < 0 || dragIndex >= items.size()) {
        hover(pEvent->localPos().toPoint(), pEvent);
        return;
    }
    const QPoint cDelta = pEvent->screenPos().toPoint() - dragStartPos;
    const int iDx = gridStep(cDelta.x());
    const int iDy = gridStep(cDelta.y());
    int iLeft = dragStartRect.left();
    int iTop = dragStartRect.top();
    int iRight = dragStartRect.right();
    int iBottom = dragStartRect.bottom();
    switch (dragMode) {
    case DragTopRight:
        iTop += iDy;
        iRight += iDx;
        break;
    case DragTopLeft:
        iLeft += iDx;
        iTop += iDy;
        break;
    case DragBottomRight:
        iRight += iDx;
        iBottom += iDy;
        break;
    case DragBottomLeft:
        iLeft += iDx;
        iBottom += iDy;
        break;
    case DragMove:
        iLeft += iDx;
        iRight += iDx;
        iTop += iDy;
        iBottom += iDy;
        break;
    default:
        return;
    }
    const QRect cRect(QPoint(iLeft, iTop), QPoint(iRight, iBottom));
    // A rectangle below 60 by 40 is not taken over and the last accepted one stays: an element 80
    // wide dragged inward by 39 shrinks to 60, while at 40 the width would be 40 and is refused.
    if (cRect.width() >= s_iMinWidth && cRect.height() >= s_iMinHeight) {
        items[dragIndex].rect = cRect;
        update();
    }
}

void EditWidget::hover(const QPoint& cPoint, QMouseEvent* pEvent)
{
    const int i = findItem(cPoint);
    if (i == -1)
        setCursor(Qt::ArrowCursor);
    else if (getCorner(pEvent, items.at(i).rect) != -1)
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(Qt::OpenHandCursor);
}

void EditWidget::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    // Read before the reset below, since it tells whether this release ends a press on an element.
    // After a double click the index is already -1, so the closing release emits nothing.
    const bool bPressed = dragIndex != -1;
    dragIndex = -1;
    dragMode = DragIdle;
    update();
    if (bPressed)
        emit config_updated();
}

// Chooses the text by the place hit: for an element at top 100 with height 60, rows 80 to 99 edit
// the comment, rows 130 to 159 the reference, and rows 100 to 129 only select.
void EditWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    dragIndex = -1;
    selectedIndex = -1;
    const QPoint cPoint = pEvent->localPos().toPoint();
    const int i = findItem(cPoint);
    if (i == -1)
        return;
    selectedIndex = i;
    const QRect cRect = items.at(i).rect;
    bool bChanged = false;
    if (captionStrip(cRect).contains(cPoint))
        bChanged = editText(tr("New Comment:"), items[i].comment);
    else if (lowerHalf(cRect).contains(cPoint))
        bChanged = editText(tr("New Reference:"), items[i].reference);
    if (bChanged) {
        emit config_updated();
        update();
    }
}

bool EditWidget::editText(const QString& sLabel, QString& sText)
{
    const CTextInput::Answer cAnswer = CTextInput::getText(this, tr("Edit Entry"), sLabel, QLineEdit::Normal, sText);
    // A missing or blank answer leaves sText as it was.
    if (!cAnswer || cAnswer->trimmed().isEmpty())
        return false;
    sText = cAnswer->trimmed();
    return true;
}

void EditWidget::paintEvent(QPaintEvent* pEvent)
{
    QPainter cPainter(this);
    const QRect cArea = pEvent->rect();
    cPainter.setBrush(QBrush(color(CColorRepository::AppBackgroundWindow), Qt::SolidPattern));
    cPainter.setPen(solidPen(color(CColorRepository::AppBorders)));
    cPainter.drawRoundedRect(QRect(cArea.left(), cArea.top(), cArea.width() - 1, cArea.height() - 1), 5, 5,
                             Qt::AbsoluteSize);

    const QColor cText = color(CColorRepository::GridLines);
    const QColor cSelected = color(CColorRepository::CursorLine);
    const QBrush cFill(color(CColorRepository::MarkedBackground), Qt::SolidPattern);
    for (int i = 0; i < items.size(); ++i) {
        const cItem& cElement = items.at(i);
        const QRect& r = cElement.rect;
        const QColor cFrame = i == selectedIndex ? cSelected : cText;
        cPainter.setBrush(cFill);
        cPainter.setPen(solidPen(cFrame));
        cPainter.drawRect(r);
        cPainter.fillRect(QRect(r.left(), r.top(), s_iHandle, s_iHandle), cFrame);
        // drawRect puts the right outline at right() + 1, so starting at right() - 3 makes the
        // 5-pixel handle end flush with it: right 179 gives 176 to 180.
        cPainter.fillRect(QRect(r.right() - 3, r.top(), s_iHandle, s_iHandle), cFrame);
        cPainter.fillRect(QRect(r.right() - 3, r.bottom() - 3, s_iHandle, s_iHandle), cFrame);
        cPainter.fillRect(QRect(r.left() + 1, r.bottom() - 3, s_iHandle, s_iHandle), cFrame);
        cPainter.drawPixmap(r.left() + 5, r.top() + 5, cElement.pixmap);
        cPainter.setPen(solidPen(cText));
        cPainter.drawText(captionStrip(r), Qt::AlignLeft | Qt::AlignVCenter, cElement.comment);
        cPainter.drawText(lowerHalf(r), Qt::AlignCenter, cElement.reference);
    }
}
