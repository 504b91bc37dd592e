/*
 * Asks for a line of text through the installed handler or, without one, through QInputDialog.
 */
#include "CTextInput.h"

#include <QInputDialog>

CTextInput::Handler* CTextInput::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

CTextInput::Answer CTextInput::getText(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                                       QLineEdit::EchoMode eEcho, const QString& sPreset)
{
    const Request cRequest{pParent, sTitle, sLabel, eEcho, sPreset};
    const Handler& cHandler = *handlerSlot();
    if (cHandler)
        return cHandler(cRequest);
    bool bOk = false;
    const QString sText = QInputDialog::getText(pParent, sTitle, sLabel, eEcho, sPreset, &bOk);
    // bOk tells a cancelled dialog from an accepted empty line: the first gives no value, the
    // second an empty string.
    if (!bOk)
        return std::nullopt;
    return sText;
}
