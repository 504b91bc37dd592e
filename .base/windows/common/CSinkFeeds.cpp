/*
 * Collects announced feed names and turns them into combo items whose text is for display only.
 * The channel name and unit travel in the two item data roles, and selecting, finding, storing and
 * restoring read those roles instead of the text. announce() has to come before fillChannels(),
 * and a choice can be restored only once its combo has been filled.
 */
#include "CSinkFeeds.h"

#include <QComboBox>

const int CSinkFeeds::s_iNameRole = Qt::UserRole;
const int CSinkFeeds::s_iUnitRole = Qt::UserRole + 1;

namespace {

const QChar s_cSeparator = QLatin1Char(':');

void addItem(QComboBox* pCombo, const QString& sText, const QString& sChannel, const QString& sUnit)
{
    pCombo->addItem(sText);
    // The new item is last only if the combo had room. In a full combo addItem() adds nothing and
    // the data would land on the previous item, so the maximum count must be raised first.
    const int iIndex = pCombo->count() - 1;
    pCombo->setItemData(iIndex, sChannel, CSinkFeeds::s_iNameRole);
    pCombo->setItemData(iIndex, sUnit, CSinkFeeds::s_iUnitRole);
}

} // namespace

void CSinkFeeds::announce(QComboBox* pSource, const QString& sName)
{
    m_lstNames.append(sName);
    const QString sMeas = sName.section(s_cSeparator, 0, 0);
    if (pSource->findText(sMeas, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        pSource->addItem(sMeas);
}

void CSinkFeeds::fillChannels(const QList<QComboBox*>& lstCombos, const QString& sMeas, const QString& sOffName) const
{
    QList<QStringList> lstFeeds;
    for (const QString& sName : m_lstNames) {
        const QStringList lstFields = sName.split(s_cSeparator);
        if (lstFields.value(0) == sMeas)
            lstFeeds << lstFields;
    }
    for (QComboBox* pCombo : lstCombos) {
        // Emptying and refilling moves the current index, so slots connected to its change signal
        // run in the middle of the rebuild unless the caller blocks them.
        pCombo->clear();
        pCombo->setMaxCount(lstFeeds.size() + 1);
        addItem(pCombo, QStringLiteral("OFF"), sOffName, QStringLiteral("1"));
        pCombo->setCurrentIndex(0);
        for (const QStringList& lstFields : qAsConst(lstFeeds)) {
            const QString sChannel = lstFields.value(1);
            const QString sUnit = lstFields.value(2);
            addItem(pCombo, itemText(sChannel, sUnit), sChannel, sUnit);
        }
    }
}

QString CSinkFeeds::itemText(const QString& sChannel, const QString& sUnit)
{
    return sUnit == QLatin1String("1") ? sChannel : sChannel + QStringLiteral(" [") + sUnit + QLatin1Char(']');
}

QString CSinkFeeds::channelName(const QComboBox* pCombo)
{
    return pCombo->currentData(s_iNameRole).toString();
}

QString CSinkFeeds::channelUnit(const QComboBox* pCombo)
{
    return pCombo->currentData(s_iUnitRole).toString();
}

bool CSinkFeeds::selects(const QComboBox* pCombo, const QString& sChannel, const QString& sUnit)
{
    return channelName(pCombo) == sChannel && channelUnit(pCombo) == sUnit;
}

int CSinkFeeds::findItem(const QComboBox* pCombo, const QString& sChannel, const QString& sUnit)
{
    // Both roles must match, because one channel name may occur with several units.
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemData(i, s_iNameRole).toString() == sChannel
            && pCombo->itemData(i, s_iUnitRole).toString() == sUnit)
            return i;
    }
    return -1;
}

QString CSinkFeeds::storedChoice(const QComboBox* pCombo)
{
    return channelName(pCombo) + s_cSeparator + channelUnit(pCombo);
}

void CSinkFeeds::restoreChoice(QComboBox* pCombo, const QString& sStored)
{
    // "Pav:W" is looked up as channel "Pav" with unit "W". Without a match findItem() gives -1,
    // which qMax() turns into 0, the OFF entry.
    const int iFound = findItem(pCombo, sStored.section(s_cSeparator, 0, 0), sStored.section(s_cSeparator, 1, 1));
    pCombo->setCurrentIndex(qMax(iFound, 0));
}

void CSinkFeeds::restoreSource(QComboBox* pSource, const QString& sMeas)
{
    if (sMeas.isEmpty())
        return;
    const int iIndex = pSource->findText(sMeas, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex >= 0)
        pSource->setCurrentIndex(iIndex);
}

bool CSinkFeeds::split(const QString& sName, QString& sMeas, QString& sChannel, QString& sUnit)
{
    const QStringList lstFields = sName.split(s_cSeparator);
    // value() gives an empty string for a missing field, so "A:B" returns false; the three outputs
    // are overwritten even then.
    sMeas = lstFields.value(0);
    sChannel = lstFields.value(1);
    sUnit = lstFields.value(2);
    return !sMeas.isEmpty() && !sChannel.isEmpty() && !sUnit.isEmpty();
}
