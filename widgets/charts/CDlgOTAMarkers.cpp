#include "CDlgOTAMarkers.h"

CDlgOTAMarkers::CDlgOTAMarkers(QWidget *pParent)
    : CMarkerDialog(pParent)
{
    buildForm(*static_cast<Ui_DlgOTAMarkers *>(this), *static_cast<Ui_DlgOTAMarkersPage *>(this));
}

CDlgOTAMarkers::~CDlgOTAMarkers() = default;
