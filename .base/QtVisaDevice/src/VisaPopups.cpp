/*
 * Shows Qt's static message boxes, which are modal, so both calls hold up the caller until the
 * user has answered.
 */
#include "VisaPopups.h"

#include <QMessageBox>

int MessagePopup(const QString& sTitle, const QString& sText)
{
    return QMessageBox::information(nullptr, sTitle, sText, QMessageBox::Ok);
}

bool ConfirmPopup(const QString& sTitle, const QString& sText)
{
    return QMessageBox::question(nullptr, sTitle, sText, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes;
}
