#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

// The panel types of a script's layout, in palette order.
namespace CPanelTypes {

struct Type
{
    const char* pName;     // the type name stored in layouts and projects
    const char* pPixmap;   // resource path of the palette image
    const char* pToolTip;  // untranslated, context "TerminalDlg"
};

const QList<Type>& all();

// The palette image of a type name (exact case); an empty pixmap for any other name.
QPixmap pixmap(const QString& sType);

} // namespace CPanelTypes
