/*
 * Keeps the sensor list entirely in the combo box: item data identify a sensor, and the item text
 * is rebuilt from them when a mark or alias changes. clear() has to run first so that index 0 is
 * the off entry; add() then appends behind it. Lookups by type, serial number and host find the
 * entry that alias(), updateAlias() and mark() work on. Marks exist only in the text, so they are
 * renewed by resetMarks() followed by mark().
 */
#include "CMultiSensorList.h"

#include "MultiDlg.h"
#include "SensorSelection.h"
#include "Tracer.h"

#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>

namespace {

const char* const s_pszOff = "[  ]  Off";

} // namespace

CMultiSensorList::CMultiSensorList(QComboBox* pBox) : m_pBox(pBox)
{
}

bool CMultiSensorList::isSimulated(const QString& sType)
{
    return sType.startsWith(QLatin1String("ZRM-Z00"));
}

QString CMultiSensorList::entryText(int iChannel, const QString& sType, const QString& sSerial, const QString& sHost,
                                    const QString& sAlias)
{
    // Channel 3 gives "[3]  ", channel 0 gives "[  ]  ".
    const QString sMark = iChannel < 1 ? QStringLiteral("[  ]  ") : QStringLiteral("[%1]  ").arg(iChannel);
    return sMark + MultiDlg::getSensorSelectionName(sType, sSerial, sHost, sAlias);
}

void CMultiSensorList::clear()
{
    // Emptying the box and inserting the first entry both move the current index, which would
    // otherwise be signalled as a selection.
    const QSignalBlocker cQuiet(m_pBox);
    m_pBox->clear();
    m_pBox->insertItem(0, QIcon(QStringLiteral(":/14points/redled.png")), QLatin1String(s_pszOff));
    m_pBox->setItemData(0, false, ROLE_AVAILABLE);
    // Empty alias, host and type are what resetMarks() recognises the off entry by.
    for (int iRole : {ROLE_ALIAS, ROLE_HOST, ROLE_TYPE, ROLE_SERIAL})
        m_pBox->setItemData(0, QString(), iRole);
}

bool CMultiSensorList::add(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias,
                           bool bAvailable)
{
    // A sensor already listed counts as success, but its stored alias and availability stay as
    // they were.
    if (find(sType, sSerial, sHost) >= 0)
        return true;
    const QString sName = MultiDlg::getSensorSelectionName(sType, sSerial, sHost, sAlias);
    // QComboBox ignores an insert beyond maxCount(), so the item data below would have no entry to
    // go to.
    if (m_pBox->count() >= m_pBox->maxCount()) {
        Tracer::Warning(tr("The sensor list is full (%1 entries): sensor '%2' is not listed.")
                            .arg(m_pBox->maxCount())
                            .arg(sName));
        return false;
    }
    // Simulated types are listed as available whatever the caller passes.
    bAvailable = bAvailable || isSimulated(sType);
    const QSignalBlocker cQuiet(m_pBox);
    // The count before the insert is the index of the new entry.
    const int iIndex = m_pBox->count();
    m_pBox->addItem(QIcon(bAvailable ? QStringLiteral(":/14points/greenled.png")
                                     : QStringLiteral(":/14points/yellowled.png")),
                    entryText(0, sType, sSerial, sHost, sAlias));
    m_pBox->setItemData(iIndex, bAvailable, ROLE_AVAILABLE);
    m_pBox->setItemData(iIndex, sAlias, ROLE_ALIAS);
    m_pBox->setItemData(iIndex, sHost, ROLE_HOST);
    m_pBox->setItemData(iIndex, sType, ROLE_TYPE);
    m_pBox->setItemData(iIndex, sSerial, ROLE_SERIAL);
    return true;
}

int CMultiSensorList::find(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    // Searches from the end, findFirst() from the start; the results differ only when several
    // entries match.
    for (int i = m_pBox->count() - 1; i >= 0; --i) {
        if (matches(i, sType, sSerial, sHost))
            return i;
    }
    return -1;
}

int CMultiSensorList::findFirst(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    for (int i = 0; i < m_pBox->count(); ++i) {
        if (matches(i, sType, sSerial, sHost))
            return i;
    }
    return -1;
}

bool CMultiSensorList::matches(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost) const
{
    return sensorSelectionMatches(m_pBox->itemData(iIndex, ROLE_TYPE).toString(),
                                  m_pBox->itemData(iIndex, ROLE_SERIAL).toString(),
                                  m_pBox->itemData(iIndex, ROLE_HOST).toString(), sType, sSerial, sHost);
}

QString CMultiSensorList::alias(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    const int iIndex = find(sType, sSerial, sHost);
    // An empty result means either an unknown sensor or one without an alias.
    return iIndex < 0 ? QString() : m_pBox->itemData(iIndex, ROLE_ALIAS).toString();
}

void CMultiSensorList::updateAlias(const QString& sType, const QString& sSerial, const QString& sHost,
                                   const QString& sAlias)
{
    const int iIndex = find(sType, sSerial, sHost);
    if (iIndex < 0)
        return;
    // Channel 0 writes the empty mark, so the caller has to mark the entry again if it is
    // assigned.
    m_pBox->setItemText(iIndex, entryText(0, sType, sSerial, sHost, sAlias));
    m_pBox->setItemData(iIndex, sAlias, ROLE_ALIAS);
}

void CMultiSensorList::resetMarks()
{
    for (int i = 0; i < m_pBox->count(); ++i) {
        const QString sAlias = m_pBox->itemData(i, ROLE_ALIAS).toString();
        const QString sHost = m_pBox->itemData(i, ROLE_HOST).toString();
        const QString sType = m_pBox->itemData(i, ROLE_TYPE).toString();
        const QString sSerial = m_pBox->itemData(i, ROLE_SERIAL).toString();
        // The off entry has no sensor to build a name from and gets its fixed text back.
        m_pBox->setItemText(i, sAlias.isEmpty() && sHost.isEmpty() && sType.isEmpty()
                                   ? QLatin1String(s_pszOff)
                                   : entryText(0, sType, sSerial, sHost, sAlias));
    }
}

void CMultiSensorList::mark(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel)
{
    const int iIndex = find(sType, sSerial, sHost);
    if (iIndex < 0)
        return;
    // The alias comes from the entry itself. Marks on other entries stay, so a channel that moves
    // to another sensor needs resetMarks() first.
    m_pBox->setItemText(iIndex,
                        entryText(iChannel, sType, sSerial, sHost, m_pBox->itemData(iIndex, ROLE_ALIAS).toString()));
}

bool CMultiSensorList::isAvailable(int iIndex) const
{
    // An index outside the list yields an invalid variant and so false.
    return m_pBox->itemData(iIndex, ROLE_AVAILABLE).toBool();
}
