#pragma once

#include "QtNumericEdit.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

// The user's entries into a numeric field, as the tests of its owners make
// them: a text typed over the field's and finished by Return, or a command
// of the field's context menu.
namespace NumericEntry {

enum EKind { Typed, SetToMin, SetToMax };

inline const char* commandOf(EKind eKind)
{
    return eKind == SetToMin ? "Set to Min" : "Set to Max";
}

// sText is typed for Typed; the menu commands take the field's limit.
inline bool enter(QtNumericEdit* pField, EKind eKind, const QString& sText = QString())
{
    if (eKind == Typed) {
        pField->selectAll();
        QTest::keyClicks(pField, sText);
        QTest::keyClick(pField, Qt::Key_Return);
        return true;
    }
    const std::unique_ptr<QMenu> pMenu(pField->createStandardContextMenu());
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == QLatin1String(commandOf(eKind))) {
            pAction->trigger();
            return true;
        }
    }
    return false;
}

} // namespace NumericEntry
