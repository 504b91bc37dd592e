#pragma once

#include <QString>

// The two message boxes of the instrument access layer, without parent. They
// live in their own target (lumetra_visa_popups), so that the rest of the
// layer links no widgets.

// An information box with the button OK; the button pressed.
int MessagePopup(const QString& sTitle, const QString& sText);
// A question box with Yes and No; true for any answer but Yes (No, or the box closed).
bool ConfirmPopup(const QString& sTitle, const QString& sText);
