#pragma once

#include <QTableView>
#include <QTreeView>

// Views for the cell delegate CListDelegate: mouse tracking on, editing on
// current-item change, double click, click on a selected item and any key,
// single items in single selection; losing the focus clears the selection.
class QCustomTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit QCustomTreeView(QWidget* pParent = nullptr);

    // Spans the first column of every detail row over the whole width; the
    // argument is not used.
    void updateIndexSpan(const QModelIndex& index = QModelIndex());

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;
};

// The table twin of QCustomTreeView; the only view in which the delegate
// handles clicks on the arrows of a drawn spin box.
class QCustomTableView : public QTableView
{
    Q_OBJECT

public:
    explicit QCustomTableView(QWidget* pParent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;
};
