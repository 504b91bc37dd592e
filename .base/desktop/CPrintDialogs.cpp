/*
 * Runs the print dialog, or lets the installed handler choose a PDF file and sets up the caller's
 * printer for it.
 */
#include "CPrintDialogs.h"

#include <QPrintDialog>

CPrintDialogs::Handler* CPrintDialogs::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

bool CPrintDialogs::exec(QPrinter* pPrinter, QWidget* pParent)
{
    const Handler& cHandler = *handlerSlot();
    if (!cHandler) {
        QPrintDialog cDialog(pPrinter, pParent);
        return cDialog.exec() == QDialog::Accepted;
    }
    const QString sFile = cHandler({pParent, pPrinter->creator(), pPrinter->resolution(),
                                    pPrinter->pageLayout().orientation(), pPrinter->colorMode()});
    if (sFile.isEmpty())
        return false;
    // Set outright, so that the printout is a PDF whatever suffix the file name has.
    pPrinter->setOutputFormat(QPrinter::PdfFormat);
    pPrinter->setOutputFileName(sFile);
    return true;
}
