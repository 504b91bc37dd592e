#pragma once

#include "CInstrConfig.h"

#include <QAbstractItemModel>
#include <QList>

// The list of VISA connections as a two-level tree: one row per entry with the
// columns sensor, enabled, interface and comment, and under column 0 of each entry
// four detail rows (user name, resource string, options, firmware). Qt::UserRole
// answers the editor kind of a cell: 6 for the enabled check box, 2 for text. The
// model keeps its own copy of the list and changes only the enabled flags.
class CInstrModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum EditorKind { EditorText = 2, EditorCheckBox = 6 };

    explicit CInstrModel(QObject* parent = nullptr);

    void setDataList(const QList<CInstrConfig>& list);
    void resetData();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QSize span(const QModelIndex& index) const override;

    QList<CInstrConfig> m_cDataList;

private:
    QVariant topLevelData(const QModelIndex& index, int role) const;
    QVariant detailData(const QModelIndex& index, int role) const;
};
