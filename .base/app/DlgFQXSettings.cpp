/*
 * Moves one settings record between the form's controls, the record itself and the group "FQX" of
 * a settings store. A user change runs into updateFromUI, which gathers the controls into the
 * record and then signals. Loading goes the other way: readSettings fills the record and updateUI
 * copies it into the controls. Saving reads the record and not the controls. The two directions
 * are kept apart by connectControls, which takes the change handlers off while the controls are
 * being written.
 */
#include "DlgFQXSettings.h"

#include "CFqxSettings.h"

#include <QSettings>

namespace {

// Selects item iIndex of a list when it is one of the list's items.
void selectIndex(QComboBox* pList, int iIndex)
{
    // An index outside the list leaves the current selection alone, whereas handing -1 to Qt would
    // clear it. With 4 items, 3 gets selected, while 4 and -1 change nothing.
    if (iIndex >= 0 && iIndex < pList->count())
        pList->setCurrentIndex(iIndex);
}

// The list's index when it is one of its items, else iKept.
int indexOr(const QComboBox* pList, int iKept)
{
    // Qt reports -1 for an empty list or one without a selection. The record then keeps its own
    // value: with iKept 2 and nothing selected the result is 2, not -1.
    const int iIndex = pList->currentIndex();
    return iIndex >= 0 && iIndex < pList->count() ? iIndex : iKept;
}

} // namespace

// The record is borrowed: only its pointer is kept and the destructor does not free it, so it must
// live as long as the panel uses it.
DlgFQXSettings::DlgFQXSettings(QWidget* pParent, Qt::WindowFlags eFlags, CFqxSettings* pSettings)
    : QWidget(pParent, eFlags), m_pSettings(pSettings)
{
    // Must come first, because it creates the controls that the following lines use.
    setupUi(this);
    le_bandwidth->setModeClock(10.0, 1.2e8, 1e7, 3);
    le_bandwidth->setStepping(10.0);
    le_refinput->setModeClock(1e7, 1.2e8, 1e7, 0);
    le_refinput->setStepping(1e7);
    // Connected last, so that nothing the set-up above does to the number fields can reach
    // updateFromUI and write the form's initial values into the record.
    connectControls(true);
}

DlgFQXSettings::~DlgFQXSettings() = default;

// Can be called repeatedly with the same value: the old connections are dropped before new ones
// are made, so one change of a control never runs updateFromUI twice. Keeping the handles means
// that just these connections are cut, and others made to the same controls stay.
void DlgFQXSettings::connectControls(bool bConnect)
{
    // qAsConst keeps the range loop from detaching the shared Qt list, which would copy it for
    // nothing.
    for (const QMetaObject::Connection& cConnection : qAsConst(m_lstConnections))
        disconnect(cConnection);
    // Without this the list would grow with dead handles at each round of disconnecting and
    // connecting.
    m_lstConnections.clear();
    if (!bConnect)
        return;
    // A check box emits clicked on a user action but not on setChecked. The lists below differ:
    // currentIndexChanged also fires when code changes the index, which is why updateUI has to
    // disconnect.
    m_lstConnections << connect(le_bandwidth, &QtNumericEdit::valueUpdated, this, &DlgFQXSettings::updateFromUI)
                     << connect(le_refinput, &QtNumericEdit::valueUpdated, this, &DlgFQXSettings::updateFromUI)
                     << connect(cb_freqtracker, &QCheckBox::clicked, this, &DlgFQXSettings::updateFromUI);
    // The overload has to be named, as currentIndexChanged exists in more than one form in Qt 5.
    // The index it carries is dropped, because updateFromUI reads every control afresh.
    for (QComboBox* pList : {cb_filter, cb_attenuator, cb_refinput, cb_avertype})
        m_lstConnections << connect(pList, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                    &DlgFQXSettings::updateFromUI);
}

// Does not know which control changed, so it copies all of them. A control that shows something
// other than the record would therefore overwrite its field at the next change of any other
// control.
void DlgFQXSettings::updateFromUI()
{
    if (!m_pSettings)
        return;
    m_pSettings->freqTracking = cb_freqtracker->isChecked();
    m_pSettings->resBandwidth = le_bandwidth->getDoubleValue();
    // The item index is stored as the enum value itself, so the items of cb_filter must stand in
    // the numeric order of FQX_FILTER. The item at index 1 stands for the enumerator with value 1.
    m_pSettings->filter = static_cast<FQX_FILTER>(indexOr(cb_filter, m_pSettings->filter));
    m_pSettings->attenuation = indexOr(cb_attenuator, m_pSettings->attenuation);
    m_pSettings->refFrequency = le_refinput->getDoubleValue();
    m_pSettings->refSource = indexOr(cb_refinput, m_pSettings->refSource);
    m_pSettings->averagingType = indexOr(cb_avertype, m_pSettings->averagingType);
    // Comes after the last field, so a directly connected receiver finds a complete record.
    emit fqxSettingsChanged();
}

void DlgFQXSettings::updateUI()
{
    if (!m_pSettings)
        return;
    // Without this, the first list whose index changes would call updateFromUI in the middle of
    // the update. Say the record holds refSource 1 and its list still shows 0: the change of
    // cb_attenuator would write that 0 back into the record before line cb_refinput is reached,
    // and the loaded value would be lost.
    connectControls(false);
    cb_freqtracker->setChecked(m_pSettings->freqTracking);
    le_bandwidth->setVal(m_pSettings->resBandwidth);
    selectIndex(cb_filter, m_pSettings->filter);
    selectIndex(cb_attenuator, m_pSettings->attenuation);
    le_refinput->setVal(m_pSettings->refFrequency);
    selectIndex(cb_refinput, m_pSettings->refSource);
    selectIndex(cb_avertype, m_pSettings->averagingType);
    // Needed on the way out, or later user changes would no longer reach the record.
    connectControls(true);
}

void DlgFQXSettings::readSettings(QSettings* pSettings)
{
    if (!m_pSettings)
        return;
    // The group name and the keys must match those in writeSettings. A key that is not found is no
    // error: the default given beside it is used, so an empty store yields tracking off, filter 1,
    // bandwidth 1e7, attenuation 1, reference clock 1e7 and 0 for the remaining two.
    pSettings->beginGroup(QStringLiteral("FQX"));
    // Stored as a number, where 0 means off and any other integer means on.
    m_pSettings->freqTracking = pSettings->value(QStringLiteral("fqx.state.track"), 0).toInt() != 0;
    m_pSettings->filter = static_cast<FQX_FILTER>(pSettings->value(QStringLiteral("fqx.val.filt"), 1).toInt());
    m_pSettings->resBandwidth = pSettings->value(QStringLiteral("fqx.val.bw"), 1e7).toDouble();
    m_pSettings->attenuation = pSettings->value(QStringLiteral("fqx.val.att"), 1).toInt();
    m_pSettings->refFrequency = pSettings->value(QStringLiteral("fqx.val.rclk"), 1e7).toDouble();
    m_pSettings->refSource = pSettings->value(QStringLiteral("fqx.val.rsrc"), 0).toInt();
    m_pSettings->averagingType = pSettings->value(QStringLiteral("fqx.val.avg"), 0).toInt();
    // Closes the prefix opened above. If it were left open, later keys read through the same
    // QSettings object would be looked up below "FQX".
    pSettings->endGroup();
    // Runs only after the last field is read, because it shows the whole record at once.
    updateUI();
}

void DlgFQXSettings::writeSettings(QSettings* pSettings)
{
    if (!m_pSettings)
        return;
    // Saves what the record holds at this moment, which includes changes made to it elsewhere that
    // the controls do not show.
    pSettings->beginGroup(QStringLiteral("FQX"));
    // Written as 1 or 0 to suit readSettings, which takes the value back with toInt.
    pSettings->setValue(QStringLiteral("fqx.state.track"), m_pSettings->freqTracking ? 1 : 0);
    pSettings->setValue(QStringLiteral("fqx.val.filt"), int(m_pSettings->filter));
    pSettings->setValue(QStringLiteral("fqx.val.bw"), m_pSettings->resBandwidth);
    pSettings->setValue(QStringLiteral("fqx.val.att"), m_pSettings->attenuation);
    pSettings->setValue(QStringLiteral("fqx.val.rclk"), m_pSettings->refFrequency);
    pSettings->setValue(QStringLiteral("fqx.val.rsrc"), m_pSettings->refSource);
    pSettings->setValue(QStringLiteral("fqx.val.avg"), m_pSettings->averagingType);
    pSettings->endGroup();
}

// This slot and the next are empty: the end of a scan and incoming sensor information change
// neither the record nor the controls.
void DlgFQXSettings::scan_finished() {}
void DlgFQXSettings::sensor_info_receive(QString, QString) {}
