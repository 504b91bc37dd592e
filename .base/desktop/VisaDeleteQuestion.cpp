/*
 * Installs a callback that asks in a box without parent; any result but Yes means no.
 */
#include "VisaDeleteQuestion.h"

#include "CMessageBoxes.h"
#include "VisaDevice.h"

void installVisaDeleteQuestion()
{
    VisaDevice::setQuestion([](const QString& sTitle, const QString& sText) {
        return CMessageBoxes::question(nullptr, sTitle, sText, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
}
