/*
 * Gives a tree view and a table view the same setup through setUpView() in their constructors, and
 * drops the selection when a view loses the focus. The tree can also stretch the first column of
 * its second-level rows on request.
 */
#include "QCustomViews.h"

namespace {

void setUpView(QAbstractItemView& cView)
{
    cView.setMouseTracking(true);
    cView.setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                          | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    cView.setSelectionBehavior(QAbstractItemView::SelectItems);
    cView.setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace

QCustomTreeView::QCustomTreeView(QWidget* pParent)
    : QTreeView(pParent)
{
    setUpView(*this);
}

void QCustomTreeView::updateIndexSpan(const QModelIndex&)
{
    QAbstractItemModel* pModel = model();
    if (!pModel)
        return;
    // Only rows present now are spanned, so rows added later need another call; rows below the
    // second level are left alone.
    for (int r = 0; r < pModel->rowCount(); ++r) {
        const QModelIndex cEntry = pModel->index(r, 0);
        if (!cEntry.isValid())
            continue;
        for (int iChild = 0; iChild < pModel->rowCount(cEntry); ++iChild)
            setFirstColumnSpanned(iChild, cEntry, true);
    }
}

void QCustomTreeView::focusOutEvent(QFocusEvent* pEvent)
{
    QTreeView::focusOutEvent(pEvent);
    // clearSelection() leaves the current index in place.
    clearSelection();
}

QCustomTableView::QCustomTableView(QWidget* pParent)
    : QTableView(pParent)
{
    setUpView(*this);
}

void QCustomTableView::focusOutEvent(QFocusEvent* pEvent)
{
    QTableView::focusOutEvent(pEvent);
    clearSelection();
}
