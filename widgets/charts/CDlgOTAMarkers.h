#pragma once

#include "CMarkerDialog.h"
#include "ui_DlgOTAMarkers.h"

#include <QCoreApplication>

// The page's texts, in the dialog's translation context.
inline QString DlgOTAMarkersTr(const char *pszText, const char *pszComment)
{
    return QCoreApplication::translate("DlgOTAMarkers", pszText, pszComment);
}

#include "ui_DlgOTAMarkersPage.h"

// The marker dialog of three-antenna mode: the traces are the antennas.
class CDlgOTAMarkers : public CMarkerDialog, private Ui_DlgOTAMarkers, private Ui_DlgOTAMarkersPage
{
    Q_OBJECT

public:
    explicit CDlgOTAMarkers(QWidget *pParent = nullptr);
    ~CDlgOTAMarkers() override;
};
