#pragma once

#include "Tracer.h"
#include "ui_tracelog.h"

#include <QDialog>
#include <QIcon>
#include <QList>

// The window "Message Log": the lines of the process-wide log, newest last,
// each with the icon of its level. It keeps the newest s_iMaxEntries entries
// and shows and raises itself when an error line arrives while its parent
// is shown. GUI thread only;
// lines logged elsewhere reach TraceDataAvailable() as queued calls.
class CDlgTraceLog : public QDialog, private Ui_tracelog
{
    Q_OBJECT

public:
    static constexpr int s_iMaxEntries = 256;

    explicit CDlgTraceLog(QWidget* pParent = nullptr);
    ~CDlgTraceLog() override;

    // Shows the given log entries as TraceDataAvailable() shows the pending ones.
    void AddTraceEntries(const QList<Tracer::TraceEntry>& lstEntries);

public slots:
    // Takes and shows every pending log entry.
    void TraceDataAvailable();
    void slot_clear_all();
    void slot_copy_to_clipboard();

private:
    const QIcon& iconOfLevel(int iLevel) const;

    Tracer m_cTracer;
    QIcon m_cIconError;
    QIcon m_cIconWarning;
    QIcon m_cIconDebug;
    QIcon m_cIconInfo;
};
