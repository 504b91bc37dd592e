/*
 * Builds the form, then hands its controls to the shared marker logic.
 */
#include "CDlgMarkers.h"

CDlgMarkers::CDlgMarkers(QWidget *pParent)
    : CMarkerDialog(pParent)
{
    setupUi(this);
    bindForm(*static_cast<Ui_DlgMarkers *>(this));
}

CDlgMarkers::~CDlgMarkers() = default;
