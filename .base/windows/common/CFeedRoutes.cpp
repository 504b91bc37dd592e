#include "CFeedRoutes.h"

#include "CSinkFeeds.h"

#include <QAbstractItemModel>
#include <QComboBox>

CFeedRoutes::CFeedRoutes(QComboBox* pSource, const QList<QComboBox*>& lstChannels)
    : m_pSource(pSource), m_lstChannels(lstChannels)
{
    watch(pSource);
    for (QComboBox* pCombo : lstChannels)
        watch(pCombo);
}

void CFeedRoutes::watch(QComboBox* pCombo)
{
    const auto forget = [this] { m_hRoutes.clear(); };
    connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, forget);
    const QAbstractItemModel* pModel = pCombo->model();
    connect(pModel, &QAbstractItemModel::dataChanged, this, forget);
    connect(pModel, &QAbstractItemModel::rowsInserted, this, forget);
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(pModel, &QAbstractItemModel::modelReset, this, forget);
    connect(pModel, &QAbstractItemModel::layoutChanged, this, forget);
}

const CFeedRoutes::CRoute& CFeedRoutes::route(const QString& sName)
{
    auto it = m_hRoutes.constFind(sName);
    if (it == m_hRoutes.constEnd())
        it = m_hRoutes.insert(sName, resolve(sName));
    return *it;
}

CFeedRoutes::CRoute CFeedRoutes::resolve(const QString& sName) const
{
    CRoute cRoute;
    QString sChannel;
    cRoute.bValid = CSinkFeeds::split(sName, cRoute.sMeas, sChannel, cRoute.sUnit);
    cRoute.bSource = cRoute.bValid && cRoute.sMeas == m_pSource->currentText();
    if (!cRoute.bSource)
        return cRoute;
    for (int i = 0; i < m_lstChannels.size(); ++i) {
        if (CSinkFeeds::selects(m_lstChannels[i], sChannel, cRoute.sUnit))
            cRoute.vChannels.append(i);
    }
    return cRoute;
}
