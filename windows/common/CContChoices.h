#pragma once

#include "CContPanel.h"

#include <QCoreApplication>
#include <QString>

class QObject;
class QSettings;

// What the user chose in the averaging mode, the averaging count and the
// aperture of a continuous settings panel, kept while a sensor limits what
// the fields show: a frequency-selective sensor averages by a fixed count
// only, and each sensor has its own largest count and aperture range (the
// aperture field keeps its asked value itself). The fields show the choice
// limited to the sensor in use and say so in their tool tips; the settings
// keep the choice, so that a sensor that allows it gets it back, in the same
// session or a later one. GUI thread only.
class CContChoices
{
    Q_DECLARE_TR_FUNCTIONS(CContChoices)

public:
    // Takes the fields' present values as the choices and follows every
    // change of them that is not the sensor's or the settings' doing.
    void attach(const CContPanel& cPanel, QObject* pContext);
    // The fields limited to the sensor: bFixedCount for a sensor without
    // automatic averaging, counts up to 2^iMaxExponent, apertures from
    // dMinAperture to dMaxAperture.
    void applySensor(const CContPanel& cPanel, bool bFixedCount, int iMaxExponent, double dMinAperture,
                     double dMaxAperture);
    // The panel's keys under sPrefix; the three choices as chosen.
    void read(QSettings& cSettings, const QString& sPrefix, int iDefaultFilter, const CContPanel& cPanel);
    void write(QSettings& cSettings, const QString& sPrefix, const CContPanel& cPanel) const;

    // sTip with the line that tells a field limited to sShown for the
    // selected sensor, sChosen kept.
    static QString limitedTip(const QString& sTip, const QString& sShown, const QString& sChosen);

private:
    // The choices shown within the sensor's limits, the limits told in the tool tips.
    void show(const CContPanel& cPanel);

    int m_iFilter = 0;
    int m_iCount = 0;
    bool m_bFixedCount = false;
    // Set while the program itself sets the fields.
    bool m_bApplying = false;
    QString m_sFilterTip;
    QString m_sCountTip;
};
