#pragma once

#include "CMarkerDialog.h"
#include "ui_DlgMarkers.h"

// The modeless dialog "Marker Configuration" of the trace chart, for the
// traces average, peak and random.
class CDlgMarkers : public CMarkerDialog, private Ui_DlgMarkers
{
    Q_OBJECT

public:
    explicit CDlgMarkers(QWidget *pParent = nullptr);
    ~CDlgMarkers() override;
};
