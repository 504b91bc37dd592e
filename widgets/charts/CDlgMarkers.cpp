#include "CDlgMarkers.h"

CDlgMarkers::CDlgMarkers(QWidget *pParent)
    : CMarkerDialog(pParent)
{
    buildForm(*static_cast<Ui_DlgMarkers *>(this), *static_cast<Ui_DlgMarkersPage *>(this));
}

CDlgMarkers::~CDlgMarkers() = default;
