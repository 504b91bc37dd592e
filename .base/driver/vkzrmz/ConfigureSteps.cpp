/*
 * Runs the writes of one configure call as a chain on a sticky status. The typed steps pass the
 * address of their value to write(), which sends it; the checked forms put requireFeature() in
 * front, which blocks the write by turning the status negative. A chain therefore runs to its end,
 * and the outcome is read once from the status.
 */
#include "ConfigureSteps.h"

#include "FeatureCheck.h"
#include "SessionTable.h"
#include "vkzrmz.h"

CConfigureSteps::CConfigureSteps(qint32 iSession, qint32 iChannel)
    : m_iSession(iSession)
    , m_iChannel(iChannel)
{
    if (!CheckChannel(iSession, iChannel))
        m_iStatus = VKZRMZ_ERROR_PARAMETER2;
}

CConfigureSteps& CConfigureSteps::write(const char* pszCommand, const void* pValue)
{
    if (m_iStatus < 0)
        return *this;
    if (!CheckChannel(m_iSession, m_iChannel)) {
        m_iStatus = VKZRMZ_ERROR_PARAMETER2;
        return *this;
    }
    m_iStatus = vkzrmz_WriteCommand(m_iSession, m_iChannel, pszCommand, pValue);
    if (m_iStatus >= 0)
        m_iStatus = vkzrmz_checkStatus(m_iSession);
    return *this;
}

CConfigureSteps& CConfigureSteps::integer(const char* pszCommand, qint32 iValue)
{
    return write(pszCommand, &iValue);
}

CConfigureSteps& CConfigureSteps::real(const char* pszCommand, double dValue)
{
    // write() gets a bare address, so the narrowing to float has to happen here; the double's
    // address would hand over different bytes.
    const float dSingle = float(dValue);
    return write(pszCommand, &dSingle);
}

CConfigureSteps& CConfigureSteps::requireFeature(const char* pszCommand)
{
    // The feature check gives 0 or a negative code, so the minimum is its result: a positive
    // status from an earlier step drops to 0 here.
    if (m_iStatus >= 0)
        m_iStatus = qMin(m_iStatus, CheckChannelFeature(m_iSession, m_iChannel, pszCommand));
    return *this;
}

CConfigureSteps& CConfigureSteps::checkedInteger(const char* pszCommand, qint32 iValue)
{
    return requireFeature(pszCommand).integer(pszCommand, iValue);
}

CConfigureSteps& CConfigureSteps::checkedReal(const char* pszCommand, double dValue)
{
    return requireFeature(pszCommand).real(pszCommand, dValue);
}

bool CConfigureSteps::supports(const char* pszCommand) const
{
    return m_iStatus >= 0 && CheckChannelFeature(m_iSession, m_iChannel, pszCommand) == 0;
}

CConfigureSteps& CConfigureSteps::checkStatus()
{
    if (m_iStatus >= 0)
        m_iStatus = vkzrmz_checkStatus(m_iSession);
    return *this;
}
