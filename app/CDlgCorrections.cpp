/*
 * Lets the user edit a gamma and an S-parameter correction and reports both by signal. User edits
 * reach slotGammaChanged or slotSParaChanged, which refresh the enabled state of the controls and
 * emit the current values. Values from outside arrive through setGammaState, setSParaState or
 * sensor_info_receive; these disconnect the slots while they write, so that filling a control is
 * not reported as an edit.
 */
#include "CDlgCorrections.h"

#include "Tracer.h"
#include "WindowFit.h"

namespace {

// The device index of a profile entry "<index>:<name>"; 0 when no number.
int profileIndex(const QString& sEntry)
{
    return sEntry.section(QLatin1Char(':'), 0, 0).trimmed().toInt();
}

} // namespace

CDlgCorrections::CDlgCorrections(QWidget* pParent)
    : QWidget(pParent), m_iSParaDevice(0), m_bSParaChangeable(false)
{
    setupUi(this);
    connectGamma(true);
    connectSPara(true);
    growToLayout(*this);
}

CDlgCorrections::~CDlgCorrections() = default;

// Qt::UniqueConnection keeps a repeated call with true from making the slot run twice per change.
void CDlgCorrections::connectGamma(bool bConnect)
{
    if (bConnect) {
        connect(sb_gammamag, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &CDlgCorrections::slotGammaChanged, Qt::UniqueConnection);
        connect(sb_gammaphase, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &CDlgCorrections::slotGammaChanged, Qt::UniqueConnection);
        connect(cb_gamma, &QCheckBox::stateChanged, this, &CDlgCorrections::slotGammaChanged,
                Qt::UniqueConnection);
    } else {
        // Null for signal and method removes every connection from this control to the dialog.
        disconnect(sb_gammamag, nullptr, this, nullptr);
        disconnect(sb_gammaphase, nullptr, this, nullptr);
        disconnect(cb_gamma, nullptr, this, nullptr);
    }
}

// Separate from connectSPara because refilling the profile list has to silence the combo box
// alone.
void CDlgCorrections::connectProfile(bool bConnect)
{
    if (bConnect)
        connect(cb_sprofile, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &CDlgCorrections::slotSParaChanged, Qt::UniqueConnection);
    else
        disconnect(cb_sprofile, nullptr, this, nullptr);
}

void CDlgCorrections::connectSPara(bool bConnect)
{
    connectProfile(bConnect);
    if (bConnect)
        connect(cb_sparam, &QCheckBox::stateChanged, this, &CDlgCorrections::slotSParaChanged,
                Qt::UniqueConnection);
    else
        disconnect(cb_sparam, nullptr, this, nullptr);
}

void CDlgCorrections::setGammaState(bool bState, double dMag, double dPhase)
{
    connectGamma(false);
    sb_gammamag->setValue(dMag);
    sb_gammaphase->setValue(dPhase);
    cb_gamma->setChecked(bState);
    connectGamma(true);
    // The slot that normally refreshes the enabled state was disconnected above, so it is done
    // here.
    setDimState(true);
}

bool CDlgCorrections::getGammaState()
{
    return cb_gamma->isChecked();
}

double CDlgCorrections::getGammaMag()
{
    return sb_gammamag->value();
}

double CDlgCorrections::getGammaPhase()
{
    return sb_gammaphase->value();
}

void CDlgCorrections::setSParaState(int iDev, bool bCanChange, bool bEnabled)
{
    Tracer::Debug(QStringLiteral("CDlgCorrections::setSParaState( iDev=%1, bCanChange=%2, bEnabled=%3 )")
                      .arg(iDev)
                      .arg(bCanChange ? 1 : 0)
                      .arg(bEnabled ? 1 : 0));
    m_iSParaDevice = iDev;
    m_bSParaChangeable = bCanChange;
    connectSPara(false);
    // Stays selected when no entry carries iDev. With the entries "3:A" and "5:B", iDev 5 selects
    // row 1.
    cb_sprofile->setCurrentIndex(0);
    for (int i = 0; i < cb_sprofile->count(); ++i) {
        if (profileIndex(cb_sprofile->itemText(i)) == iDev) {
            cb_sprofile->setCurrentIndex(i);
            break;
        }
    }
    cb_sparam->setChecked(bEnabled);
    connectSPara(true);
    setDimState(true);
}

void CDlgCorrections::setDimState(bool bOn)
{
    cb_sparam->setEnabled(bOn && m_bSParaChangeable);
    // Depends on the check box too, so setDimState must run after each change of it.
    cb_sprofile->setEnabled(bOn && m_bSParaChangeable && cb_sparam->isChecked());
    cb_gamma->setEnabled(bOn);
    sb_gammamag->setEnabled(bOn && cb_gamma->isChecked());
    sb_gammaphase->setEnabled(bOn && cb_gamma->isChecked());
}

int CDlgCorrections::currentProfileIndex() const
{
    // An empty list has the current index -1 and gives 0; otherwise the number comes from the
    // entry's text, not from its row.
    return cb_sprofile->currentIndex() < 0 ? 0 : profileIndex(cb_sprofile->currentText());
}

void CDlgCorrections::runCorrectionsUpdate()
{
    // Emits both states whether or not they changed.
    emit gamma_changed(cb_gamma->isChecked(), sb_gammamag->value(), sb_gammaphase->value());
    emit spara_changed(currentProfileIndex(), cb_sparam->isChecked());
}

void CDlgCorrections::sensor_info_receive(QString sKey, QString sValue)
{
    if (sKey != QLatin1String("spara"))
        return;
    // "1,1,5,3:a|5:b" means on, changeable, device 5 and the profiles "3:A" and "5:B", in capitals
    // through toUpper.
    const QStringList lstFields = sValue.toUpper().split(QLatin1Char(','));
    // Fields missing from a short value read as empty and convert to 0: off, not changeable,
    // device 0.
    const auto field = [&lstFields](int i) { return i < lstFields.size() ? lstFields[i] : QString(); };
    const bool bOn = field(0).trimmed().toInt() != 0;
    const bool bChangeable = field(1).trimmed().toInt() != 0;
    const int iDevice = field(2).trimmed().toInt();
    Tracer::Debug(QStringLiteral("S-Parameter index: %1").arg(iDevice));

    // Clearing and filling the list moves its current index, which would emit spara_changed before
    // the new state is complete.
    connectProfile(false);
    cb_sprofile->clear();
    cb_sprofile->addItems(field(3).split(QLatin1Char('|')));
    connectProfile(true);
    // Has to follow the refill, since it searches the list for iDevice.
    setSParaState(iDevice, bChangeable, bOn);
}

void CDlgCorrections::slotGammaChanged()
{
    setDimState(true);
    emit gamma_changed(cb_gamma->isChecked(), sb_gammamag->value(), sb_gammaphase->value());
}

void CDlgCorrections::slotSParaChanged()
{
    setDimState(true);
    emit spara_changed(currentProfileIndex(), cb_sparam->isChecked());
}
