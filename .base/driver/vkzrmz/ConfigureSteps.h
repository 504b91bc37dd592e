#pragma once

#include <QtGlobal>

// The steps of a configure call. Each step checks the session and channel
// again (VKZRMZ_ERROR_PARAMETER2), writes its row and checks the status; the
// first negative status ends the call, and later steps do nothing. Nothing
// that was sent is undone.
class CConfigureSteps
{
public:
    CConfigureSteps(qint32 iSession, qint32 iChannel);

    CConfigureSteps& integer(const char* pszCommand, qint32 iValue);
    CConfigureSteps& real(const char* pszCommand, double dValue);
    // Fails the call with VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED when the sensor
    // lacks the row.
    CConfigureSteps& requireFeature(const char* pszCommand);
    // The feature check of the row, then the write.
    CConfigureSteps& checkedInteger(const char* pszCommand, qint32 iValue);
    CConfigureSteps& checkedReal(const char* pszCommand, double dValue);
    // True while no step failed and the sensor supports the row.
    bool supports(const char* pszCommand) const;
    // One more status check.
    CConfigureSteps& checkStatus();

    // The first negative status, else the last status check's result.
    qint32 status() const { return m_iStatus; }

private:
    CConfigureSteps& write(const char* pszCommand, const void* pValue);

    const qint32 m_iSession;
    const qint32 m_iChannel;
    qint32 m_iStatus = 0;
};
