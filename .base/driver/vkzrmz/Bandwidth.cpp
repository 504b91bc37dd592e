#include "CommandTable.h"
#include "FeatureCheck.h"
#include "LentValueList.h"
#include "TextAnswers.h"
#include "vkzrmz.h"

#include <QByteArray>
#include <QList>

#include <vector>

// The video bandwidths: the sensor names those it offers, and the calls
// address one by its place in that list. The bandwidth row of the command
// table has no value list; each call lends it one built from the sensor's list.

namespace {

const char s_szBandwidth[] = "SENS:BWID:VID";
constexpr qint32 s_iAnswerSize = 2048;
// A bandwidth's code is a bit of a 32-bit mask, so only the first 32 can be chosen.
constexpr int s_iMaxBandwidths = 32;

// The names as a value list: bandwidth i has the code 1 << i and the API value i.
class CBandwidthList
{
public:
    CBandwidthList(const QList<QByteArray>& cNames, bool bQuoted)
    {
        for (const QByteArray& cName : cNames.mid(0, s_iMaxBandwidths))
            m_cNames.push_back(bQuoted ? '"' + cName + '"' : cName);
        for (size_t i = 0; i < m_cNames.size(); ++i)
            m_cEntries.push_back({ m_cNames[i].constData(), 1u << i, qint32(i) });
        m_cEntries.push_back({ nullptr, 0, 0 });
    }

    const CValueListEntry* entries() const { return m_cEntries.data(); }

private:
    std::vector<QByteArray> m_cNames;
    std::vector<CValueListEntry> m_cEntries;
};

// The feature check of the bandwidth row and the sensor's list; 0, or the
// first failing status (VKZRMZ_ERROR_INTERPRETING_RESPONSE for an empty list).
qint32 readBandwidths(qint32 iSession, qint32 iChannel, QList<QByteArray>& cNames)
{
    const qint32 iStatus = CheckChannelFeature(iSession, iChannel, s_szBandwidth);
    if (iStatus)
        return iStatus;
    char szList[s_iAnswerSize] = {};
    const qint32 iList = vkzrmz_bandwidth_getBwList(iSession, iChannel, sizeof(szList), szList);
    if (iList < 0)
        return iList;
    if (!szList[0])
        return VKZRMZ_ERROR_INTERPRETING_RESPONSE;
    cNames = QByteArray(szList).split(',');
    return 0;
}

} // namespace

qint32 vkzrmz_bandwidth_getBwList(qint32 iSession, qint32 iChannel, qint32 iSize, char* pszBuffer)
{
    return GetCommaList(iSession, iChannel, "SENS:BWID:VID:LIST", s_iAnswerSize, false, iSize, pszBuffer);
}

qint32 vkzrmz_bandwidth_setBw(qint32 iSession, qint32 iChannel, qint32 iIndex)
{
    QList<QByteArray> cNames;
    qint32 iStatus = readBandwidths(iSession, iChannel, cNames);
    if (iStatus)
        return iStatus;
    const CBandwidthList cList(cNames, true);
    {
        CLentValueList cLent(iSession, iChannel, s_szBandwidth, cList.entries());
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, s_szBandwidth, &iIndex);
    }
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_bandwidth_getBw(qint32 iSession, qint32 iChannel, qint32* piIndex)
{
    QList<QByteArray> cNames;
    const qint32 iStatus = readBandwidths(iSession, iChannel, cNames);
    if (iStatus)
        return iStatus;
    const CBandwidthList cList(cNames, false);
    return GetWithLentList(iSession, iChannel, s_szBandwidth, cList.entries(), piIndex);
}
