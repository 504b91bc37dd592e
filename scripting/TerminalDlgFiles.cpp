// Script projects and plain scripts: loading, saving and the file label.
#include "TerminalDlg.h"

#include "CFileDialogs.h"
#include "CSafeFile.h"
#include "ProjectDecoding.h"
#include "ProjectLayout.h"
#include "ScriptFileRead.h"
#include "Tracer.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>


namespace {

// The name alone decides, in any case: "RUN.TXT" is a plain script, every other name, even one
// without a suffix, a project. Loading and saving both ask here, so a name gets the same format
// and the same byte limit in both directions.
bool isPlainScript(const QString& sName)
{
    return sName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// The text that the editor gives back for sText, which a save writes: line
// and paragraph separators become line breaks, non-breaking spaces blanks.
QString editorForm(const QString& sText)
{
    // A throwaway document does the conversion, so that the loaders can count and compare the
    // result while the editor still holds the old script.
    QTextDocument cDocument;
    cDocument.setPlainText(sText);
    return cDocument.toPlainText();
}

} // namespace

// Walks the UTF-16 units and steps over a complete pair as a whole, so a surrogate that reaches
// the last test has no partner. For "a", a valid pair and a lone high surrogate, i goes 0, 1 (then
// 2 by the extra step), 3, and 3 is returned.
int TerminalDlg::firstUncarried(const QString& sText)
{
    for (int i = 0; i < sText.size(); ++i) {
        const QChar c = sText.at(i);
        if (c.isHighSurrogate() && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.unicode() == 0 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF || c.isSurrogate())
            return i;
    }
    return -1;
}

bool TerminalDlg::uncarriedError(const QString& sText, int iPos)
{
    return Tracer::Error(tr("Script holds the character U+%1 in line %2, which a script project cannot hold.")
                             .arg(sText.at(iPos).unicode(), 4, 16, QLatin1Char('0'))
                             .arg(sText.leftRef(iPos).count(QLatin1Char('\n')) + 1));
}

void TerminalDlg::showFile()
{
    l_file->setText(QFileInfo(m_sFileName).fileName());
    l_file->setToolTip(m_sFileName);
}

// keepBeside compares these bytes to tell whether the script changed, so nothing that differs from
// call to call, such as a time, may be written here.
QByteArray TerminalDlg::projectBytes()
{
    QDomDocument cDocument(QStringLiteral("LMA-Scripting"));
    QDomElement eRoot = cDocument.createElement(QStringLiteral("SCP"));
    cDocument.appendChild(eRoot);
    QDomElement eVersion = cDocument.createElement(QStringLiteral("Version"));
    // loadProject reports a project whose number is 1 or less, or missing, as incompatible.
    eVersion.setAttribute(QStringLiteral("Script"), QStringLiteral("2"));
    eRoot.appendChild(eVersion);
    QDomElement eScript = cDocument.createElement(QStringLiteral("Script"));
    eScript.setAttribute(QStringLiteral("protect"), cb_readonly->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDomElement eMain = cDocument.createElement(QStringLiteral("Main"));
    // The text goes in raw: the document escapes markup characters such as "<" and "&" when it is
    // turned into bytes.
    eMain.appendChild(cDocument.createTextNode(te_commands->toPlainText()));
    eScript.appendChild(eMain);
    eRoot.appendChild(eScript);
    QDomElement eSettings = cDocument.createElement(QStringLiteral("Settings"));
    eSettings.appendChild(cDocument.createElement(QStringLiteral("Window")));
    eRoot.appendChild(eSettings);
    QDomElement ePanel = cDocument.createElement(QStringLiteral("Panel"));
    w_edit->saveElements(cDocument, ePanel);
    eRoot.appendChild(ePanel);
    return cDocument.toByteArray(1);
}

void TerminalDlg::slot_saveas(QString sName)
{
    // Only a name picked in this dialog becomes the current file. One that the caller passes is
    // written to, while the label and m_sFileName stay as they are.
    if (sName.isEmpty()) {
        const QString sAnswer =
            CFileDialogs::getSaveFileName(this, tr("Save Script Project"), m_sFileName, tr("SCPI Files (*.scp)"));
        if (sAnswer.isEmpty())
            return;
        sName = sAnswer;
        m_sFileName = sAnswer;
        showFile();
    }
    // saveTo has put any error in the log already, so the text it hands back is dropped here.
    QString sSaid;
    saveTo(sName, false, sSaid);
}

bool TerminalDlg::saveTo(const QString& sName, bool bUserOnly, QString& sSaid)
{
    const bool bPlain = isPlainScript(sName);
    QByteArray baBytes;
    if (bPlain) {
        // A plain script holds the text alone, as it is read back.
        baBytes = te_commands->toPlainText().toUtf8();
        Tracer::Info(QStringLiteral("Saving plain script to file '%1'; the panel layout and the read-only "
                                    "state are not kept in it.").arg(sName));
    } else {
        baBytes = projectBytes();
        Tracer::Info(QStringLiteral("Saving script project to file '") + sName + QLatin1Char('\''));
    }
    // What is saved must load again.
    const qint64 iLimit = bPlain ? s_iMaxPlainBytes : s_iMaxProjectBytes;
    QString sError;
    // The size is checked before the file is touched, so a script that is too long leaves the
    // earlier file as it was. Encoded bytes count, not characters: a plain script of 10240 bytes
    // is saved, one of 10241 is not.
    if (baBytes.size() > iLimit) {
        sSaid = tr("The script is not saved to '%1': it has %2 bytes, and no more than %3 can be loaded.")
                    .arg(sName)
                    .arg(baBytes.size())
                    .arg(iLimit);
        return Tracer::Error(sSaid);
    }
    if (!CSafeFile::saveBytes(sName, baBytes, sError,
                              bUserOnly ? CSafeFile::EAccess::Private : CSafeFile::EAccess::Shared)) {
        sSaid = QStringLiteral("Cannot save the script to '%1': %2").arg(sName, sError);
        return Tracer::Error(sSaid);
    }
    return true;
}

void TerminalDlg::sayOnSave(const QString& sText, bool bError)
{
    if (bError)
        Tracer::Error(sText);
    else
        Tracer::Warning(sText);
    m_lstSaveNotices << sText;
}

// True means that there was something to keep, not that it was saved: a script that is too large
// and a failed write return true as well, each with its own notice.
bool TerminalDlg::keepBeside(const QString& sProject)
{
    // Nothing written since: the project or its refused file holds no less.
    // What this session never read holds nothing of it: then a project that
    // it read, or kept beside one, holds no less.
    const QByteArray baBytes = projectBytes();
    const auto itStart = m_hashStartProjects.constFind(sProject);
    if (itStart != m_hashStartProjects.cend() ? *itStart == baBytes
                                              : m_hashStartProjects.values().contains(baBytes))
        return false;
    if (baBytes.size() > s_iMaxProjectBytes) {
        sayOnSave(tr("The script is not saved beside '%1': it has %2 bytes, and no more than %3 can be loaded.")
                      .arg(sProject)
                      .arg(baBytes.size())
                      .arg(s_iMaxProjectBytes),
                  true);
        return true;
    }
    // A name of its own that no later exit takes: the time, and a number
    // where that is taken already.
    const QFileInfo cInfo(sProject);
    // Only the last suffix is dropped, so "lab.v2.scp" gives a stem of "lab.v2-" and the time, in
    // the project's own folder.
    const QString sStem = cInfo.absolutePath() + QLatin1Char('/') + cInfo.completeBaseName() + QLatin1Char('-')
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    static constexpr int s_iMaxNames = 100;
    QString sError;
    // The first try carries no number, the second ends in "-2", the last in "-100".
    for (int i = 1; i <= s_iMaxNames; ++i) {
        const QString sName = sStem + (i == 1 ? QString() : QStringLiteral("-%1").arg(i)) + QStringLiteral(".scp");
        if (CSafeFile::saveNew(sName, baBytes, sError)) {
            // Recorded so that a second call with the same script finds nothing new and makes no
            // second file.
            m_hashStartProjects.insert(sProject, baBytes);
            sayOnSave(tr("The script of this session is saved in '%1', beside the script project '%2'.")
                          .arg(sName, sProject),
                      false);
            return true;
        }
        // Another number helps only when the name is taken. If nothing is there, the write failed
        // for some other reason, such as a folder that cannot be written, and the loop ends.
        // exists() follows links and is false for a dangling one, which still occupies the name,
        // hence the second test.
        if (!QFileInfo(sName).exists() && !QFileInfo(sName).isSymLink())
            break;
    }
    sayOnSave(tr("The script of this session could not be saved beside '%1': %2").arg(sProject, sError), true);
    return true;
}

void TerminalDlg::slot_save()
{
    // Without a current file the name is empty, and slot_saveas then asks for one.
    slot_saveas(m_sFileName);
}

void TerminalDlg::slot_resetload()
{
    // Set before the call, because the empty name makes load open its dialog in m_sFolder.
    m_sFolder = defaultFolder();
    slot_load(QString());
}

void TerminalDlg::slot_load(QString sName)
{
    load(sName);
}

bool TerminalDlg::load(QString sName)
{
    // A running script keeps its text and panels, so the request ends before any dialog opens.
    if (m_bRunning)
        return false;
    QString sPicked;
    if (sName.isEmpty()) {
        sPicked = CFileDialogs::getOpenFileName(
            this, tr("Open Script Project"), m_sFolder, tr("Script Project Files (*.scp);;Plain Script Files (*.txt)"));
        if (sPicked.isEmpty())
            return false;
        sName = sPicked;
    }
    // A refused file changes nothing: the editor, its caret, both histories,
    // the recorded text and the current file stay, so that Undo, the line
    // limit and Save go on with the script the user still sees.
    if (!readScript(sName))
        return false;
    // Both histories belong to the text just replaced; an Undo into them would bring back parts of
    // another script.
    m_lstUndo.clear();
    m_lstRedo.clear();
    pb_undo->setEnabled(false);
    pb_redo->setEnabled(false);
    if (!sPicked.isEmpty())
        m_sFileName = sPicked;
    showFile();
    // The folder follows the current file, not sName: a script loaded under a name passed in
    // leaves m_sFileName, and with it the label and this folder, to what was set before.
    m_sFolder = m_sFileName.isEmpty() ? QString() : QFileInfo(m_sFileName).absolutePath();
    return true;
}

bool TerminalDlg::readScript(const QString& sName)
{
    // Cleared first, so that a refused file or a plain script leaves no reason from an earlier
    // project behind; only loadProject fills it.
    m_sUnlikeSaved.clear();
    const bool bPlain = isPlainScript(sName);
    // The same limits as in saveTo, so that whatever it writes is short enough to be read here.
    const qint64 iLimit = bPlain ? s_iMaxPlainBytes : s_iMaxProjectBytes;
    QByteArray baBytes;
    QString sError;
    switch (readBounded(sName, iLimit, baBytes, sError)) {
    case ReadResult::Read:
        break;
    case ReadResult::TooLarge:
        return Tracer::Error(QStringLiteral("The script '%1' has more than %2 bytes.").arg(sName).arg(iLimit));
    case ReadResult::NotAFile:
        return Tracer::Error(QStringLiteral("The script '%1' is not a regular file.").arg(sName));
    case ReadResult::Failed:
        return Tracer::Error(QStringLiteral("Cannot read the script '%1': %2").arg(sName, sError));
    }
    return bPlain ? loadPlain(baBytes) : loadProject(baBytes);
}

// An empty text has one line, and a final line break opens another: "a", break, "b", break counts
// as 3.
int TerminalDlg::lineCount(const QString& sText)
{
    return sText.count(QLatin1Char('\n')) + 1;
}

// The bytes are taken by value because replace() changes them in place. All checks come before
// setScriptText, so a refusal leaves the editor untouched.
bool TerminalDlg::loadPlain(QByteArray baBytes)
{
    const QString sText = QString::fromUtf8(baBytes.replace("\r\n", "\n"));
    // Counted in the editor's form, where a paragraph separator has become a line break: "a" and
    // "b" with one between them are two lines, though the raw text has no break. 512 lines pass,
    // 513 are refused.
    if (lineCount(editorForm(sText)) > s_iMaxLines)
        return Tracer::Error(tr("Script has more than %1 lines.").arg(s_iMaxLines));
    // A plain file can hold characters that XML cannot; once in the editor they could not be saved
    // in a project.
    const int iUncarried = firstUncarried(sText);
    if (iUncarried >= 0)
        return uncarriedError(sText, iUncarried);
    setScriptText(sText);
    // Taken from the editor rather than from sText, since the editor may have changed separators
    // and blanks.
    m_sLastText = te_commands->toPlainText();
    return true;
}

// Decoding, parsing and the line limit come first, as they can refuse the file. After them the
// window is changed and the load succeeds; what remains is to find out whether a save would give
// the same project back.
bool TerminalDlg::loadProject(const QByteArray& baBytes)
{
    QString sDecoded;
    QDomDocument cDocument;
    QString sError;
    int iLine = 0;
    int iColumn = 0;
    // The parser runs only when decoding succeeded, so the error, line and column come from
    // whichever of the two failed.
    if (!decodeProject(baBytes, sDecoded, sError, iLine, iColumn)
        || !cDocument.setContent(sDecoded.replace(QLatin1String("\r\n"), QLatin1String("\n")), &sError, &iLine,
                                 &iColumn)) {
        Tracer::Error(QStringLiteral("Invalid content in script project file."));
        return Tracer::Error(QStringLiteral("Line %1:%2: ").arg(iLine).arg(iColumn) + sError);
    }
    // A missing element is a null one whose children, attributes and text are empty or default.
    // Without "SCP" the version thus reads as 0 and the script as empty, without a special case.
    const QDomElement eRoot = cDocument.firstChildElement(QStringLiteral("SCP"));
    const int iVersion =
        eRoot.firstChildElement(QStringLiteral("Version")).attribute(QStringLiteral("Script"), QStringLiteral("0")).toInt();
    // This is logged only; loading goes on.
    if (iVersion <= 1)
        Tracer::Error(QStringLiteral("The script you are trying to load is not compatible with this software version."));
    const QDomElement eScript = eRoot.firstChildElement(QStringLiteral("Script"));
    const QDomElement eMain = eScript.firstChildElement(QStringLiteral("Main"));
    const QString sText = eMain.text();
    const QString sSaved = editorForm(sText);
    if (lineCount(sSaved) > s_iMaxLines)
        return Tracer::Error(tr("Script has more than %1 lines.").arg(s_iMaxLines));
    cb_readonly->setChecked(eScript.attribute(QStringLiteral("protect"), QStringLiteral("0")).toInt() != 0);
    setScriptText(sText);
    m_sLastText = te_commands->toPlainText();
    QDomElement ePanel = eRoot.firstChildElement(QStringLiteral("Panel"));
    w_edit->loadElements(ePanel);
    if (!isRunning()) {
        w_edit->setupWidget(m_pPanelArea);
        m_pPanelArea->update();
    }
    // The reasons are tried from the coarsest to the finest, and the first that holds is kept.
    // Here the root has another name or there is no "Main", so a save would put the script
    // somewhere else.
    if (cDocument.documentElement() != eRoot || eMain.isNull()) {
        m_sUnlikeSaved = tr("its script is not where this program writes it");
    } else if (sSaved != sText) {
        const int iAt = int(std::mismatch(sText.cbegin(), sText.cend(), sSaved.cbegin(), sSaved.cend()).first
                            - sText.cbegin());
        m_sUnlikeSaved = tr("the editor does not keep its character U+%1 in line %2")
                             .arg(sText.at(qMin(iAt, sText.size() - 1)).unicode(), 4, 16, QLatin1Char('0'))
                             .arg(sText.leftRef(iAt).count(QLatin1Char('\n')) + 1);
    } else {
        // What a save would write now is parsed and compared with what was read. This works only
        // after the editor, the read-only box and the panels have taken over the project, as
        // projectBytes reads them.
        QDomDocument cWritten;
        cWritten.setContent(projectBytes());
        const QString sUnwritten = firstUnwritten(cDocument, cWritten);
        if (!sUnwritten.isEmpty())
            m_sUnlikeSaved = tr("this program does not write back its %1").arg(sUnwritten);
    }
    return true;
}
