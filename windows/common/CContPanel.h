#pragma once

#include "CDeviceZrmZ.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QSettings;
class QtNumericEdit;

// The averaging and other settings that the settings panels of both
// single-sensor windows have: their part of the device configuration and of
// the window's settings group, whose keys begin with the group's prefix
// ("cav", "otas"). Booleans are stored as 0 and 1.
struct CContPanel
{
    QComboBox* pFilter;
    QComboBox* pCount;
    QCheckBox* pDutyCycle;
    QtNumericEdit* pDutyValue;
    QCheckBox* pWinManual;
    QtNumericEdit* pWin;
    QCheckBox* pSmoothing;

    // Averaging (the count of the selected item, 0 when none is), duty
    // cycle, aperture (dDefaultAperture unless manual) and smoothing; enables
    // the fields that the choices use.
    void toConfig(CDeviceZrmZ::ContConfig& cConfig, double dDefaultAperture) const;
    // The keys of the duty cycle, aperture (as asked) and smoothing; the
    // averaging mode and count are the choices' own (CContChoices).
    void write(QSettings& cSettings, const QString& sPrefix) const;
    void read(QSettings& cSettings, const QString& sPrefix) const;
};
