#pragma once

#include <QColor>
#include <QString>

class QWidget;

// What the form labels share: the range of their em and pixel sizes, and the
// overlay that marks them while they are shown in a form designer.

inline bool isFormLabelSize(int iSize)
{
    return iSize >= 2 && iSize <= 64;
}

// Frames the widget in cPen and writes sText into it with the given alignment.
void paintDesignerOverlay(QWidget* pWidget, const QColor& cPen, const QString& sText, Qt::Alignment eAlignment);
