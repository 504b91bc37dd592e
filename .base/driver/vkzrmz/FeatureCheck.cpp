/*
 * Decides whether a command may be used on a channel by finding its table row and asking whether
 * the sensor supports that row's group and parameter.
 */
#include "FeatureCheck.h"

#include "CommandPaths.h"
#include "CommandTable.h"
#include "SessionTable.h"
#include "vkzrmz.h"

qint32 CheckFeature(qint32 iSession, qint32 iChannel, const char* pszCommand)
{
    qint32 iRow = -1;
    // The lookup's status is not read: a command without a row is expected to leave -1, for which
    // CommandRow() must give null.
    FindCommandRow(pszCommand, &iRow);
    const CCommandRow* pRow = CommandRow(iRow);
    if (!pRow || !IsCommandSupported(iSession, iChannel, pRow->iGroup, pRow->iParameter))
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    return 0;
}

qint32 CheckChannelFeature(qint32 iSession, qint32 iChannel, const char* pszCommand)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    return CheckFeature(iSession, iChannel, pszCommand);
}
