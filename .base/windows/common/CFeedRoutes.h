#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QComboBox;

// Where the feeds of a data sink go: each feed name is resolved once to the
// channel boxes that select it, and the answer is kept until the source box
// or a channel box changes (its current item or its items). The boxes are
// those of CSinkFeeds; they must outlive this object. GUI thread only.
class CFeedRoutes : public QObject
{
public:
    struct CRoute
    {
        // The name holds a measurement, a channel and a unit.
        bool bValid = false;
        // The measurement is the source box's current one.
        bool bSource = false;
        QString sMeas;
        QString sUnit;
        // The boxes, by their place in the list, that select the feed, in
        // list order; none when the feed belongs to another source.
        QVector<int> vChannels;
    };

    CFeedRoutes(QComboBox* pSource, const QList<QComboBox*>& lstChannels);

    // The route of a feed name.
    const CRoute& route(const QString& sName);

private:
    void watch(QComboBox* pCombo);
    CRoute resolve(const QString& sName) const;

    QComboBox* m_pSource;
    QList<QComboBox*> m_lstChannels;
    QHash<QString, CRoute> m_hRoutes;
};
