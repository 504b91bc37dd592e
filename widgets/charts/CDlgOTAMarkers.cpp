/*
 * Builds the antenna form, then hands its controls to the base class.
 */
#include "CDlgOTAMarkers.h"

CDlgOTAMarkers::CDlgOTAMarkers(QWidget *pParent)
    : CMarkerDialog(pParent)
{
    setupUi(this);
    bindForm(*static_cast<Ui_DlgOTAMarkers *>(this));
}

CDlgOTAMarkers::~CDlgOTAMarkers() = default;
