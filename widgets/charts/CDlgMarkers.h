#pragma once

#include "CMarkerDialog.h"
#include "ui_DlgMarkers.h"

#include <QCoreApplication>

// The page's texts, in the dialog's translation context.
inline QString DlgMarkersTr(const char *pszText, const char *pszComment)
{
    return QCoreApplication::translate("DlgMarkers", pszText, pszComment);
}

#include "ui_DlgMarkersPage.h"

// The modeless dialog "Marker Configuration" of the trace chart, for the
// traces average, peak and random.
class CDlgMarkers : public CMarkerDialog, private Ui_DlgMarkers, private Ui_DlgMarkersPage
{
    Q_OBJECT

public:
    explicit CDlgMarkers(QWidget *pParent = nullptr);
    ~CDlgMarkers() override;
};
