#pragma once

#include "CScriptedAnswers.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// The program's one-line text questions. They forward to QInputDialog unless a
// scripted stand-in (CScriptedTextInput) is installed, so that tests run
// without a desktop. GUI thread only.
class CTextInput
{
public:
    // One question as it was asked.
    struct Request
    {
        QPointer<QWidget> pParent;
        QString sTitle;
        QString sLabel;
        QLineEdit::EchoMode eEcho;
        QString sPreset;
    };
    // The text entered; no value when the user cancelled.
    using Answer = std::optional<QString>;
    using Handler = std::function<Answer(const Request&)>;

    static Answer getText(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                          QLineEdit::EchoMode eEcho = QLineEdit::Normal, const QString& sPreset = QString());

    // The handler slot that a stand-in replaces; empty means QInputDialog.
    static Handler* handlerSlot();

private:
    CTextInput() = delete;
};

// While alive, answers every text question with the queued answers and records
// the questions; a question beyond the queue is cancelled.
class CScriptedTextInput : public CScriptedAnswers<CTextInput::Request, CTextInput::Answer>
{
public:
    CScriptedTextInput() : CScriptedAnswers(CTextInput::handlerSlot(), std::nullopt) {}
};
