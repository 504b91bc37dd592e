#pragma once

#include "CScriptedAnswers.h"

#include <QString>
#include <QStringList>

// Opens a web page in a browser of the desktop: "xdg-open" with the address
// first, then the browsers "netscape", "mozilla", "firefox" and "konqueror",
// until one of them starts. Each is started detached, directly and never
// through a shell, with the address as its one argument. A scripted stand-in
// (CScriptedWebBrowser) takes the starts in tests. GUI thread only.
class CWebBrowser
{
public:
    // One start as it was tried.
    struct Request
    {
        QString sProgram;
        QStringList lstArguments;
    };
    // True when the program was started.
    using Handler = std::function<bool(const Request&)>;

    // The programs in the order they are tried.
    static const QStringList& programs();
    // True when one of the programs started with the address.
    static bool openPage(const QString& sAddress);

    // The handler slot that a stand-in replaces; empty means QProcess::startDetached.
    static Handler* handlerSlot();

private:
    CWebBrowser() = delete;
    static bool start(const Request& cRequest);
};

// While alive, answers every start with the queued results and records the
// starts; a start beyond the queue fails.
class CScriptedWebBrowser : public CScriptedAnswers<CWebBrowser::Request, bool>
{
public:
    CScriptedWebBrowser() : CScriptedAnswers(CWebBrowser::handlerSlot(), false) {}
};
