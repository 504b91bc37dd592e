/*
 * Opens the inner state of the statistics plot to tests by re-exporting base class members as
 * public. It adds no behaviour, so a test drives the real plot code and reads or sets its fields
 * directly.
 */
#pragma once

#include "CWidgetCcdf.h"

// The statistics plot with its state readable by the tests.
class CCcdfProbe : public CWidgetCcdf
{
public:
    // The fixed size gives the plot a known geometry without a layout or a visible window. Tests
    // that need another size must resize it themselves.
    CCcdfProbe() { resize(800, 500); }

    using CWidgetCcdf::cm_tableview;
    using CWidgetCcdf::m_bAccumulated;
    using CWidgetCcdf::m_bCsrLevel;
    using CWidgetCcdf::m_bCsrProbability;
    using CWidgetCcdf::m_bTableView;
    using CWidgetCcdf::m_cColors;
    using CWidgetCcdf::m_cLevels;
    using CWidgetCcdf::m_cPdfHistory;
    using CWidgetCcdf::m_cProbabilities;
    using CWidgetCcdf::m_cRefTraces;
    using CWidgetCcdf::m_dCsrLevel1;
    using CWidgetCcdf::m_dCsrLevel2;
    using CWidgetCcdf::m_dCsrProb1;
    using CWidgetCcdf::m_dCsrProb2;
    using CWidgetCcdf::m_dMaxPeak;
    using CWidgetCcdf::m_dMeanAvg;
    using CWidgetCcdf::m_dPkToAv;
    using CWidgetCcdf::m_dXRef;
    using CWidgetCcdf::m_eMode;
    using CWidgetCcdf::m_iBottomMargin;
    using CWidgetCcdf::m_iGrabbed;
    using CWidgetCcdf::m_iRightMargin;
    using CWidgetCcdf::m_lScans;
    using CWidgetCcdf::m_pActLevel;
    using CWidgetCcdf::m_pActProbability;
    using CWidgetCcdf::m_pActTable;
    using CWidgetCcdf::m_pContextMenu;
    using CWidgetCcdf::m_sTraceName;
};
