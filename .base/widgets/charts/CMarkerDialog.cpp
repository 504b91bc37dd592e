/*
 * Keeps a held marker record and the controls of a form in step, in both directions. updateConfig
 * writes the record into the controls; a change made by the user runs one of the applySettings
 * slots, which read controls back into the record, call updateConfig to refresh the form and then
 * emit settingsChanged. m_bUpdating is raised while the controls are being filled, so the signals
 * they send at that time are not taken for edits. The control pointers have to be set before
 * connectControls or updateConfig runs, as both dereference them.
 */
#include "CMarkerDialog.h"

#include "QtNumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const double c_dTimeLimit = 0.1; // s, both time fields
const double c_dLevelLimit = 40.0; // dB
const double c_dFineTimeStep = 1e-6;

// A relation combo lists the reference and the three other delta markers, so
// above the marker's own number (iMarker, 1 to 4) index and relation differ by one.
int relationToIndex(int iRef, int iMarker)
{
    // For delta marker 2 the list reads reference, 1, 3, 4: relation 1 stays index 1, relation 3
    // becomes index 2, and indexToRelation(2, 2) gives 3 again.
    return iRef <= iMarker - 1 ? iRef : iRef - 1;
}

int indexToRelation(int iIndex, int iMarker)
{
    return iIndex <= iMarker - 1 ? iIndex : iIndex + 1;
}

// Time mode; a field that comes from another unit (or from none) steps by 1 us.
void setTimeField(QtNumericEdit *pField, double dValue, bool bFineStep)
{
    // The suffix has to be read before setModeTime, because comparing it afterwards is how a
    // change of unit is noticed.
    const QString sUnit = pField->getSuffix();
    pField->setModeTime(-c_dTimeLimit, c_dTimeLimit, dValue, 3);
    if (bFineStep && pField->getSuffix() != sUnit)
        pField->setStepping(c_dFineTimeStep);
}

} // namespace

// The images of the forms live in this static library.
static void initMarkerImages()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the block
    // above. Without the call the linker may leave out the resources of a static library.
    Q_INIT_RESOURCE(charts_images);
}

CMarkerDialog::CMarkerDialog(QWidget *pParent)
    : QDialog(pParent), m_bUpdating(false), m_pSettings(new CMarkerSettings())
{
    initMarkerImages();
    // Queued signal connections need the record type registered under its name.
    qRegisterMetaType<CMarkerTypes::CMarkerSettings>("CMarkerTypes::CMarkerSettings");
}

CMarkerDialog::~CMarkerDialog() = default;

void CMarkerDialog::connectControls(QPushButton *pClose)
{
    connect(m_pRefEnable, SIGNAL(stateChanged(int)), this, SLOT(applySettings(int)));
    for (const Delta &cDelta : m_acDelta)
        connect(cDelta.pEnable, SIGNAL(stateChanged(int)), this, SLOT(applySettings(int)));
    connect(m_pRefMode, SIGNAL(currentIndexChanged(int)), this, SLOT(applySettings(int)));
    connect(m_pRefTrace, SIGNAL(currentIndexChanged(int)), this, SLOT(applySettings(int)));
    for (const Delta &cDelta : m_acDelta) {
        connect(cDelta.pTrace, SIGNAL(currentIndexChanged(int)), this, SLOT(applySettings(int)));
        connect(cDelta.pRelation, SIGNAL(currentIndexChanged(int)), this, SLOT(applySettings(int)));
        // A mode combo has a slot of its own because a new mode changes the meaning of the value
        // field. applySettings works with the stored modes and does not read these combos.
        connect(cDelta.pMode, SIGNAL(currentIndexChanged(int)), this,
                         SLOT(applySettingsRelMode(int)));
    }
    connect(m_pRefValue, SIGNAL(valueUpdated(double)), this, SLOT(applySettings(double)));
    for (const Delta &cDelta : m_acDelta) {
        connect(cDelta.pValue, SIGNAL(valueUpdated(double)), this, SLOT(applySettings(double)));
        connect(cDelta.pExcl, SIGNAL(valueUpdated(double)), this, SLOT(applySettings(double)));
    }
    connect(pClose, &QPushButton::clicked, this, &QDialog::hide);
}

// With a null pSettings the held record is shown again, which is how the slots use it after
// storing an edit.
void CMarkerDialog::updateConfig(const CMarkerSettings *pSettings)
{
    if (!m_pSettings)
        return;
    if (pSettings)
        *m_pSettings = *pSettings;
    const CMarkerSettings &t = *m_pSettings;
    m_bUpdating = true;

    m_pRefEnable->setChecked(t.bRefEnabled);
    m_pRefMode->setCurrentIndex(t.bRefAutoPeak ? 1 : 0);
    m_pRefMode->setEnabled(t.bRefEnabled);
    m_pRefTrace->setCurrentIndex(t.iRefTrace);
    m_pRefTrace->setEnabled(t.bRefEnabled);

    for (int k = 0; k < 4; ++k)
        m_acDelta[k].pEnable->setChecked(t.bDeltaEnabled[k]);
    for (int k = 0; k < 4; ++k) {
        m_acDelta[k].pRelation->setCurrentIndex(relationToIndex(t.iDeltaRef[k], k + 1));
        m_acDelta[k].pRelation->setEnabled(t.bDeltaEnabled[k]);
    }
    for (int k = 0; k < 4; ++k) {
        m_acDelta[k].pTrace->setCurrentIndex(t.iDeltaTrace[k]);
        m_acDelta[k].pTrace->setEnabled(t.bDeltaEnabled[k]);
    }
    for (int k = 0; k < 4; ++k) {
        m_acDelta[k].pMode->setCurrentIndex(t.eDeltaMode[k]);
        m_acDelta[k].pMode->setEnabled(t.bDeltaEnabled[k]);
    }

    setTimeField(m_pRefValue, t.dRefTime, true);
    // With Auto Peak on, the stored time is still shown but cannot be edited.
    m_pRefValue->setEnabled(t.bRefEnabled && !t.bRefAutoPeak);
    m_pRefLabel->setText(QStringLiteral("Time"));

    for (int k = 0; k < 4; ++k) {
        const Delta &c = m_acDelta[k];
        const MrkMode eMode = t.eDeltaMode[k];
        if (IsTimeMarker(eMode)) {
            setTimeField(c.pValue, t.dDeltaTime[k], true);
            c.pValueLabel->setText(QStringLiteral("Time"));
        } else if (IsLevelMarker(eMode)) {
            c.pValue->setModedB(-c_dLevelLimit, c_dLevelLimit, t.dDeltaLevel[k], 2);
            c.pValueLabel->setText(QStringLiteral("Level"));
        }
        // A mode of neither kind leaves the value field with its previous range and number, only
        // disabled.
        const bool bKnownMode = IsTimeMarker(eMode) || IsLevelMarker(eMode);
        c.pValue->setEnabled(t.bDeltaEnabled[k] && bKnownMode);
        c.pValueLabel->setEnabled(t.bDeltaEnabled[k] && bKnownMode);
        setTimeField(c.pExcl, t.dDeltaExclTime[k], false);
        const bool bExcl = t.bDeltaEnabled[k] && IsSecondaryInputMarker(eMode);
        c.pExcl->setEnabled(bExcl);
        c.pExclLabel->setEnabled(bExcl);
    }
    m_bUpdating = false;
}

// The argument is unused: whichever control changed, the fields are read again, each delta value
// according to its stored mode.
void CMarkerDialog::applySettings(double)
{
    if (!m_pSettings || m_bUpdating)
        return;
    CMarkerSettings &t = *m_pSettings;
    t.bRefEnabled = m_pRefEnable->isChecked();
    t.bRefAutoPeak = m_pRefMode->currentIndex() != 0;
    t.iRefTrace = m_pRefTrace->currentIndex();
    for (int k = 0; k < 4; ++k) {
        const Delta &c = m_acDelta[k];
        t.bDeltaEnabled[k] = c.pEnable->isChecked();
        t.iDeltaTrace[k] = c.pTrace->currentIndex();
        t.iDeltaRef[k] = indexToRelation(c.pRelation->currentIndex(), k + 1); // keeps -1
    }
    t.dRefTime = m_pRefValue->getDoubleValue();
    for (int k = 0; k < 4; ++k) {
        const MrkMode eMode = t.eDeltaMode[k];
        if (IsTimeMarker(eMode)) {
            t.dDeltaTime[k] = m_acDelta[k].pValue->getDoubleValue();
        } else if (IsLevelMarker(eMode)) {
            t.dDeltaLevel[k] = m_acDelta[k].pValue->getDoubleValue();
            // The exclusion field is enabled for level modes only, so it is read back only for
            // them.
            t.dDeltaExclTime[k] = m_acDelta[k].pExcl->getDoubleValue();
        }
    }
    // Which controls are enabled depends on the check boxes just read, so the form is refreshed
    // before receivers hear of the change.
    updateConfig(nullptr);
    emit settingsChanged(*m_pSettings);
}

void CMarkerDialog::applySettings(int)
{
    applySettings(0.0);
}

void CMarkerDialog::applySettingsRelMode(int)
{
    if (!m_pSettings || m_bUpdating)
        return;
    // The value fields are not read here, since their numbers still belong to the old modes.
    // updateConfig then loads the stored time or level for the new mode, so going from Fixed Time
    // to a level mode and back restores the earlier offset.
    for (int k = 0; k < 4; ++k)
        m_pSettings->eDeltaMode[k] = MrkMode(m_acDelta[k].pMode->currentIndex());
    updateConfig(nullptr);
    emit settingsChanged(*m_pSettings);
}
