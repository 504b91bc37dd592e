#pragma once

#include "CScriptedAnswers.h"

#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QWidget>

// The program's print dialog. It forwards to QPrintDialog unless a scripted
// stand-in (CScriptedPrintDialogs) is installed, so that tests run without a
// desktop and without a printer. GUI thread only.
class CPrintDialogs
{
public:
    // One dialog as it was shown, with the printer set-up it was shown for.
    struct Request
    {
        QPointer<QWidget> pParent;
        QString sCreator;
        int iResolution;
        QPageLayout::Orientation eOrientation;
        QPrinter::ColorMode eColorMode;
    };
    // The PDF file that an accepted dialog prints to; empty means cancelled.
    using Handler = std::function<QString(const Request&)>;

    // True when the user accepted; the printer then holds the user's choice.
    static bool exec(QPrinter* pPrinter, QWidget* pParent);

    // The handler slot that a stand-in replaces; empty means QPrintDialog.
    static Handler* handlerSlot();

private:
    CPrintDialogs() = delete;
};

// While alive, answers every print dialog with the queued PDF file names: the
// printout goes to that file; an empty name, or a dialog beyond the queue,
// cancels. The dialogs are recorded.
class CScriptedPrintDialogs : public CScriptedAnswers<CPrintDialogs::Request, QString>
{
public:
    CScriptedPrintDialogs() : CScriptedAnswers(CPrintDialogs::handlerSlot(), QString()) {}
};
