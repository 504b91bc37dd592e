#pragma once

#include "CScriptedAnswers.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

// The print dialog. It forwards to QPrintDialog unless a scripted stand-in
// (CScriptedPrintDialogs) is installed, so that tests print headless, for
// example into a PDF file set on the printer. GUI thread only.
class CPrintDialogs
{
public:
    // One dialog as it was asked.
    struct Request
    {
        QPrinter* pPrinter;
        QPointer<QWidget> pParent;
    };
    using Handler = std::function<bool(const Request&)>;

    // True when the user accepted the dialog and the printer is set up.
    static bool exec(QPrinter* pPrinter, QWidget* pParent);

    // The handler slot that a stand-in replaces; empty means QPrintDialog.
    static Handler* handlerSlot();

private:
    CPrintDialogs() = delete;
};

// While alive, answers every print dialog with the queued verdicts and records
// the dialogs; a dialog beyond the queue is cancelled.
class CScriptedPrintDialogs : public CScriptedAnswers<CPrintDialogs::Request, bool>
{
public:
    CScriptedPrintDialogs() : CScriptedAnswers(CPrintDialogs::handlerSlot(), false) {}
};
