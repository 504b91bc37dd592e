#pragma once

#include <QString>

// One instrument found by the LAN instrument search, as the list of VISA
// connections takes it.
struct ClsInstr
{
    QString m_sModel;
    QString m_sSerial;
    QString m_sResource;
    QString m_sFirmware;
    QString m_sInterface;
    QString m_sSpare;
    bool m_bSpare = false;
};
