#include "CMessageBoxes.h"

CMessageBoxes::Handler* CMessageBoxes::handlerSlot()
{
    static Handler s_cHandler;
    return &s_cHandler;
}

QMessageBox::StandardButton CMessageBoxes::ask(const Request& cRequest)
{
    const Handler& cHandler = *handlerSlot();
    if (cHandler)
        return cHandler(cRequest);
    switch (cRequest.eKind) {
    case Question:
        return QMessageBox::question(cRequest.pParent, cRequest.sTitle, cRequest.sText, cRequest.eButtons,
                                     cRequest.eDefault);
    case Warning:
        return QMessageBox::warning(cRequest.pParent, cRequest.sTitle, cRequest.sText, cRequest.eButtons,
                                    cRequest.eDefault);
    case Critical:
        return QMessageBox::critical(cRequest.pParent, cRequest.sTitle, cRequest.sText, cRequest.eButtons,
                                     cRequest.eDefault);
    // The static QMessageBox calls take no pixmap, so this box is built by hand. exec() returns
    // the value of the standard button pressed, hence the cast. The request's title and default
    // button are not used here.
    case About: {
        QMessageBox cBox(cRequest.pParent);
        cBox.setTextFormat(Qt::RichText);
        cBox.setText(cRequest.sText);
        cBox.setIconPixmap(cRequest.cIcon);
        cBox.setStandardButtons(cRequest.eButtons);
        return QMessageBox::StandardButton(cBox.exec());
    }
    // Leaves the switch for the call below it, which also serves a kind outside the enum, so that
    // every path returns a button.
    case Information:
        break;
    }
    return QMessageBox::information(cRequest.pParent, cRequest.sTitle, cRequest.sText, cRequest.eButtons,
                                    cRequest.eDefault);
}

QMessageBox::StandardButton CMessageBoxes::question(QWidget* pParent, const QString& sTitle, const QString& sText,
                                                    QMessageBox::StandardButtons eButtons,
                                                    QMessageBox::StandardButton eDefault)
{
    return ask({Question, pParent, sTitle, sText, eButtons, eDefault, QPixmap()});
}

QMessageBox::StandardButton CMessageBoxes::warning(QWidget* pParent, const QString& sTitle, const QString& sText,
                                                   QMessageBox::StandardButtons eButtons,
                                                   QMessageBox::StandardButton eDefault)
{
    return ask({Warning, pParent, sTitle, sText, eButtons, eDefault, QPixmap()});
}

QMessageBox::StandardButton CMessageBoxes::information(QWidget* pParent, const QString& sTitle,
                                                       const QString& sText, QMessageBox::StandardButtons eButtons,
                                                       QMessageBox::StandardButton eDefault)
{
    return ask({Information, pParent, sTitle, sText, eButtons, eDefault, QPixmap()});
}

QMessageBox::StandardButton CMessageBoxes::critical(QWidget* pParent, const QString& sTitle, const QString& sText,
                                                    QMessageBox::StandardButtons eButtons,
                                                    QMessageBox::StandardButton eDefault)
{
    return ask({Critical, pParent, sTitle, sText, eButtons, eDefault, QPixmap()});
}

QMessageBox::StandardButton CMessageBoxes::about(QWidget* pParent, const QString& sText, const QPixmap& cIcon)
{
    return ask({About, pParent, QString(), sText, QMessageBox::Ok, QMessageBox::NoButton, cIcon});
}
