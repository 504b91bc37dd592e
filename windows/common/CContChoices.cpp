/*
 * Keeps the averaging mode and count the user chose apart from what the fields show. User changes
 * arrive through the two connections made by attach(); applySensor() and read() set the fields
 * themselves and end in show(), which limits the choice to the sensor. m_bApplying tells the two
 * sources apart, since Qt signals a change made by either. attach() has to come first, because
 * show() builds its tool tips from the texts stored there.
 */
#include "CContChoices.h"

#include "AveragingList.h"
#include "QtNumericEdit.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QSettings>

namespace {

constexpr int s_iManual = 1;

} // namespace

void CContChoices::attach(const CContPanel& cPanel, QObject* pContext)
{
    m_iFilter = cPanel.pFilter->currentIndex();
    m_iCount = qMax(0, cPanel.pCount->currentIndex());
    m_sFilterTip = cPanel.pFilter->toolTip();
    m_sCountTip = cPanel.pCount->toolTip();
    QObject::connect(cPanel.pFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), pContext, [this](int i) {
        // Emptying a combo box reports index -1, which must not replace the choice.
        if (!m_bApplying && i >= 0)
            m_iFilter = i;
    });
    QObject::connect(cPanel.pCount, QOverload<int>::of(&QComboBox::currentIndexChanged), pContext, [this](int i) {
        if (!m_bApplying && i >= 0)
            m_iCount = i;
    });
}

void CContChoices::applySensor(const CContPanel& cPanel, bool bFixedCount, int iMaxExponent, double dMinAperture,
                               double dMaxAperture)
{
    const QScopedValueRollback<bool> cApplying(m_bApplying, true);
    m_bFixedCount = bFixedCount;
    cPanel.pWin->setMinVal(dMinAperture);
    cPanel.pWin->setMaxVal(dMaxAperture);
    cPanel.pFilter->setEnabled(!bFixedCount);
    initAveragingList(cPanel.pCount, iMaxExponent);
    // show() reads the length of the count list, so it has to come after the list is set up.
    show(cPanel);
}

void CContChoices::read(QSettings& cSettings, const QString& sPrefix, int iDefaultFilter, const CContPanel& cPanel)
{
    const QScopedValueRollback<bool> cApplying(m_bApplying, true);
    cPanel.read(cSettings, sPrefix);
    m_iFilter = cSettings.value(sPrefix + QStringLiteral(".index.filter"), iDefaultFilter).toInt();
    m_iCount = qMax(0, cSettings.value(sPrefix + QStringLiteral(".val.filter"), 8).toInt());
    show(cPanel);
}

void CContChoices::write(QSettings& cSettings, const QString& sPrefix, const CContPanel& cPanel) const
{
    cPanel.write(cSettings, sPrefix);
    cSettings.setValue(sPrefix + QStringLiteral(".index.filter"), m_iFilter);
    cSettings.setValue(sPrefix + QStringLiteral(".val.filter"), m_iCount);
}

QString CContChoices::limitedTip(const QString& sTip, const QString& sShown, const QString& sChosen)
{
    return sTip + QLatin1Char('\n')
           + tr("Limited to %1 for the selected sensor; %2 is kept for the next sensor.").arg(sShown, sChosen);
}

void CContChoices::show(const CContPanel& cPanel)
{
    // The rollback restores the earlier value, not false, so the flag stays set in applySensor()
    // and read() until they return.
    const QScopedValueRollback<bool> cApplying(m_bApplying, true);

    cPanel.pFilter->setCurrentIndex(m_bFixedCount ? s_iManual : m_iFilter);
    const QString sChosenFilter = cPanel.pFilter->itemText(m_iFilter);
    cPanel.pFilter->setToolTip(m_bFixedCount && m_iFilter != s_iManual && !sChosenFilter.isEmpty()
                                   ? limitedTip(m_sFilterTip, cPanel.pFilter->currentText(), sChosenFilter)
                                   : m_sFilterTip);

    const int iLast = cPanel.pCount->count() - 1;
    // With 5 items and a choice of 8, index 4 is shown and the tool tip names 1 << 8 = 256 as
    // kept. An empty list gives -1, which selects nothing. The shift is capped at 63, the highest
    // bit of a quint64.
    cPanel.pCount->setCurrentIndex(qMin(m_iCount, iLast));
    cPanel.pCount->setToolTip(m_iCount > iLast
                                  ? limitedTip(m_sCountTip, cPanel.pCount->currentText(),
                                               QString::number(quint64(1) << qMin(m_iCount, 63)))
                                  : m_sCountTip);

    // The field keeps the aperture asked, and says when its range limits it.
    cPanel.pWin->setVal(cPanel.pWin->getAskedValue());
}
