/*
 * Shows the sensor database as a tree with one row per sensor and its alias as an editable child
 * row. Edits and deletions are written to the database, and the tree is then rebuilt from it, so
 * the rows hold no state of their own. Rows are tied to database entries by their displayed text,
 * not by position. While an edit is being handled, rebuilding is put off to the event loop.
 */
#include "ChannelAssignDlg.h"

#include "CMessageBoxes.h"
#include "CSensorDb.h"
#include "ShellResources.h"

#include <QIcon>
#include <QTreeWidgetItem>

namespace {

constexpr int s_iMaxAliasLength = 12;

// This text is both the row label and the key that findEntry() compares, so both uses must keep
// the same format, two blanks included.
QString sensorText(const QString& sType, const QString& sSerial)
{
    return sType + QStringLiteral("  ") + sSerial;
}

} // namespace

ChannelAssignDlg::ChannelAssignDlg(QWidget* pParent, Qt::WindowFlags eFlags, CSensorDb* pSensorDb)
    : BaseDlg(pParent, eFlags), m_pSensorDb(pSensorDb)
{
    initShellResources();
    setupUi(this);
    connectItemChanged(true);
    connect(pb_delete, &QPushButton::clicked, this, &ChannelAssignDlg::delete_sensor);
    if (m_pSensorDb)
        connect(m_pSensorDb, &CSensorDb::dataBaseUpdated, this, &ChannelAssignDlg::CreateTreeFromDb);
    lv_sensors->header()->hide();
    if (pParent)
        resize(pParent->size());
}

ChannelAssignDlg::~ChannelAssignDlg() = default;

bool ChannelAssignDlg::isRunning() { return false; }
bool ChannelAssignDlg::isEnabled() { return false; }
QString ChannelAssignDlg::getMyName() { return QStringLiteral("Channel Assignment"); }
bool ChannelAssignDlg::hasSettings() { return false; }
bool ChannelAssignDlg::hasToolbarButton() { return false; }
bool ChannelAssignDlg::isMeasurementWindow() { return false; }
void ChannelAssignDlg::wait_for_stop_and_terminate(int) {}

// The settings are not used; this call fills the tree, which the constructor leaves to it or to
// the first database update.
void ChannelAssignDlg::readSettings(QSettings*)
{
    CreateTreeFromDb();
}

void ChannelAssignDlg::connectItemChanged(bool bConnect)
{
    // The unique connection keeps a repeated connect from handling one edit twice.
    if (bConnect)
        connect(lv_sensors, &QTreeWidget::itemChanged, this, &ChannelAssignDlg::SensorsItemChanged,
                Qt::UniqueConnection);
    else
        disconnect(lv_sensors, &QTreeWidget::itemChanged, this, &ChannelAssignDlg::SensorsItemChanged);
}

void ChannelAssignDlg::CreateTreeFromDb()
{
    if (!m_pSensorDb)
        return;
    // Clearing the tree deletes its items, including the one whose change signal is still being
    // delivered. The rebuild is therefore queued, and the second flag merges several requests
    // during one edit into a single queued call.
    if (m_bInItemChanged) {
        if (!m_bRebuildQueued) {
            m_bRebuildQueued = true;
            QMetaObject::invokeMethod(this, &ChannelAssignDlg::CreateTreeFromDb, Qt::QueuedConnection);
        }
        return;
    }
    m_bRebuildQueued = false;

    // Setting icons and flags on items already in the tree also emits itemChanged, which would be
    // taken for user edits and written to the database.
    connectItemChanged(false);
    lv_sensors->clear();
    const QIcon cAvailable(QStringLiteral(":/new/prefix1/sensor_available.png"));
    const QIcon cNotAvailable(QStringLiteral(":/new/prefix1/sensor_notavailable.png"));
    QString sType, sSerial, sHost, sAlias;
    bool bActive = false;
    // The loop ends at the first index the database refuses. Entries with a blank type or serial
    // are skipped but still counted, so a row's position can differ from its database index.
    for (int i = 0; m_pSensorDb->GetSensorDbEntry(i, sType, sSerial, sHost, sAlias, bActive); ++i) {
        if (sType.isEmpty() || sSerial.isEmpty())
            continue;
        auto* pSensor = new QTreeWidgetItem(lv_sensors, QStringList(sensorText(sType, sSerial)));
        pSensor->setIcon(0, bActive ? cAvailable : cNotAvailable);
        pSensor->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto* pAlias = new QTreeWidgetItem(pSensor, QStringList(sAlias));
        pAlias->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    connectItemChanged(true);
}

// Returns the index of the first entry with this label, or -1. Callers must have checked that
// there is a database.
int ChannelAssignDlg::findEntry(const QString& sText)
{
    QString sType, sSerial, sHost, sAlias;
    bool bActive = false;
    for (int i = 0; m_pSensorDb->GetSensorDbEntry(i, sType, sSerial, sHost, sAlias, bActive); ++i) {
        if (!sType.isEmpty() && !sSerial.isEmpty() && sensorText(sType, sSerial) == sText)
            return i;
    }
    return -1;
}

void ChannelAssignDlg::SensorsItemChanged(QTreeWidgetItem* pItem, int iColumn)
{
    if (!m_pSensorDb)
        return;
    // From here to the reset below, rebuild requests are only queued, whether they come from the
    // database signal or from the direct call at the end.
    m_bInItemChanged = true;
    QString sNewAlias = pItem->text(iColumn);
    if (sNewAlias.isEmpty())
        sNewAlias = CSensorDb::_BLANK_ALIAS_;
    // "LaboratoryNorth" is stored as "LaboratoryNo"; the queued rebuild then shows the stored form
    // in place of the typed one.
    sNewAlias.truncate(s_iMaxAliasLength);

    if (QTreeWidgetItem* pParent = pItem->parent()) {
        const int iIndex = findEntry(pParent->text(iColumn));
        QString sType, sSerial, sHost, sAlias;
        bool bActive = false;
        // The entry is read again so that type, serial, host and active state are written back
        // unchanged along with the new alias.
        if (iIndex >= 0 && m_pSensorDb->GetSensorDbEntry(iIndex, sType, sSerial, sHost, sAlias, bActive))
            m_pSensorDb->SetSensorDbEntry(iIndex, sType, sSerial, sHost, sNewAlias, bActive);
    }
    CreateTreeFromDb();
    m_bInItemChanged = false;
}

void ChannelAssignDlg::delete_sensor()
{
    QTreeWidgetItem* pItem = lv_sensors->currentItem();
    if (!m_pSensorDb || !pItem)
        return;
    // With an alias row selected, the sensor above it is the one to delete.
    if (pItem->parent())
        pItem = pItem->parent();
    // The label is copied before the question and looked up after it, so neither the item nor an
    // index has to stay valid while the user decides.
    const QString sText = pItem->text(0);
    const QMessageBox::StandardButton eAnswer = CMessageBoxes::question(
        this, QStringLiteral("Delete Entry"),
        QStringLiteral("Do you want to delete\nthe following entry from the list?\n\n") + sText +
            QStringLiteral("\n"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (eAnswer != QMessageBox::Yes)
        return;
    const int iIndex = findEntry(sText);
    // Deleting means blanking the entry, which the rebuild then skips.
    if (iIndex >= 0)
        m_pSensorDb->SetSensorDbEntry(iIndex, QString(), QString(), QString(), QString(), false);
    CreateTreeFromDb();
}
