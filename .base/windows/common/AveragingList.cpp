#include "AveragingList.h"

#include <QComboBox>
#include <QIcon>

void initAveragingList(QComboBox* pBox, int iMaxExponent)
{
    static constexpr int s_iMaxItems = 32;
    const int iRemembered = pBox->currentIndex();
    const int iItems = qBound(1, iMaxExponent + 1, s_iMaxItems);
    const QIcon cNone(QStringLiteral(":/14points/grayled.png"));
    const QIcon cOn(QStringLiteral(":/14points/greenled.png"));
    pBox->clear();
    for (int i = 0; i < iItems; ++i)
        pBox->addItem(i == 0 ? cNone : cOn, QString::number(quint64(1) << i));
    pBox->setCurrentIndex(iRemembered >= 0 ? qMin(iRemembered, iItems - 1) : 0);
}
