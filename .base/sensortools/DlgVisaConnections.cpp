/*
 * Maintains the shared list of instrument connections and the table that shows it. Manual entry,
 * the USB-TMC search and the LAN search all pass through addInstrument(), which queries the
 * device, and addListEntry(), which keeps resource strings unique; readSettings() uses only the
 * latter and so contacts no instrument. Code that changes the list itself calls refreshTable()
 * afterwards, whereas edits made in the table travel back through modelDataChanged(). A search
 * spans two methods, with m_bSearching set from scanLanAndUSBTMC() until scanLanComplete() has
 * processed the results, which may be put off until a run ends.
 */
#include "DlgVisaConnections.h"

#include "CListDelegate.h"
#include "CTextInput.h"
#include "Tracer.h"
#include "VisaDevice.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QRegExp>
#include <QSettings>

namespace {

const char* const s_pszGroup = "SensorManagement";
// Accepts ZRM models with up to three digits, an optional S, A, T or W and then a required N, and
// FQX models with anything after the digits. "ZRM33SN" matches, "ZRM33S" does not because the N is
// missing.
const char* const s_pszLanModels = "^([Zz][Rr][Mm][0-9]{0,3}[SsAaTtWw]{0,1}[Nn].*|[Ff][Qq][Xx][0-9]{0,3}.*)";
constexpr int s_iNameQueryTimeoutMs = 1000;
constexpr int s_iDefaultSectionWidth = 100;

// A product id as written in a resource string: "0x..." hexadecimal, bare digits decimal; 0 when neither.
quint16 usbProductId(const QString& sSection)
{
    bool bOk = false;
    const uint uId = sSection.startsWith(QLatin1String("0X")) ? sSection.mid(2).toUInt(&bOk, 16)
                                                                : sSection.toUInt(&bOk, 10);
    return bOk ? quint16(uId) : 0;
}

} // namespace

DlgVisaConnections::DlgVisaConnections(QWidget* pParent, Qt::WindowFlags eFlags, QList<CInstrConfig>* pcInstrList)
    : BaseDlg(pParent, eFlags), m_pcInstrList(pcInstrList)
{
    setupUi(this);
    m_iSelectedRow = -1;

    tw_instruments->setModel(&m_cInstrModel);
    tw_instruments->updateIndexSpan(QModelIndex());
    m_pcDelegate = new CListDelegate(tw_instruments);
    tw_instruments->setItemDelegate(m_pcDelegate);
    tw_instruments->setExpandsOnDoubleClick(false);
    tw_instruments->setRootIsDecorated(true);
    tw_instruments->setSortingEnabled(false);
    tw_instruments->setAlternatingRowColors(false);

    QHeaderView* pHeader = tw_instruments->header();
    pHeader->setSectionResizeMode(0, QHeaderView::Interactive);
    pHeader->setSectionResizeMode(1, QHeaderView::Fixed);
    pHeader->setSectionResizeMode(2, QHeaderView::Fixed);
    pHeader->setSectionResizeMode(3, QHeaderView::Stretch);

    connect(pb_addmanual, &QPushButton::clicked, this, &DlgVisaConnections::addInstrumentManually);
    connect(pb_scanlan, &QPushButton::clicked, this, &DlgVisaConnections::scanLanAndUSBTMC);
    connect(pb_clear, &QPushButton::clicked, this, &DlgVisaConnections::clear);
    connect(pb_rmdev, &QPushButton::clicked, this, &DlgVisaConnections::removeInstrument);
    connect(&m_cInstrScan, &QtInstrumentScan::newVxiInstrs, this, &DlgVisaConnections::scanLanComplete);
    // Both outcomes of the LAN search lead to the same slot. Without this connection a search that
    // finds nothing would leave m_bSearching set and the buttons disabled.
    connect(&m_cInstrScan, &QtInstrumentScan::noVxiInstrs, this, &DlgVisaConnections::scanLanComplete);
    connect(tw_instruments, &QAbstractItemView::doubleClicked, this, &DlgVisaConnections::itemDoubleClicked);
    connect(tw_instruments, &QAbstractItemView::clicked, this, &DlgVisaConnections::itemClicked);
    connect(&m_cInstrModel, &QAbstractItemModel::dataChanged, this, &DlgVisaConnections::modelDataChanged);

    setButtons(true);
    if (pParent)
        resize(pParent->size());
}

DlgVisaConnections::~DlgVisaConnections() = default;

bool DlgVisaConnections::isRunning()
{
    return false;
}

bool DlgVisaConnections::isEnabled()
{
    return false;
}

QString DlgVisaConnections::getMyName()
{
    return QStringLiteral("VISA Connections");
}

bool DlgVisaConnections::hasToolbarButton()
{
    return false;
}

bool DlgVisaConnections::isMeasurementWindow()
{
    return false;
}

void DlgVisaConnections::start()
{
}

void DlgVisaConnections::stop()
{
}

void DlgVisaConnections::wait_for_stop_and_terminate(int)
{
}

bool DlgVisaConnections::setSensor(QString, QString, QString)
{
    return true;
}

void DlgVisaConnections::setButtons(bool bEnabled)
{
    for (QPushButton* pButton : { pb_addmanual, pb_scanlan, pb_rmdev, pb_clear })
        pButton->setEnabled(bEnabled);
}

void DlgVisaConnections::updateButtons()
{
    // A search disables all four buttons, since its results are still to be merged into the list.
    // A run takes away only adding and searching; removing and clearing touch the list but no
    // instrument.
    setButtons(!m_bSearching);
    if (m_bRunActive) {
        pb_addmanual->setEnabled(false);
        pb_scanlan->setEnabled(false);
    }
}

void DlgVisaConnections::start_req()
{
    m_bRunActive = true;
    updateButtons();
}

void DlgVisaConnections::all_stopped()
{
    // Must be cleared before scanLanComplete() is called below, which would otherwise see a run
    // under way and postpone itself again.
    m_bRunActive = false;
    if (m_bSearchEndPending) {
        m_bSearchEndPending = false;
        scanLanComplete();
    }
    updateButtons();
}

void DlgVisaConnections::refreshTable()
{
    m_cInstrModel.setDataList(*m_pcInstrList);
    tw_instruments->updateIndexSpan(QModelIndex());
}

int DlgVisaConnections::entryRow(const QModelIndex& cIndex) const
{
    // Indexes with a parent are the detail rows below an entry. Their row number counts within
    // that parent, so using it on the list would hit the wrong entry.
    if (!cIndex.isValid() || cIndex.parent().isValid() || cIndex.row() >= m_pcInstrList->size())
        return -1;
    return cIndex.row();
}

QString DlgVisaConnections::addedComment()
{
    return tr("Added %1").arg(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

// Builds the entry in two stages: first from the resource string with placeholder values, then
// from the instrument's own answers. If it cannot be opened, the placeholders stay and the entry
// is listed all the same, switched off whatever bEnabled says. The call talks to the device and
// holds the caller until that is done.
int DlgVisaConnections::addInstrument(const QString& sResource, const QString& sComment, bool bEnabled)
{
    CInstrConfig cEntry;
    cEntry.m_iInterface = CInstrConfig::InterfaceOther;
    // Sections are counted from 0 between "::". "TCPIP::sensor1::INSTR" gives the name "SENSOR1";
    // "USB::0x1234::0x00A1::100123::INSTR" gives the product id from section 2 and the provisional
    // name "0X00A1::100123".
    const auto section = [&sResource](int i) {
        return sResource.section(QStringLiteral("::"), i, i).toUpper().trimmed();
    };
    const QString sBus = section(0);
    if (sBus.startsWith(QLatin1String("USB")))
        cEntry.m_iInterface = CInstrConfig::InterfaceUsbTmc;
    if (sBus.startsWith(QLatin1String("TCPIP"))) {
        cEntry.m_iInterface = CInstrConfig::InterfaceLan;
        cEntry.m_sName = section(1);
    }
    if (cEntry.m_iInterface == CInstrConfig::InterfaceUsbTmc) {
        cEntry.m_iUsbId = usbProductId(section(2));
        cEntry.m_sName = section(2) + QStringLiteral("::") + section(3);
    }
    cEntry.m_sComment = sComment;
    cEntry.m_bEnabled = bEnabled;
    cEntry.m_sSerial = QStringLiteral("000000");
    cEntry.m_sFirmware = QStringLiteral("0.0");
    cEntry.m_sUserName = QStringLiteral("???");
    cEntry.m_sType = QStringLiteral("???");
    cEntry.m_sOptions = QStringLiteral("None");

    VisaDevice cVisa;
    if (!cVisa.open(sResource, false)) {
        Tracer::Error(tr("Cannot connect to V&K power sensor."));
        cEntry.m_bEnabled = false;
    } else {
        cEntry.m_sType = cVisa.getInstrModel();
        cEntry.m_sSerial = cVisa.getInstrSerial();
        cEntry.m_sFirmware = cVisa.getInstrFirmware();
        cEntry.m_sOptions = cVisa.getInstrOptions().remove(QLatin1Char('"'));
        // Replaces the provisional USB name by model and serial number, for example "FQX8-100123".
        // A LAN entry keeps its host, which came from the resource string.
        if (cEntry.m_iInterface == CInstrConfig::InterfaceUsbTmc)
            cEntry.m_sName = QStringLiteral("%1-%2").arg(cEntry.m_sType, cEntry.m_sSerial);
        // Clears the instrument's status and error queue, so that errors left from earlier use are
        // gone before the name query and checkErr().
        cVisa.Write(QStringLiteral("*CLS"));
        cVisa.setTimeout(s_iNameQueryTimeoutMs);
        QString sName;
        if (cVisa.Read(QStringLiteral("SYST:SENS:NAME?"), sName))
            cEntry.m_sUserName = sName.remove(QLatin1Char('"')).trimmed();
        if (!cVisa.checkErr()) {
            Tracer::Error(tr("The instrument does not seem to be a valid V&K power sensor."));
            cEntry.m_bEnabled = false;
        }
        cVisa.close();
    }
    return addListEntry(cEntry);
}

// Compares the strings that CInstrConfig returns for the entries, not the text given to
// addInstrument(). A match is overwritten in place, comment and enabled state included, so other
// rows keep their positions: with A and B listed, adding B again returns 1 and the size stays 2.
int DlgVisaConnections::addListEntry(const CInstrConfig& cEntry)
{
    const QString sResource = cEntry.getResourceString();
    for (int i = 0; i < m_pcInstrList->size(); ++i) {
        if (m_pcInstrList->at(i).getResourceString() == sResource) {
            (*m_pcInstrList)[i] = cEntry;
            return i;
        }
    }
    m_pcInstrList->append(cEntry);
    return m_pcInstrList->size() - 1;
}

void DlgVisaConnections::addInstrumentManually()
{
    if (m_bRunActive || m_bSearching)
        return;
    const CTextInput::Answer cText = CTextInput::getText(
        this, tr("Add Sensor Manually"),
        tr("\nPlease add a complete VISA resource string,\nan IP address, or a host name.\n\n"), QLineEdit::Normal,
        m_sLastResource);
    if (!cText || cText->trimmed().isEmpty())
        return;
    // Keeps the text as typed, not the completed resource, so the next prompt offers the same
    // short form again.
    m_sLastResource = cText->trimmed();
    QString sResource = m_sLastResource;
    // Text without "::" is taken as a host or address: "sensor1" becomes "TCPIP::sensor1::INSTR".
    // Anything containing "::" is used unchanged.
    if (!sResource.contains(QLatin1String("::")))
        sResource = QStringLiteral("TCPIP::") + sResource + QStringLiteral("::INSTR");
    const int iRow = addInstrument(sResource, tr("Manually Added"), true);
    // The model must have the new list before index() is asked for the row, because a newly
    // appended row does not exist in the old copy.
    refreshTable();
    tw_instruments->setCurrentIndex(m_cInstrModel.index(iRow, 0));
    emit LANSensorsChanged();
}

// Does the USB-TMC part directly and then starts the LAN part, whose end is reported by a signal.
// The USB sensors are therefore in the table before the LAN results come in, but
// LANSensorsChanged() is emitted only once, in scanLanComplete().
void DlgVisaConnections::scanLanAndUSBTMC()
{
    if (m_bRunActive || m_bSearching)
        return;
    m_bSearching = true;
    updateButtons();
    QList<VisaDevice*> lstFound;
    VisaDevice cScanner;
    if (cScanner.scanLocalInstr(lstFound, VisaDevice::RC_USBTMC) && !lstFound.isEmpty()) {
        for (VisaDevice* pDevice : qAsConst(lstFound)) {
            const QString sModel = pDevice->getInstrModel();
            Tracer::Info(QStringLiteral("  USB-TMC device: %1, %2").arg(sModel, pDevice->getInstrSerial()));
            // Other USB-TMC devices are logged but not added, so addInstrument() never opens them
            // or sends them commands.
            if (sModel.contains(QLatin1String("FQX"), Qt::CaseInsensitive)
                || sModel.contains(QLatin1String("ZRM"), Qt::CaseInsensitive))
                addInstrument(pDevice->getResourceString(), addedComment(), true);
        }
    }
    // The found device objects belong to this method. They are deleted after the loop, including
    // those that were skipped.
    qDeleteAll(lstFound);
    refreshTable();
    m_cInstrScan.scanLanForInstr(QRegExp(QLatin1String(s_pszLanModels), Qt::CaseInsensitive, QRegExp::RegExp));
}

void DlgVisaConnections::scanLanComplete()
{
    // Its sensors are identified once the run has ended.
    if (m_bRunActive) {
        // m_bSearching stays set here, so no second search can start and replace the waiting
        // results; all_stopped() calls this method again.
        m_bSearchEndPending = true;
        return;
    }
    QList<ClsInstr> lstFound;
    m_cInstrScan.getInstrList(lstFound);
    for (const ClsInstr& cInstr : qAsConst(lstFound))
        addInstrument(cInstr.m_sResource, addedComment(), true);
    refreshTable();
    m_bSearching = false;
    updateButtons();
    emit LANSensorsChanged();
}

// Removes the table's current entry, which may differ from the last clicked one in m_iSelectedRow.
// With three entries, row 2 current and remembered, the list shrinks to two and qBound(-1, 1, 1)
// selects row 1. Removing row 0 selects the new row 0, or nothing when the list is empty.
void DlgVisaConnections::removeInstrument()
{
    const int iRow = entryRow(tw_instruments->currentIndex());
    if (iRow < 0)
        return;
    m_pcInstrList->removeAt(iRow);
    refreshTable();
    // The remembered row follows the rows that moved up and stays inside the list.
    if (iRow > 0)
        m_iSelectedRow = qBound(-1, m_iSelectedRow - 1, m_pcInstrList->size() - 1);
    else
        m_iSelectedRow = m_pcInstrList->isEmpty() ? -1 : 0;
    tw_instruments->setCurrentIndex(m_iSelectedRow < 0 ? QModelIndex() : m_cInstrModel.index(m_iSelectedRow, 0));
    emit LANSensorsChanged();
}

void DlgVisaConnections::clear()
{
    m_pcInstrList->clear();
    refreshTable();
    m_iSelectedRow = -1;
    tw_instruments->setCurrentIndex(QModelIndex());
    emit LANSensorsChanged();
}

void DlgVisaConnections::itemClicked(QModelIndex cModelIndex)
{
    const int iRow = entryRow(cModelIndex);
    // A click on a detail row gives -1 and leaves the remembered row alone.
    if (iRow >= 0)
        m_iSelectedRow = iRow;
}

void DlgVisaConnections::itemDoubleClicked(QModelIndex cModelIndex)
{
    const int iRow = entryRow(cModelIndex);
    if (iRow < 0)
        return;
    const QString sOld = m_pcInstrList->at(iRow).m_sComment;
    const CTextInput::Answer cText
        = CTextInput::getText(this, tr("Edit Comment"), tr("Comment:"), QLineEdit::Normal, sOld);
    // Cancelling and confirming the same text both leave the list untouched. An empty text is a
    // valid answer and erases the comment.
    if (!cText || *cText == sOld)
        return;
    (*m_pcInstrList)[iRow].m_sComment = *cText;
    refreshTable();
}

// The edit is already in the model's copy, so the whole copy is taken over and the table needs no
// refresh. Changes in other columns, or in detail rows, are not copied back.
void DlgVisaConnections::modelDataChanged(QModelIndex topLeft, QModelIndex)
{
    const int iRow = entryRow(topLeft);
    if (iRow < 0 || (topLeft.column() != 1 && topLeft.column() != 3))
        return;
    *m_pcInstrList = m_cInstrModel.m_cDataList;
    emit LANSensorsChanged();
}

void DlgVisaConnections::writeSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    // An empty key removes everything in the current group. Without it, saving three entries over
    // five would leave the keys of the last two in the settings.
    pSettings->remove(QString());
    pSettings->setValue(QStringLiteral("smgm.val.rsc"), m_sLastResource);
    pSettings->setValue(QStringLiteral("smgm.val.count"), m_pcInstrList->size());
    for (int i = 0; i < m_pcInstrList->size(); ++i)
        m_pcInstrList->at(i).writeSettings(pSettings, i);
    QHeaderView* pHeader = tw_instruments->header();
    for (int i = 0; i < pHeader->count(); ++i)
        pSettings->setValue(QStringLiteral("smgm.val.sect%1").arg(i), pHeader->sectionSize(i));
    pSettings->endGroup();
}

void DlgVisaConnections::readSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    m_sLastResource
        = pSettings->value(QStringLiteral("smgm.val.rsc"), QLatin1String(CInstrConfig::s_pszSampleHost)).toString();
    // Reading replaces the list instead of extending it, so entries present before the call are
    // dropped.
    m_pcInstrList->clear();
    int iCount = pSettings->value(QStringLiteral("smgm.val.count"), 0).toInt();
    // A count of 2000 logs the warning and reads 1024 entries; a negative count reads none, as the
    // loop does not start.
    if (iCount > s_iMaxStoredEntries) {
        Tracer::Warning(tr("The settings hold %1 VISA connections; only the first %2 are read.")
                            .arg(iCount)
                            .arg(s_iMaxStoredEntries));
        iCount = s_iMaxStoredEntries;
    }
    for (int i = 0; i < iCount; ++i) {
        CInstrConfig cEntry;
        cEntry.readSettings(pSettings, i);
        // Going through addListEntry() merges stored entries with equal resource strings: the
        // later one wins, at the earlier one's position.
        addListEntry(cEntry);
    }
    QHeaderView* pHeader = tw_instruments->header();
    for (int i = 0; i < pHeader->count(); ++i)
        pHeader->resizeSection(
            i, pSettings->value(QStringLiteral("smgm.val.sect%1").arg(i), s_iDefaultSectionWidth).toInt());
    pSettings->endGroup();
    refreshTable();
}
