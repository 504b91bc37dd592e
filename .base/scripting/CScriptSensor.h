#pragma once

#include "CDeviceVisa.h"

#include <QStringList>

// A sensor that a script opened: its last failure can also go to the script
// output, as the texts that GetErrMsg() writes to the message log.
class CScriptSensor : public CDeviceVisa
{
public:
    // The method, the driver or library call and the details of the last failure.
    QStringList errorTexts() const
    {
        QStringList cTexts;
        if (!m_sCurrentMethod.isEmpty())
            cTexts << QStringLiteral("Method: ") + m_sCurrentMethod;
        if (!m_sCurrentCall.isEmpty())
            cTexts << QStringLiteral("Function: ") + m_sCurrentCall;
        if (!m_sErrInfo.isEmpty())
            cTexts << QStringLiteral("Info: ") + m_sErrInfo.trimmed();
        return cTexts;
    }
};
