#pragma once

#include "CMarkerDialog.h"
#include "ui_DlgOTAMarkers.h"

// The marker dialog of three-antenna mode: the traces are the antennas.
class CDlgOTAMarkers : public CMarkerDialog, private Ui_DlgOTAMarkers
{
    Q_OBJECT

public:
    explicit CDlgOTAMarkers(QWidget *pParent = nullptr);
    ~CDlgOTAMarkers() override;
};
