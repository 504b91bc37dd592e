/*
 * Tries the programs in list order through start(), which asks the installed handler or launches a
 * detached process.
 */
#include "CWebBrowser.h"

#include <QProcess>

const QStringList& CWebBrowser::programs()
{
    static const QStringList s_lstPrograms = {QStringLiteral("xdg-open"), QStringLiteral("netscape"),
                                              QStringLiteral("mozilla"), QStringLiteral("firefox"),
                                              QStringLiteral("konqueror")};
    return s_lstPrograms;
}

CWebBrowser::Handler* CWebBrowser::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

bool CWebBrowser::start(const Request& cRequest)
{
    const Handler& cHandler = *handlerSlot();
    if (cHandler)
        return cHandler(cRequest);
    return QProcess::startDetached(cRequest.sProgram, cRequest.lstArguments);
}

bool CWebBrowser::openPage(const QString& sAddress)
{
    for (const QString& sProgram : programs()) {
        // Success means only that the process started, not that it showed the page. With the
        // scripted results false, true, "xdg-open" fails and "netscape" ends the loop.
        if (start({sProgram, {sAddress}}))
            return true;
    }
    return false;
}
