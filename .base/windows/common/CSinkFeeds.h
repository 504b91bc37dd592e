#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

// The feed names that a data sink has been told of, and the source and
// channel combos built from them. A feed name reads measurement, channel and
// unit separated by colons. Every channel item carries its channel name under
// s_iNameRole and its unit under s_iUnitRole; item 0 is the OFF entry (text
// "OFF", unit "1"), which means the channel takes no feed.
class CSinkFeeds
{
public:
    static const int s_iNameRole;
    static const int s_iUnitRole;

    // Keeps sName, in order and with repeats, and appends its measurement to
    // pSource unless listed there already (or the combo is full).
    void announce(QComboBox* pSource, const QString& sName);
    const QStringList& names() const { return m_lstNames; }

    // Rebuilds every channel combo for the measurement sMeas: the OFF entry
    // with the channel name sOffName, current, then one item per feed of sMeas
    // in the order of announcement; room for exactly these items.
    void fillChannels(const QList<QComboBox*>& lstCombos, const QString& sMeas, const QString& sOffName) const;

    // "Pav [W]" for the channel "Pav" in "W"; the channel alone in "1".
    static QString itemText(const QString& sChannel, const QString& sUnit);
    static QString channelName(const QComboBox* pCombo);
    static QString channelUnit(const QComboBox* pCombo);
    // The current item carries this channel name and unit.
    static bool selects(const QComboBox* pCombo, const QString& sChannel, const QString& sUnit);
    // The first item with this channel name and unit; -1 when none has them.
    static int findItem(const QComboBox* pCombo, const QString& sChannel, const QString& sUnit);

    // A channel's choice in the settings: its channel name, ":" and its unit.
    static QString storedChoice(const QComboBox* pCombo);
    // Makes current the item that sStored (as storedChoice writes it) names,
    // else the OFF entry.
    static void restoreChoice(QComboBox* pCombo, const QString& sStored);
    // Makes sMeas the current source when it is listed; else nothing changes.
    static void restoreSource(QComboBox* pSource, const QString& sMeas);

    // The first three fields of a feed name; false when one of them is empty.
    static bool split(const QString& sName, QString& sMeas, QString& sChannel, QString& sUnit);

private:
    QStringList m_lstNames;
};
