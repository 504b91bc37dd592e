/*
 * Holds the fixed table of panel types and finds a type's image by searching it in order. The
 * table is built on the first call of all() and handed out by reference afterwards.
 */
#include "CPanelTypes.h"

#include "ScriptingImages.h"

#include <QtGlobal>

namespace CPanelTypes {

const QList<Type>& all()
{
    static const QList<Type> s_lstTypes = {
        {"Numeric", ":/32points/action_contav.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Numeric View")},
        {"Bar", ":/32points/action_timeslot.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Bar Graph")},
        {"Trace", ":/32points/action_trace.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Trace View")},
        {"Graph", ":/32points/action_trace.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Time-Series Plot")},
        {"Table", ":/32points/spreadsheet.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Table View")},
        {"Text", ":/32points/document.png", QT_TRANSLATE_NOOP("TerminalDlg", "Add Text View")},
    };
    return s_lstTypes;
}

QPixmap pixmap(const QString& sType)
{
    // The image paths start with ":/" and so name Qt resources; this call comes before one is
    // loaded.
    initScriptingImages();
    for (const Type& cType : all()) {
        if (sType == QLatin1String(cType.pName))
            return QPixmap(QString::fromLatin1(cType.pPixmap));
    }
    return QPixmap();
}

} // namespace CPanelTypes
