#pragma once

#include "CScriptedAnswers.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>

// The program's question, warning, information, critical and About boxes. They forward to
// QMessageBox unless a scripted stand-in (CScriptedMessageBoxes) is
// installed, so that tests run without a desktop. GUI thread only.
class CMessageBoxes
{
public:
    enum Kind { Question, Warning, Information, Critical, About };

    // One box as it was asked.
    struct Request
    {
        Kind eKind;
        QPointer<QWidget> pParent;
        QString sTitle;
        QString sText;
        QMessageBox::StandardButtons eButtons;
        QMessageBox::StandardButton eDefault;
        QPixmap cIcon; // the About box's icon
    };
    using Handler = std::function<QMessageBox::StandardButton(const Request&)>;

    // The button pressed; the escape button's when the box was dismissed.
    static QMessageBox::StandardButton question(
        QWidget* pParent, const QString& sTitle, const QString& sText,
        QMessageBox::StandardButtons eButtons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton eDefault = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* pParent, const QString& sTitle, const QString& sText,
                                               QMessageBox::StandardButtons eButtons = QMessageBox::Ok,
                                               QMessageBox::StandardButton eDefault = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* pParent, const QString& sTitle, const QString& sText,
                                                   QMessageBox::StandardButtons eButtons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton eDefault = QMessageBox::NoButton);

    static QMessageBox::StandardButton critical(QWidget* pParent, const QString& sTitle, const QString& sText,
                                                QMessageBox::StandardButtons eButtons = QMessageBox::Ok,
                                                QMessageBox::StandardButton eDefault = QMessageBox::NoButton);

    // A rich-text box without title, one OK button and the icon.
    static QMessageBox::StandardButton about(QWidget* pParent, const QString& sText, const QPixmap& cIcon);

    // The handler slot that a stand-in replaces; empty means QMessageBox.
    static Handler* handlerSlot();

private:
    CMessageBoxes() = delete;
    static QMessageBox::StandardButton ask(const Request& cRequest);
};

// While alive, answers every box with the queued buttons and records the
// boxes; a box beyond the queue is dismissed (NoButton).
class CScriptedMessageBoxes : public CScriptedAnswers<CMessageBoxes::Request, QMessageBox::StandardButton>
{
public:
    CScriptedMessageBoxes() : CScriptedAnswers(CMessageBoxes::handlerSlot(), QMessageBox::NoButton) {}
};
