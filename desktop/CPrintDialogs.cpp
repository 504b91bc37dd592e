/*
 * Shows the print dialog modally, or hands the question to the handler if the slot, empty at
 * first, has been filled.
 */
#include "CPrintDialogs.h"

#include <QPrintDialog>
#include <QPrinter>

CPrintDialogs::Handler* CPrintDialogs::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

bool CPrintDialogs::exec(QPrinter* pPrinter, QWidget* pParent)
{
    const Handler& cHandler = *handlerSlot();
    if (cHandler)
        return cHandler({pPrinter, pParent});
    QPrintDialog cDialog(pPrinter, pParent);
    return cDialog.exec() == QDialog::Accepted;
}
