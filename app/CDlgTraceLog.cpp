#include "CDlgTraceLog.h"

#include "ShellResources.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QVector>

namespace {

constexpr int s_iErrorBits = Tracer::LevelError | Tracer::LevelFile;
const QRegularExpression s_cLineBreak(QStringLiteral("\r?\n"));

// One line of the list still to be added.
struct CPendingLine
{
    QString sText;
    int iLevel;
};

} // namespace

CDlgTraceLog::CDlgTraceLog(QWidget* pParent) : QDialog(pParent)
{
    initShellResources();
    setupUi(this);
    m_cIconError = QIcon(QStringLiteral(":/tracer/redflag.png"));
    m_cIconWarning = QIcon(QStringLiteral(":/tracer/warn.png"));
    m_cIconDebug = QIcon(QStringLiteral(":/tracer/debug.png"));
    m_cIconInfo = QIcon(QStringLiteral(":/tracer/default.png"));
    connect(pb_clear, &QPushButton::clicked, this, &CDlgTraceLog::slot_clear_all);
    connect(pb_copy, &QPushButton::clicked, this, &CDlgTraceLog::slot_copy_to_clipboard);
    // Entries of one height, so that adding one lays out no others.
    lw_log->setUniformItemSizes(true);
}

CDlgTraceLog::~CDlgTraceLog() = default;

const QIcon& CDlgTraceLog::iconOfLevel(int iLevel) const
{
    if (iLevel & s_iErrorBits)
        return m_cIconError;
    if (iLevel & Tracer::LevelWarning)
        return m_cIconWarning;
    if (iLevel & Tracer::LevelDebug)
        return m_cIconDebug;
    return m_cIconInfo;
}

void CDlgTraceLog::TraceDataAvailable()
{
    AddTraceEntries(m_cTracer.GetTraceData());
}

void CDlgTraceLog::AddTraceEntries(const QList<Tracer::TraceEntry>& lstEntries)
{
    QVector<CPendingLine> vLines;
    bool bError = false;
    for (const Tracer::TraceEntry& cEntry : lstEntries) {
        // A line break ("\n" or "\r\n") at the end closes the last line; it
        // starts no empty one. An entry of line breaks alone adds nothing.
        QStringList lstParts = cEntry.sText.split(s_cLineBreak);
        while (!lstParts.isEmpty() && lstParts.last().isEmpty())
            lstParts.removeLast();
        if (lstParts.isEmpty())
            continue;
        for (const QString& sPart : qAsConst(lstParts))
            vLines.append({sPart, cEntry.iLevel});
        if (cEntry.iLevel & s_iErrorBits)
            bError = true;
    }

    // A call that finds the lines taken by an earlier one changes nothing.
    if (vLines.isEmpty())
        return;

    // Lines that the bound would push out again within this burst are never
    // added: the result equals adding each and dropping the oldest. The view
    // is drawn once for the whole burst.
    lw_log->setUpdatesEnabled(false);
    const int iFirst = qMax(0, vLines.size() - s_iMaxEntries);
    const int iKeep = s_iMaxEntries - (vLines.size() - iFirst);
    if (iKeep == 0)
        lw_log->clear();
    while (lw_log->count() > iKeep)
        delete lw_log->takeItem(0);
    for (int i = iFirst; i < vLines.size(); ++i)
        lw_log->addItem(new QListWidgetItem(iconOfLevel(vLines[i].iLevel), vLines[i].sText));
    lw_log->scrollToBottom();
    lw_log->setUpdatesEnabled(true);
    // Lines taken after the main window closed do not bring the log back.
    if (bError && (!parentWidget() || parentWidget()->isVisible())) {
        show();
        raise();
    }
}

void CDlgTraceLog::slot_clear_all()
{
    lw_log->clear();
}

void CDlgTraceLog::slot_copy_to_clipboard()
{
    QString sText;
    for (int i = 0; i < lw_log->count(); ++i) {
        sText += lw_log->item(i)->text();
        sText += QLatin1Char('\n');
    }
    auto* pData = new QMimeData;
    pData->setText(sText);
    QApplication::clipboard()->setMimeData(pData);
}
