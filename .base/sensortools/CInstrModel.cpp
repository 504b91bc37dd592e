/*
 * Presents a flat list of entries as a tree of two levels for Qt item views. The level is coded in
 * each index: internal id 0 marks an entry row, and a detail row carries its entry's row plus 1.
 * index() writes this code and parent() reverses it. Methods that read an entry test it before
 * they use row(), which means the entry on one level and the kind of detail on the other. They
 * also check the entry's row against the list size, since an index may be older than the list.
 */
#include "CInstrModel.h"

#include <QSize>

namespace {

constexpr int s_iColumns = 4;
constexpr int s_iDetailRows = 4;
constexpr int s_iEnabledColumn = 1;

// An invalid index also has id 0 and passes as top level, so callers test isValid() where it
// matters.
bool isDetail(const QModelIndex& index)
{
    return index.internalId() != 0;
}

} // namespace

CInstrModel::CInstrModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void CInstrModel::setDataList(const QList<CInstrConfig>& list)
{
    beginResetModel();
    // QList shares its data implicitly; if both lists already share it, the assignment would
    // change nothing.
    if (!list.isSharedWith(m_cDataList))
        m_cDataList = list;
    endResetModel();
}

// Makes views fetch everything again without touching the list, for example after m_cDataList was
// edited directly.
void CInstrModel::resetData()
{
    beginResetModel();
    endResetModel();
}

QModelIndex CInstrModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0)
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    if (isDetail(parent) || row >= s_iDetailRows || column > 1)
        return QModelIndex();
    // Under entry row 2 the id is 3, from which parent() gets row 2 back.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex CInstrModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || !isDetail(index))
        return QModelIndex();
    return createIndex(int(index.internalId() - 1), 0, quintptr(0));
}

int CInstrModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_cDataList.size();
    // By Qt convention only column 0 has children.
    if (parent.column() > 0 || isDetail(parent))
        return 0;
    return s_iDetailRows;
}

int CInstrModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 1 : s_iColumns;
}

Qt::ItemFlags CInstrModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || isDetail(index) || index.row() >= m_cDataList.size() || index.column() >= s_iColumns)
        return Qt::NoItemFlags;
    if (index.column() == s_iEnabledColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QVariant CInstrModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return isDetail(index) ? detailData(index, role) : topLevelData(index, role);
}

QVariant CInstrModel::topLevelData(const QModelIndex& index, int role) const
{
    if (index.row() >= m_cDataList.size() || index.column() >= s_iColumns)
        return QVariant();
    const CInstrConfig& cEntry = m_cDataList.at(index.row());
    if (role == Qt::UserRole)
        return index.column() == s_iEnabledColumn ? EditorCheckBox : EditorText;
    if (role == Qt::EditRole)
        return index.column() == s_iEnabledColumn ? QVariant(cEntry.m_bEnabled) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return QString(cEntry.m_sType + QStringLiteral(", ") + cEntry.m_sSerial);
    case 1:
        return QString();
    case 2:
        return cEntry.m_iInterface == CInstrConfig::InterfaceLan ? tr("VXI-11") : tr("USB-TMC");
    default:
        return cEntry.m_sComment;
    }
}

QVariant CInstrModel::detailData(const QModelIndex& index, int role) const
{
    if (role == Qt::UserRole)
        return EditorText;
    if (role != Qt::DisplayRole || index.column() != 0)
        return QVariant();
    const int iEntry = int(index.internalId() - 1);
    if (iEntry >= m_cDataList.size())
        return QString();
    const CInstrConfig& cEntry = m_cDataList.at(iEntry);
    switch (index.row()) {
    case 0:
        return QString(tr("User Name") + QLatin1Char('\t') + cEntry.m_sUserName);
    case 1:
        return QString(tr("Resource") + QLatin1Char('\t') + cEntry.getResourceString());
    case 2:
        return QString(tr("Options") + QLatin1Char('\t') + cEntry.m_sOptions);
    case 3:
        return QString(tr("Firmware") + QLatin1Char('\t') + cEntry.m_sFirmware);
    default:
        return QString();
    }
}

// Returns false only for an entry row beyond the list; details and the other columns are accepted
// without any change.
bool CInstrModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || isDetail(index))
        return true;
    if (index.row() >= m_cDataList.size())
        return false;
    if (role != Qt::EditRole || index.column() != s_iEnabledColumn)
        return true;
    // Access through the non-const operator detaches the model's list from any shared copy, so the
    // list passed to setDataList keeps its old flags.
    bool& bEnabled = m_cDataList[index.row()].m_bEnabled;
    const bool bNew = value.toInt() != 0;
    if (bNew != bEnabled) {
        bEnabled = bNew;
        // An empty role list tells views that any role may have changed.
        emit dataChanged(index, index, QVector<int>());
    }
    return true;
}

QVariant CInstrModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= s_iColumns)
        return QVariant();
    if (role == Qt::DisplayRole) {
        static const char* const s_aszTexts[s_iColumns] = {
            QT_TR_NOOP("Sensor"), QT_TR_NOOP("  "), QT_TR_NOOP("Interface"), QT_TR_NOOP("Comment")};
        // QT_TR_NOOP only marks the texts for extraction; translation happens here at each call,
        // so it follows the translator installed at that time.
        return tr(s_aszTexts[section]);
    }
    if (role == Qt::ToolTipRole) {
        static const char* const s_aszTips[s_iColumns] = {
            QT_TR_NOOP("Host name or device name"), QT_TR_NOOP("Instrument is enabled"),
            QT_TR_NOOP("Interface"), QT_TR_NOOP("Optional comment")};
        return tr(s_aszTips[section]);
    }
    return QVariant();
}

QSize CInstrModel::span(const QModelIndex&) const
{
    return QSize(1, 1);
}
