/*
 * Edits a measurement script, runs it in a thread and keeps it in a project file beside the
 * settings. Each change of the text goes through script_changed, which records the text before it
 * for undo or takes the edit back; m_sLastText is the last accepted text, on which undo, redo and
 * taking back all rest. start() hands the text to m_pScript, and m_bRunning holds until the
 * thread's finished signal is handled. readSettings stamps and loads the project, and
 * writeSettings writes over an existing one only if whyKept finds it unchanged since its stamp.
 */
#include "TerminalDlg.h"

#include "CHighlighter.h"
#include "CMeasScripting.h"
#include "CMessageBoxes.h"
#include "CPanelTypes.h"
#include "CUserSettings.h"
#include "ScriptingImages.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>

#include <algorithm>

const char* const TerminalDlg::_FEED_CH1_ = "Script:Ch1:1";
const char* const TerminalDlg::_FEED_CH2_ = "Script:Ch2:1";
const char* const TerminalDlg::_FEED_CH3_ = "Script:Ch3:1";
const char* const TerminalDlg::_FEED_CH4_ = "Script:Ch4:1";
const char* const TerminalDlg::_FEED_CH5_ = "Script:Ch5:1";
const char* const TerminalDlg::_FEED_CH6_ = "Script:Ch6:1";
const char* const TerminalDlg::_FEED_CH7_ = "Script:Ch7:1";
const char* const TerminalDlg::_FEED_CH8_ = "Script:Ch8:1";

// Shared by all dialogs, so the warning in hideEvent comes once per run of the program.
bool TerminalDlg::s_bHideWarned = false;

namespace {

constexpr int s_iInitialFont = 12;
constexpr int s_iMinFont = 8;
constexpr int s_iMaxFont = 48;
constexpr int s_iDefaultSplit = 200;

QFont scriptFont(int iPointSize)
{
    QFont cFont(QStringLiteral("Courier"), iPointSize);
    // The hint makes Qt choose another typewriter face where Courier is missing; without kerning
    // the columns stay aligned.
    cFont.setStyleHint(QFont::TypeWriter);
    cFont.setFixedPitch(true);
    cFont.setKerning(false);
    return cFont;
}

} // namespace

TerminalDlg::TerminalDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags)
{
    initScriptingImages();
    setupUi(this);
    m_pPanelArea = new QWidget(this);
    scrollArea->setWidget(m_pPanelArea);
    te_output->setFont(scriptFont(s_iInitialFont));
    setEditFont(s_iInitialFont);
    if (pParent)
        resize(pParent->size());

    m_pScript = new CMeasScripting(this);
    // The thread emits started and finished from within itself, while this dialog lives in the GUI
    // thread, so both slots are queued there and may touch widgets.
    connect(m_pScript, &QThread::started, this, &TerminalDlg::meas_started);
    connect(m_pScript, &QThread::finished, this, &TerminalDlg::meas_finished);
    connect(m_pScript, &CMeasScripting::data_available, this, &TerminalDlg::meas_hasdata);
    connect(pb_load, &QAbstractButton::clicked, this, qOverload<>(&TerminalDlg::slot_load));
    connect(pb_resetfolder, &QAbstractButton::clicked, this, &TerminalDlg::slot_resetload);
    connect(pb_save, &QAbstractButton::clicked, this, &TerminalDlg::slot_save);
    connect(pb_saveas, &QAbstractButton::clicked, this, qOverload<>(&TerminalDlg::slot_saveas));
    connect(cb_readonly, &QCheckBox::stateChanged, this, &TerminalDlg::slot_readonly);

    m_sFolder = defaultFolder();
    // The line limit is checked on every change instead of the document's
    // block limit, which would drop lines from the top of a longer script.
    new CHighlighter(te_commands->document());

    for (const CPanelTypes::Type& cType : CPanelTypes::all())
        lw_items->addItem(QPixmap(QLatin1String(cType.pPixmap)), QLatin1String(cType.pName),
                          QCoreApplication::translate("TerminalDlg", cType.pToolTip));

    connect(w_edit, &EditWidget::config_updated, this, &TerminalDlg::config_updated);
    connect(te_commands, &QPlainTextEdit::textChanged, this, &TerminalDlg::script_changed);
    connect(pb_minus, &QAbstractButton::clicked, this, &TerminalDlg::font_minus);
    connect(pb_plus, &QAbstractButton::clicked, this, &TerminalDlg::font_plus);
    connect(pb_undo, &QAbstractButton::clicked, this, &TerminalDlg::slot_undo);
    connect(pb_redo, &QAbstractButton::clicked, this, &TerminalDlg::slot_redo);

    pb_undo->setEnabled(false);
    pb_redo->setEnabled(false);
    // takeBackEdit needs the editor's own undo stack; the two buttons work on m_lstUndo and
    // m_lstRedo instead.
    te_commands->setUndoRedoEnabled(true);
    l_file->clear();
}

TerminalDlg::~TerminalDlg() = default;

bool TerminalDlg::isRunning()
{
    return m_bRunning;
}

bool TerminalDlg::isEnabled()
{
    return true;
}

QString TerminalDlg::getMyName()
{
    return tr("Script Based");
}

QPixmap TerminalDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_script.png"));
}

bool TerminalDlg::hasMenuEntry()
{
    return true;
}

bool TerminalDlg::hasToolbarButton()
{
    return true;
}

bool TerminalDlg::isMeasurementWindow()
{
    return true;
}

QString TerminalDlg::feedName(int iChannel)
{
    static const char* const s_apFeeds[s_iFeeds] = {_FEED_CH1_, _FEED_CH2_, _FEED_CH3_, _FEED_CH4_,
                                                    _FEED_CH5_, _FEED_CH6_, _FEED_CH7_, _FEED_CH8_};
    // Channels count from 1: feedName(1) reads entry 0 and gives "Script:Ch1:1". The caller has to
    // stay within 1 to s_iFeeds, as the index is not checked.
    return QLatin1String(s_apFeeds[iChannel - 1]);
}

void TerminalDlg::req_datasink_channels()
{
    for (int i = 1; i <= s_iFeeds; ++i)
        emit datasink_configure(feedName(i));
}

void TerminalDlg::start_req()
{
    // Turned off at the request already, before start() runs; meas_finished or all_stopped turns
    // them on again.
    pb_load->setEnabled(false);
    pb_save->setEnabled(false);
}

void TerminalDlg::start()
{
    if (m_bRunning)
        return;
    // The panels are set up anew before the script starts, since config_updated leaves them alone
    // during a run.
    w_edit->setupWidget(m_pPanelArea);
    w_edit->update();
    tab_panels->setCurrentWidget(tab_meas);
    pb_load->setEnabled(false);
    pb_save->setEnabled(false);
    te_output->clear();
    m_pScript->SetupScript(te_commands->toPlainText());
    m_pScript->start(QThread::InheritPriority);
    // Even if the thread ends at once, meas_finished comes through the event loop and so clears
    // this flag after it was set.
    m_bRunning = true;
}

void TerminalDlg::stop()
{
    // Only a request: m_bRunning stays true until the thread has ended and meas_finished has run.
    if (m_bRunning)
        m_pScript->stop();
}

void TerminalDlg::all_stopped()
{
    pb_load->setEnabled(true);
    pb_save->setEnabled(true);
}

void TerminalDlg::wait_for_stop_and_terminate(int iMSec)
{
    // The thread holds the engine and the open devices: it is asked to end,
    // never terminated.
    m_pScript->stop();
    // A QDeadlineTimer of -1 would wait forever; qMax turns it into 0, which returns at once. The
    // thread may still run when the time is up.
    m_pScript->wait(QDeadlineTimer(qMax(0, iMSec)));
}

bool TerminalDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (m_bRunning)
        return Tracer::Error(QStringLiteral("Sensor change not allowed because measurement is running."));
    m_pScript->setSensor(sType, sSerial, sHost);
    return true;
}

void TerminalDlg::setDebugOptions(QStringList& /*lstOptions*/)
{
    m_pScript->setAllInstr(true);
}

void TerminalDlg::meas_started()
{
}

void TerminalDlg::meas_finished()
{
    pb_load->setEnabled(true);
    pb_save->setEnabled(true);
    // Cleared before stopped() goes out, so that a slot called directly by it already finds
    // isRunning() false.
    m_bRunning = false;
    emit stopped();
}

void TerminalDlg::slot_readonly(int /*iState*/)
{
    te_commands->setEnabled(!cb_readonly->isChecked());
}

void TerminalDlg::config_updated()
{
    if (isRunning())
        return;
    w_edit->setupWidget(m_pPanelArea);
    m_pPanelArea->update();
}

void TerminalDlg::setEditFont(int iPointSize)
{
    const QFont cFont = scriptFont(iPointSize);
    te_commands->setFont(cFont);
    // The tab stop is a distance in pixels, not in characters, so it has to follow each change of
    // font: with characters 8 pixels wide it is 32.
    te_commands->setTabStopDistance(4 * QFontMetricsF(te_commands->font()).averageCharWidth());
}

void TerminalDlg::font_minus()
{
    const int iSize = te_commands->font().pointSize();
    if (iSize > s_iMinFont)
        setEditFont(iSize - 1);
}

void TerminalDlg::font_plus()
{
    const int iSize = te_commands->font().pointSize();
    if (iSize < s_iMaxFont)
        setEditFont(iSize + 1);
}

void TerminalDlg::script_changed()
{
    const QString sText = te_commands->toPlainText();
    // textChanged also comes when only the formatting changes, as by the highlighter; that must
    // neither add an undo step nor empty the redo list.
    if (sText == m_sLastText)
        return;
    // Counted as the save writes it: a line separator within a line of the
    // editor is a line break there.
    if (lineCount(sText) > s_iMaxLines) {
        Tracer::Error(tr("Script has more than %1 lines.").arg(s_iMaxLines));
        takeBackEdit();
        return;
    }
    // A project that could not be loaded again is never made.
    const int iUncarried = firstUncarried(sText);
    if (iUncarried >= 0) {
        uncarriedError(sText, iUncarried);
        takeBackEdit();
        return;
    }
    if (projectBytes().size() > s_iMaxProjectBytes) {
        Tracer::Error(tr("Script project would have more than %1 bytes.").arg(s_iMaxProjectBytes));
        takeBackEdit();
        return;
    }
    // Makes room for one more: with a history of 3, the list is cut to 2 before the append. The
    // oldest texts go first.
    while (m_lstUndo.size() > s_iMaxHistory - 1)
        m_lstUndo.removeFirst();
    m_lstUndo.append(m_sLastText);
    pb_undo->setEnabled(true);
    // A new edit starts from another text than the one the redo steps were taken from, so they no
    // longer apply.
    m_lstRedo.clear();
    pb_redo->setEnabled(false);
    // Moved on only after all checks passed: takeBackEdit relies on m_sLastText still being the
    // text before a refused edit.
    m_sLastText = sText;
}

void TerminalDlg::slot_undo()
{
    restoreText(m_lstUndo, m_lstRedo, pb_undo, pb_redo);
}

void TerminalDlg::slot_redo()
{
    restoreText(m_lstRedo, m_lstUndo, pb_redo, pb_undo);
}

void TerminalDlg::restoreText(QStringList& lstFrom, QStringList& lstTo, QPushButton* pFromButton,
                              QPushButton* pToButton)
{
    // Undo and redo are the same move with the lists exchanged: the current text goes to the end
    // of lstTo, and the last one of lstFrom takes its place.
    if (lstFrom.isEmpty())
        return;
    while (lstTo.size() > s_iMaxHistory - 1)
        lstTo.removeFirst();
    lstTo.append(m_sLastText);
    pToButton->setEnabled(true);
    m_sLastText = lstFrom.takeLast();
    pFromButton->setEnabled(!lstFrom.isEmpty());
    // Read before setScriptText, which sets the caret back to the start.
    const int iCaret = te_commands->textCursor().position();
    setScriptText(m_sLastText);
    QTextCursor cCursor = te_commands->textCursor();
    cCursor.movePosition(QTextCursor::Start);
    // In plain ASCII text a caret at 10 lands at 9, and one at 0 stays. Moving step by step ends
    // at the last position of a shorter text, where setPosition would refuse a place beyond the
    // end.
    if (iCaret > 0)
        cCursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, iCaret - 1);
    te_commands->setTextCursor(cCursor);
}

void TerminalDlg::takeBackEdit()
{
    // The repairs below change the text themselves; still connected, they would enter
    // script_changed again and be recorded as edits.
    disconnect(te_commands, &QPlainTextEdit::textChanged, this, &TerminalDlg::script_changed);
    QTextDocument* pDocument = te_commands->document();
    // The editor's own undo puts the caret back where the edit began.
    const bool bUndone = pDocument->isUndoAvailable();
    if (bUndone)
        te_commands->undo();
    // Otherwise the editor's own redo could bring the refused edit back.
    pDocument->clearUndoRedoStacks(QTextDocument::RedoStack);
    const QString sNow = te_commands->toPlainText();
    if (bUndone && sNow != m_sLastText) {
        // The undo step held typing before the edit too: that typing is
        // put back as a step of its own, the caret after it.
        const int iFrom = int(std::mismatch(sNow.cbegin(), sNow.cend(), m_sLastText.cbegin(), m_sLastText.cend()).first
                              - sNow.cbegin());
        // The common end is searched only behind the common start. For "a" against "aa" the start
        // takes the one letter, iSame is 0 and the second "a" is inserted; without the bound that
        // letter would count twice.
        const int iSame = int(std::mismatch(sNow.crbegin(), sNow.crend() - iFrom, m_sLastText.crbegin(),
                                            m_sLastText.crend() - iFrom)
                                  .first
                              - sNow.crbegin());
        // Example: "abc" was typed into "()" and accepted, then a refused "d" joined the same undo
        // step. Undo leaves "()", so iFrom is 1 and iSame is 1; nothing is selected and "abc" goes
        // in at 1, which gives "(abc)" with the caret at 4.
        QTextCursor cCursor(pDocument);
        cCursor.setPosition(iFrom);
        cCursor.setPosition(sNow.size() - iSame, QTextCursor::KeepAnchor);
        cCursor.insertText(m_sLastText.mid(iFrom, m_sLastText.size() - iSame - iFrom));
        te_commands->setTextCursor(cCursor);
    } else if (sNow != m_sLastText) {
        // The edit was no step of the editor's undo: restore the text
        // recorded before it, which every change and load keeps, caret kept.
        const int iCaret = te_commands->textCursor().position();
        te_commands->setPlainText(m_sLastText);
        QTextCursor cCursor = te_commands->textCursor();
        // The recorded text can be shorter than the refused one, and setPosition does not accept a
        // place beyond its end.
        cCursor.setPosition(qMin(iCaret, m_sLastText.size()));
        te_commands->setTextCursor(cCursor);
    }
    connect(te_commands, &QPlainTextEdit::textChanged, this, &TerminalDlg::script_changed);
}

void TerminalDlg::setScriptText(const QString& sText)
{
    // With the signal off, the new text is neither checked nor recorded: the caller has to keep
    // m_sLastText in step itself, as restoreText does.
    disconnect(te_commands, &QPlainTextEdit::textChanged, this, &TerminalDlg::script_changed);
    te_commands->clear();
    te_commands->setPlainText(sText);
    connect(te_commands, &QPlainTextEdit::textChanged, this, &TerminalDlg::script_changed);
}

void TerminalDlg::hideEvent(QHideEvent* pEvent)
{
    if (m_pScript->isRunning() && !s_bHideWarned) {
        // Set before the box opens, so that a further hide event while it is shown opens no second
        // one.
        s_bHideWarned = true;
        CMessageBoxes::warning(this, QStringLiteral("Lumetra"),
                               tr("Sensors may still be connected while script is running!\n"
                                  "Other measurements cannot be started until all sensors are disonnected.\n"));
    }
    BaseDlg::hideEvent(pEvent);
}

QString TerminalDlg::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Valdmark/Lumetra/Script Measurements");
}

QString TerminalDlg::automaticProject(const QString& sSettingsFile)
{
    const QFileInfo cInfo(sSettingsFile);
    const QString sFolder = cInfo.absolutePath() + QLatin1Char('/');
    // Each settings file gets a project of its own: settings.ini leads to Lumetra.scp, lab.ini to
    // lab.Lumetra.scp and lab.v2.ini to lab.v2.Lumetra.scp, all in the folder of the settings.
    if (cInfo.completeBaseName() == QLatin1String("settings"))
        return sFolder + QStringLiteral("Lumetra.scp");
    return sFolder + cInfo.completeBaseName() + QStringLiteral(".Lumetra.scp");
}

void TerminalDlg::replaceAgreed(const QString& sProject)
{
    // The file as it stands now counts as read, so whyKept lets the next save replace it, but not
    // if it changes again before. This lifts the stamp check alone: a project in m_lstKeptProjects
    // stays kept.
    m_hashStamps.insert(sProject, CFileStamp::of(sProject, s_iMaxProjectBytes));
}

void TerminalDlg::writeSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    const QList<int> lstSizes = sp_meas->sizes();
    pSettings->beginGroup(QStringLiteral("Script"));
    pSettings->setValue(QStringLiteral("script.file"), m_sFileName);
    pSettings->setValue(QStringLiteral("script.folder"), m_sFolder);
    pSettings->setValue(QStringLiteral("script.editfont"), te_commands->font().pointSize());
    // value() gives 0 where the splitter has no such part, instead of an index out of range.
    pSettings->setValue(QStringLiteral("script.splitter1"), lstSizes.value(0));
    pSettings->setValue(QStringLiteral("script.splitter2"), lstSizes.value(1));
    pSettings->endGroup();
    m_lstSaveNotices.clear();
    const QString sPath = automaticProject(CUserSettings::fileOf(*pSettings));
    // An empty reason means that the project may be written. Otherwise the script goes to
    // keepBeside, and the reason is put ahead of the other notices if that returns true.
    const QString sKept = whyKept(sPath);
    if (!sKept.isEmpty()) {
        Tracer::Warning(sKept);
        if (keepBeside(sPath))
            m_lstSaveNotices.prepend(sKept);
        return;
    }
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("Saving script project: ") + sPath);
    // Like the settings files, readable by the user alone.
    QString sError;
    if (saveTo(sPath, true, sError)) {
        // Stamped anew after the program's own write, which the next save would otherwise take for
        // a change by someone else.
        m_hashStamps.insert(sPath, CFileStamp::of(sPath, s_iMaxProjectBytes));
        return;
    }
    m_lstSaveNotices << sError;
    keepBeside(sPath);
}

QString TerminalDlg::whyKept(const QString& sPath) const
{
    // The result is empty when sPath may be written, else the reason for the user. exists()
    // follows links and is false for one that leads nowhere, so isSymLink() is asked too. A kept
    // project that was deleted since no longer blocks the save.
    const QFileInfo cProject(sPath);
    if (m_lstKeptProjects.contains(sPath) && (cProject.exists() || cProject.isSymLink()))
        return tr("The script project '%1' is kept as it was found; the script is not saved over it.").arg(sPath);
    // Through a link, only into the file the script was loaded from.
    if (cProject.isSymLink() && cProject.canonicalFilePath() != m_hashLinkTargets.value(sPath))
        return tr("The script project '%1' now leads to a file it was not loaded from; the script is not saved "
                  "into it.")
            .arg(sPath);
    // A file that someone else wrote since it was read holds their work; one
    // that this session never read, as a start with another project's
    // settings leaves the one beside the user's, holds what no one saw here.
    const auto itRead = m_hashStamps.constFind(sPath);
    const CFileStamp cNow = CFileStamp::of(sPath, s_iMaxProjectBytes);
    // A missing file holds nothing to lose. A stamp taken while the file was missing still counts
    // as read, so a project that appeared since then differs from it and is reported as changed.
    if (cNow.isMissing() || (itRead != m_hashStamps.cend() && cNow == *itRead))
        return QString();
    return (itRead == m_hashStamps.cend()
                ? tr("The script project '%1' was not read in this session; the script is not saved over it.")
                : tr("The script project '%1' was changed on disk since it was read; the script is not saved over "
                     "it."))
        .arg(sPath);
}

void TerminalDlg::readSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QStringLiteral("Script"));
    m_sFileName = pSettings->value(QStringLiteral("script.file"), QString()).toString();
    m_sFolder = pSettings->value(QStringLiteral("script.folder"), defaultFolder()).toString();
    setEditFont(pSettings->value(QStringLiteral("script.editfont"), s_iInitialFont).toInt());
    const int iFirst = pSettings->value(QStringLiteral("script.splitter1"), s_iDefaultSplit).toInt();
    const int iSecond = pSettings->value(QStringLiteral("script.splitter2"), s_iDefaultSplit).toInt();
    // Without stored values both parts get 200, an even split.
    sp_meas->setSizes({iFirst, iSecond});
    pSettings->endGroup();
    showFile();
    // A link that leads nowhere is the user's too: its load is refused.
    const auto present = [](const QString& sFile) {
        const QFileInfo cInfo(sFile);
        return cInfo.exists() || cInfo.isSymLink();
    };
    const QString sProject = automaticProject(CUserSettings::fileOf(*pSettings));
    // With no project to load, what the editor holds now is what an exit
    // that cannot save the project need not keep.
    if (!m_hashStartProjects.contains(sProject))
        m_hashStartProjects.insert(sProject, projectBytes());
    // Taken before the load: a change made while it loads counts as one.
    m_hashStamps.insert(sProject, CFileStamp::of(sProject, s_iMaxProjectBytes));
    // Example: with lab.ini and no lab.Lumetra.scp, Lumetra.scp in the same folder is loaded
    // instead. writeSettings still saves to lab.Lumetra.scp, so the shared project is only a
    // starting point.
    QString sPath = sProject;
    if (!present(sPath)) {
        sPath = QFileInfo(CUserSettings::fileOf(*pSettings)).absolutePath() + QStringLiteral("/Lumetra.scp");
        if (!present(sPath))
            return;
        m_hashStamps.insert(sPath, CFileStamp::of(sPath, s_iMaxProjectBytes));
    }
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("Loading script project: ") + sPath);
    const bool bLoaded = load(sPath);
    // Taken again after the load, failed or not, so that the start state is what the editor holds
    // now.
    m_hashStartProjects.insert(sPath, projectBytes());
    // Only a load without any difference lets a later save replace the file; it also lifts a keep
    // left by an earlier load.
    if (bLoaded && m_sUnlikeSaved.isEmpty()) {
        m_lstKeptProjects.removeAll(sPath);
        // whyKept compares this target at the save, so a link that was pointed elsewhere meanwhile
        // is not written through. For a plain file an older target is dropped.
        const QFileInfo cLoaded(sPath);
        if (cLoaded.isSymLink())
            m_hashLinkTargets.insert(sPath, cLoaded.canonicalFilePath());
        else
            m_hashLinkTargets.remove(sPath);
        return;
    }
    if (!m_lstKeptProjects.contains(sPath))
        m_lstKeptProjects.append(sPath);
    const QString sAfter = tr("it is kept as it is and not saved over. A script written here is saved at exit in a "
                              "new file beside it.");
    // All three texts go into one arg() call, which replaces in a single pass: a "%2" within a
    // file name stays as it is.
    const QString sText = bLoaded
                              ? tr("The script project '%1' is loaded, but %2; %3").arg(sPath, m_sUnlikeSaved, sAfter)
                              : tr("The script project '%1' could not be loaded; %2").arg(sPath, sAfter);
    Tracer::Warning(sText);
    addNotice(sText);
}
