#pragma once

#include <QtGlobal>

struct CChannelRecord;
struct CValueListEntry;

// Lends a value list to one command row of one channel while the object
// lives: the write and query paths check, format and decode that row's values
// with it, and so does the data callback for the answers that arrive
// meanwhile. The command table keeps its own list, so other channels and
// sessions are not affected. The list must outlive the object.
class CLentValueList
{
public:
    // Lends nothing when the session or channel is not open or the command
    // names no row.
    CLentValueList(qint32 iSession, qint32 iChannel, const char* pszCommand, const CValueListEntry* pList);
    // Takes the list back from the row unless the channel was closed meanwhile.
    // A lend of the same row from another thread that ended first may have
    // taken it already; no list is handed back, since the other lend's list
    // may be gone by now.
    ~CLentValueList();

    CLentValueList(const CLentValueList&) = delete;
    CLentValueList& operator=(const CLentValueList&) = delete;

private:
    const qint32 m_iSession;
    const qint32 m_iChannel;
    qint32 m_iRow = -1;
    CChannelRecord* m_pChannel = nullptr;
    const CValueListEntry* const m_pList;
};

// The getter of an enumeration whose answer is decoded with pList: asks the
// command with the list lent to its row, then checks the status. A negative
// status of either is returned and *piValue is left; otherwise the API value
// is stored (when piValue is set) and the check's result returned.
qint32 GetWithLentList(qint32 iSession, qint32 iChannel, const char* pszCommand, const CValueListEntry* pList,
                       qint32* piValue);
