#pragma once

#include "CScriptedAnswers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The program's file-name questions. They forward to QFileDialog unless a
// scripted stand-in (CScriptedFileDialogs) is installed, so that tests run
// without a desktop. GUI thread only.
class CFileDialogs
{
public:
    enum Kind { Open, Save };
    // Who asks before an existing file is replaced: the save dialog, for
    // the name typed, or the caller, for the names it will write.
    enum Overwrite { DialogAsks, CallerAsks };

    // One question as it was asked.
    struct Request
    {
        Kind eKind;
        QPointer<QWidget> pParent;
        QString sTitle;
        QString sFolder;
        QString sFilter;
        Overwrite eOverwrite = DialogAsks;
    };
    using Handler = std::function<QString(const Request&)>;

    // The chosen file name; empty when the user cancelled.
    static QString getOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                   const QString& sFilter);
    static QString getSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                   const QString& sFilter, Overwrite eOverwrite = DialogAsks);

    // The handler slot that a stand-in replaces; empty means QFileDialog.
    static Handler* handlerSlot();

private:
    CFileDialogs() = delete;
    static QString ask(const Request& cRequest);
};

// While alive, answers every file-name question with the queued names and
// records the questions; a question beyond the queue is cancelled (empty name).
class CScriptedFileDialogs : public CScriptedAnswers<CFileDialogs::Request, QString>
{
public:
    CScriptedFileDialogs() : CScriptedAnswers(CFileDialogs::handlerSlot(), QString()) {}
};
