#include "CFileDialogs.h"

#include <QFileDialog>

CFileDialogs::Handler* CFileDialogs::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

QString CFileDialogs::ask(const Request& cRequest)
{
    const Handler& cHandler = *handlerSlot();
    if (cHandler)
        return cHandler(cRequest);
    if (cRequest.eKind == Open)
        return QFileDialog::getOpenFileName(cRequest.pParent, cRequest.sTitle, cRequest.sFolder, cRequest.sFilter);
    // With CallerAsks the dialog's own overwrite question is switched off, or the user would be
    // asked twice.
    return QFileDialog::getSaveFileName(
        cRequest.pParent, cRequest.sTitle, cRequest.sFolder, cRequest.sFilter, nullptr,
        cRequest.eOverwrite == CallerAsks ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
}

QString CFileDialogs::getOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                      const QString& sFilter)
{
    // DialogAsks only fills the field; ask() does not read it for Open.
    return ask({Open, pParent, sTitle, sFolder, sFilter, DialogAsks});
}

QString CFileDialogs::getSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                      const QString& sFilter, Overwrite eOverwrite)
{
    return ask({Save, pParent, sTitle, sFolder, sFilter, eOverwrite});
}
