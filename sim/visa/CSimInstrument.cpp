/*
 * Simulates one instrument behind VISA-style calls. write() feeds bytes to m_cInput, and completed
 * messages run command by command through m_cCommands; their joined answers go to m_cOutput, or
 * wait in m_cHeld until CSimClock reaches their due time, and read() takes them from m_cOutput.
 * open() hands out the current generation, which later I/O calls must present, so sessions from
 * before an outage are refused. m_cMutex guards the shared state, and methods ending in Locked
 * expect the caller to hold it.
 */
#include "CSimInstrument.h"

#include "CSimClock.h"
#include "SimText.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace simvisa {

namespace {

// The names a "fail" key accepts. They must be spelt exactly as the strings passed to
// m_cFaults.check, because a name without a rule simply counts as a success there.
const std::vector<std::string> s_cFailingCalls = {
    "viOpen", "viClear", "viGpibControlREN", "viSetAttribute", "viGetAttribute", "viSetBuf", "viWrite", "viRead",
    "viReadSTB", "viReadAsync", "viEnableEvent", "viDisableEvent", "viWaitOnEvent",
};

// Drops the oldest entries beyond iKeep.
template <class T>
void keepNewest(std::deque<T>& cRecord, size_t iKeep)
{
    while (cRecord.size() > iKeep)
        cRecord.pop_front();
}

// Leaves bFlag alone when the word is neither a yes nor a no.
bool parseFlag(const std::string& sValue, bool& bFlag)
{
    for (const char* pszYes : { "yes", "1", "true", "on" }) {
        if (equalsIgnoreCase(sValue, pszYes)) {
            bFlag = true;
            return true;
        }
    }
    for (const char* pszNo : { "no", "0", "false", "off" }) {
        if (equalsIgnoreCase(sValue, pszNo)) {
            bFlag = false;
            return true;
        }
    }
    return false;
}

// Header and arguments of one command; the header is empty for a blank command.
void splitCommand(const CScpiCommandText& cCommand, std::string& sHeader, std::string& sArguments)
{
    const std::string& sText = cCommand.sText;
    const size_t iStart = sText.find_first_not_of(" \t\r");
    // Both outputs stay as the caller passed them, so they have to come in empty for a blank
    // command to be recognized.
    if (iStart == std::string::npos)
        return;
    size_t iHeaderEnd = sText.find_first_of(" \t\r", iStart);
    if (iHeaderEnd == std::string::npos)
        iHeaderEnd = sText.size();
    sHeader = sText.substr(iStart, iHeaderEnd - iStart);
    size_t iArgStart = sText.find_first_not_of(" \t\r", iHeaderEnd);
    if (iArgStart == std::string::npos)
        return;
    size_t iArgEnd = sText.size();
    // Trailing blanks are dropped only down to iDataEnd, because blanks before that position
    // belong to the data. With iDataEnd at 0, "FREQ 1e9  " gives the header "FREQ" and the
    // arguments "1e9".
    while (iArgEnd > cCommand.iDataEnd && iArgEnd > iArgStart && (sText[iArgEnd - 1] == ' ' || sText[iArgEnd - 1] == '\t' || sText[iArgEnd - 1] == '\r'))
        --iArgEnd;
    sArguments = sText.substr(iArgStart, iArgEnd - iArgStart);
}

} // namespace

// "all" becomes the largest size_t, a limit the trimming in keepNewest never reaches in practice;
// 0 switches recording off. iKept changes only on success.
bool CSimInstrument::parseRecord(const std::string& sValue, size_t& iKept, std::string& sError)
{
    uint64_t iKeep = 0;
    if (sValue == "all") {
        iKeep = std::numeric_limits<size_t>::max();
    } else if (!parseUnsigned(sValue, iKeep) || iKeep > std::numeric_limits<size_t>::max()) {
        sError = "record takes a count of writes or all, not '" + sValue + "'";
        return false;
    }
    iKept = size_t(iKeep);
    return true;
}

// The host is read from m_cResource because the parameter has been moved from by then. This relies
// on m_cResource being declared before the members that use it, as initialization follows the
// order of declaration.
CSimInstrument::CSimInstrument(std::string sName, CSimResourceName cResource, size_t iRecordKept)
    : m_sName(std::move(sName)), m_cResource(std::move(cResource)), m_cFaults(s_cFailingCalls, { "viRead", "viWrite" }),
      m_iRecordKept(iRecordKept), m_sHostName(m_cResource.host()), m_sAddress(m_cResource.host())
{
    std::string sError;
    // Gives the instrument a model from the start, since other methods use m_pModel without a null
    // check.
    applyModel("generic", sError);
}

CSimInstrument::~CSimInstrument() = default;

// Besides its own resource, a TCPIP INSTR instrument with a socket port also answers to the socket
// resource on that port.
bool CSimInstrument::answers(const CSimResourceName& cAsked) const
{
    if (cAsked.addresses(m_cResource))
        return true;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_iSocketPort != 0 && m_cResource.kind() == CSimResourceName::E_TCPIP_INSTR
        && cAsked.addresses(m_cResource.socketOnPort(m_iSocketPort));
}

bool CSimInstrument::isPresent()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return presentLocked();
}

// Combines the "present" switch with the model's outage window. For an outage from 1000 to 3000
// ms, the instrument is there at 999, gone from 1000 to 2999 and back at 3000. Asking can drop the
// sessions, so this is more than a query.
bool CSimInstrument::presentLocked()
{
    uint64_t iFromMs = 0;
    uint64_t iUntilMs = 0;
    if (!m_bPresent || !m_pModel->outage(iFromMs, iUntilMs))
        return m_bPresent;
    const uint64_t iNow = CSimClock::nowMs();
    if (iNow < iFromMs)
        return true;
    // Done once for each outage start, at the first question after it. An outage that passed
    // without a call in between is therefore noticed afterwards, and sessions opened before it are
    // still broken.
    if (iFromMs != m_iOutageStartMs) {
        m_iOutageStartMs = iFromMs;
        dropSessionsLocked();
    }
    return iNow >= iUntilMs;
}

// Raising the generation makes beginIoLocked refuse the sessions opened so far with
// VI_ERROR_CONN_LOST. Unread input and answers go with them, while the error queue, settings and
// counters stay.
void CSimInstrument::dropSessionsLocked()
{
    ++m_iGeneration;
    m_cInput.clear();
    m_cOutput.clear();
    m_cHeld.clear();
    m_bRemote = false;
}

bool CSimInstrument::setProperty(const std::string& sKey, const std::string& sValue, std::string& sError)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // A key may carry an argument after its first blank: "fail viRead" gives the word "fail" and
    // the argument "viRead". Without a blank, iBlank + 1 would wrap to 0 and return the whole key
    // as the argument, hence the test for npos.
    const size_t iBlank = sKey.find(' ');
    const std::string sWord = sKey.substr(0, iBlank);
    const std::string sArgument = iBlank == std::string::npos ? std::string() : trimmed(sKey.substr(iBlank + 1));
    if (sWord == "model" && sArgument.empty())
        return applyModel(sValue, sError);
    std::string sData;
    if (sWord == "answer" && !sArgument.empty())
        return parseAnswerData(sValue, sData, sError) && addCannedLocked({ sArgument, CannedCommand::E_ANSWER, sData }, sError);
    if (sWord == "block" && !sArgument.empty())
        return parseBlockData(sValue, sData, sError) && addCannedLocked({ sArgument, CannedCommand::E_BLOCK, sData }, sError);
    if (sWord == "fail" && !sArgument.empty())
        return m_cFaults.setFailure(sArgument, sValue, sError);
    if (sWord == "short" && !sArgument.empty())
        return m_cFaults.setShortCount(sArgument, sValue, sError);
    // From here on keys have no argument, so "model x" or "socket 5025" written as a key ends here
    // as unknown.
    if (!sArgument.empty()) {
        sError = "unknown key '" + sKey + "'";
        return false;
    }
    if (sKey == "accept") {
        for (const std::string& sPattern : split(sValue, "|")) {
            if (!addCannedLocked({ trimmed(sPattern), CannedCommand::E_ACCEPT, std::string() }, sError))
                return false;
        }
        return true;
    }
    if (sKey == "errors") {
        // Filled apart from m_cErrors, so that a bad entry leaves the present queue as it was. An
        // empty value replaces the queue with an empty one.
        CSimErrorQueue cErrors;
        for (const std::string& sEntry : split(sValue, "|")) {
            if (!trimmed(sEntry).empty() && !cErrors.pushReported(sEntry)) {
                sError = "error entry '" + sEntry + "' is not <code>,\"<text>\" with a code other than 0";
                return false;
            }
        }
        m_cErrors = cErrors;
        return true;
    }
    if (sKey == "present") {
        bool bPresent = false;
        if (!parseFlag(sValue, bPresent)) {
            sError = "present takes yes or no, not '" + sValue + "'";
            return false;
        }
        // Back on the bus: sessions of the earlier appearance stay broken.
        if (bPresent && !m_bPresent && !m_bRetired)
            dropSessionsLocked();
        // A retired instrument stays absent, even when "present" is set to yes.
        m_bPresent = bPresent && !m_bRetired;
        return true;
    }
    if (sKey == "malformed") {
        const char* const pszNames[] = { "none", "mark", "length", "short" };
        for (int i = 0; i < 4; ++i) {
            if (sValue == pszNames[i]) {
                // The position in pszNames becomes the enum value, so the names must stay in the
                // order of EBlockFault.
                m_eBlockFault = EBlockFault(i);
                return true;
            }
        }
        sError = "malformed takes none, mark, length or short, not '" + sValue + "'";
        return false;
    }
    if (sKey == "socket") {
        uint64_t iPort = 0;
        if (m_cResource.kind() != CSimResourceName::E_TCPIP_INSTR) {
            sError = "socket is a key of TCPIP INSTR resources only";
            return false;
        }
        if (sValue == "none") {
            m_iSocketPort = 0;
            return true;
        }
        if (!parseUnsigned(sValue, iPort) || iPort == 0 || iPort > 0xFFFF) {
            sError = "socket port '" + sValue + "' is not 1 to 65535";
            return false;
        }
        m_iSocketPort = ViUInt16(iPort);
        return true;
    }
    if (sKey == "record") {
        if (!parseRecord(sValue, m_iRecordKept, sError))
            return false;
        // A smaller limit takes effect at once on what is already recorded, not just with the next
        // write.
        keepNewest(m_cTranscript, m_iRecordKept);
        keepNewest(m_cReadSizes, m_iRecordKept);
        return true;
    }
    if (sKey == "hostname" || sKey == "address") {
        if (m_cResource.interfaceType() != VI_INTF_TCPIP) {
            sError = sKey + " is a key of TCPIP resources only";
            return false;
        }
        (sKey == "hostname" ? m_sHostName : m_sAddress) = sValue;
        return true;
    }
    // The model is asked last, so the instrument's own keys take precedence. For an invalid value
    // the model has already filled sError.
    switch (m_pModel->setProperty(sKey, sValue, sError)) {
    case CSimModel::EProperty::E_SET:
        return true;
    case CSimModel::EProperty::E_INVALID:
        return false;
    case CSimModel::EProperty::E_UNKNOWN:
        break;
    }
    sError = "unknown key '" + sKey + "'";
    return false;
}

void CSimInstrument::retire()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bRetired = true;
    m_bPresent = false;
}

// Needs m_cMutex held once the instrument is shared, as in setProperty; the constructor calls it
// before that. An unknown name leaves the old model in place.
bool CSimInstrument::applyModel(const std::string& sModel, std::string& sError)
{
    std::unique_ptr<CSimModel> pModel = createModel(sModel);
    if (!pModel) {
        sError = "unknown instrument model '" + sModel + "'";
        return false;
    }
    m_pModel = std::move(pModel);
    // Must follow the exchange directly, because handlers in the old table may still point to the
    // model just destroyed.
    rebuildCommandTableLocked();
    return true;
}

void CSimInstrument::rebuildCommandTableLocked()
{
    m_cCommands.clear();
    m_pModel->install(m_cCommands);
    // The canned commands were accepted before, so they are added again as they were.
    std::vector<CannedCommand> cCanned;
    // Swapped out first because addCannedLocked appends to m_cCanned; looping over the member
    // itself would change it during the iteration.
    cCanned.swap(m_cCanned);
    std::string sError;
    for (CannedCommand& cCommand : cCanned)
        addCannedLocked(std::move(cCommand), sError);
}

bool CSimInstrument::addCannedLocked(CannedCommand cCommand, std::string& sError)
{
    ScpiHandler fHandler;
    // The handler captures its own copy of the data, as cCommand is moved into m_cCanned below.
    const std::string sData = cCommand.sData;
    switch (cCommand.eKind) {
    case CannedCommand::E_ANSWER:
        fHandler = [sData](CScpiRequest& cRequest) { cRequest.reply(sData); };
        break;
    case CannedCommand::E_BLOCK:
        fHandler = [sData](CScpiRequest& cRequest) { cRequest.replyBlock(sData); };
        break;
    case CannedCommand::E_ACCEPT:
        fHandler = [](CScpiRequest&) {};
        break;
    }
    // Recorded in m_cCanned only after the table has taken the pattern, so that a refused command
    // is not tried again at the next change of model.
    if (!m_cCommands.add(cCommand.sPattern, std::move(fHandler), sError))
        return false;
    m_cCanned.push_back(std::move(cCommand));
    return true;
}

ViStatus CSimInstrument::beginIoLocked(const char* pszCall, uint64_t iGeneration)
{
    // Faults are checked first, so a call on a broken session still counts towards an "after" or
    // "times" rule, and an injected status wins over VI_ERROR_CONN_LOST.
    const ViStatus iFault = m_cFaults.check(pszCall);
    if (iFault != VI_SUCCESS)
        return iFault;
    // presentLocked has to run before the comparison, since it may raise m_iGeneration when it
    // notices an outage.
    return presentLocked() && iGeneration == m_iGeneration ? VI_SUCCESS : VI_ERROR_CONN_LOST;
}

ViStatus CSimInstrument::open(uint64_t& iGeneration)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const ViStatus iFault = m_cFaults.check("viOpen");
    if (iFault != VI_SUCCESS)
        return iFault;
    if (!presentLocked())
        return VI_ERROR_RSRC_NFOUND;
    // Read after presentLocked, so that a session opened just after an outage gets the new
    // generation and not the one about to expire.
    iGeneration = m_iGeneration;
    return VI_SUCCESS;
}

ViStatus CSimInstrument::checkCall(const char* pszCall)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cFaults.check(pszCall);
}

ViStatus CSimInstrument::write(uint64_t iGeneration, const ViByte* pData, ViUInt32 iCount, bool bEnd, bool bSocket, ViUInt32& iDone)
{
    iDone = 0;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const ViStatus iStatus = beginIoLocked("viWrite", iGeneration);
    if (iStatus != VI_SUCCESS)
        return iStatus;
    const ViUInt32 iShort = m_cFaults.takeShortCount("viWrite");
    iDone = iShort != 0 && iShort < iCount ? iShort : iCount;
    // END goes with the last byte only: if 4 of 10 bytes are taken, the message stays open until a
    // later write completes it.
    const bool bEndSent = bEnd && iDone == iCount;
    const char* pBytes = reinterpret_cast<const char*>(pData);
    // Counts on even when the transcript keeps fewer writes or none. Writes refused above are not
    // counted.
    ++m_iWrites;
    if (m_iRecordKept > 0) {
        m_cTranscript.push_back({ std::string(pBytes, iDone), bEndSent });
        keepNewest(m_cTranscript, m_iRecordKept);
    }
    m_bRemote = true;

    std::vector<CScpiMessage> cMessages;
    m_cInput.feed(pBytes, iDone, cMessages);
    // A socket has no END indication, so there a message can only be completed by the bytes
    // themselves, in feed().
    if (bEndSent && !bSocket)
        m_cInput.end(cMessages);
    for (const CScpiMessage& cMessage : cMessages)
        executeLocked(cMessage);
    return VI_SUCCESS;
}

void CSimInstrument::executeLocked(const CScpiMessage& cMessage)
{
    std::vector<std::string> cResponses;
    uint64_t iHoldUntilMs = 0;
    for (const CScpiCommandText& cCommand : cMessage) {
        std::string sHeader;
        std::string sArguments;
        splitCommand(cCommand, sHeader, sArguments);
        if (sHeader.empty())
            continue;
        const ScpiHandler* pHandler = m_cCommands.find(sHeader);
        if (!pHandler) {
            // An unknown header queues an error and the remaining commands of the message still
            // run.
            m_cErrors.push(-113, "Undefined header");
            continue;
        }
        CScpiRequest cRequest(sHeader, sArguments, m_cErrors, m_eBlockFault, cResponses, iHoldUntilMs);
        (*pHandler)(cRequest);
    }
    if (cResponses.empty())
        return;
    // The answers joined by ";" and ended by a line feed, in one buffer; a
    // single answer is the message itself, so a block is not copied again.
    std::string sMessage;
    if (cResponses.size() == 1) {
        sMessage = std::move(cResponses.front());
    } else {
        // Starts with the number of answers, which covers the separators and the line feed: three
        // answers of 4 bytes need 12 + 2 + 1 = 15, that is 3 + 12.
        size_t iLength = cResponses.size();
        for (const std::string& sResponse : cResponses)
            iLength += sResponse.size();
        sMessage.reserve(iLength);
        for (const std::string& sResponse : cResponses) {
            if (!sMessage.empty())
                sMessage += ';';
            sMessage += sResponse;
        }
    }
    sMessage += '\n';
    // Answers stay in order: one behind a held answer is held as long.
    if (!m_cHeld.empty())
        iHoldUntilMs = std::max(iHoldUntilMs, m_cHeld.back().iDueMs);
    if (iHoldUntilMs > CSimClock::nowMs())
        m_cHeld.push_back({ std::move(sMessage), iHoldUntilMs });
    else
        m_cOutput.push(std::move(sMessage));
}

// Stops at the first answer not yet due. That is enough because executeLocked never queues an
// answer with an earlier due time than the one before it.
void CSimInstrument::releaseHeldLocked()
{
    const uint64_t iNow = CSimClock::nowMs();
    while (!m_cHeld.empty() && m_cHeld.front().iDueMs <= iNow) {
        m_cOutput.push(std::move(m_cHeld.front().sMessage));
        m_cHeld.pop_front();
    }
}

// Spends the read's timeout on CSimClock. At 100 ms with a timeout of 300, an answer due at 350
// moves the clock to 350 and is released; one due at 500 moves it to 400 and stays held, so the
// read finds no output.
void CSimInstrument::awaitHeldLocked(ViUInt32 iTimeoutMs)
{
    if (m_cHeld.empty())
        return;
    const uint64_t iNow = CSimClock::nowMs();
    if (m_cHeld.front().iDueMs <= iNow + iTimeoutMs)
        CSimClock::advanceTo(m_cHeld.front().iDueMs);
    else
        CSimClock::advance(iTimeoutMs);
    releaseHeldLocked();
}

ViStatus CSimInstrument::read(uint64_t iGeneration, ViByte* pBuffer, ViUInt32 iCount, CSimReadMode cMode, ViUInt32& iDone)
{
    iDone = 0;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Recorded before the checks, so read sizes include reads that then fail, unlike the writes in
    // the transcript.
    if (m_iRecordKept > 0) {
        m_cReadSizes.push_back(iCount);
        keepNewest(m_cReadSizes, m_iRecordKept);
    }
    const ViStatus iStatus = beginIoLocked("viRead", iGeneration);
    if (iStatus != VI_SUCCESS)
        return iStatus;
    cMode.iShortCount = m_cFaults.takeShortCount("viRead");
    releaseHeldLocked();
    // The clock is moved only when nothing is ready; answers already in m_cOutput are read without
    // waiting.
    if (m_cOutput.empty())
        awaitHeldLocked(cMode.iTimeoutMs);
    return m_cOutput.read(pBuffer, iCount, cMode, iDone);
}

ViStatus CSimInstrument::readStatusByte(uint64_t iGeneration, ViUInt16& iStatusByte)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const ViStatus iStatus = beginIoLocked("viReadSTB", iGeneration);
    if (iStatus != VI_SUCCESS)
        return iStatus;
    ++m_iStatusByteReads;
    releaseHeldLocked();
    // Bit 2 (0x04) reports a non-empty error queue and bit 4 (0x10) a waiting answer, so both
    // together give 0x14. Held answers that are due have been released just before and count as
    // waiting.
    iStatusByte = ViUInt16((m_cErrors.size() ? 0x04 : 0) | (m_cOutput.empty() ? 0 : 0x10));
    return VI_SUCCESS;
}

void CSimInstrument::countTerminate()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    ++m_iTerminates;
}

ViStatus CSimInstrument::deviceClear(uint64_t iGeneration)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const ViStatus iStatus = beginIoLocked("viClear", iGeneration);
    if (iStatus != VI_SUCCESS)
        return iStatus;
    // Clears the message traffic only: the error queue, the remote state and the generation stay,
    // so the session remains usable.
    ++m_iDeviceClears;
    m_cInput.clear();
    m_cOutput.clear();
    m_cHeld.clear();
    return VI_SUCCESS;
}

ViStatus CSimInstrument::controlRen(uint64_t iGeneration, ViUInt16 iMode)
{
    // An invalid mode is refused before the fault check and does not use up a failure rule.
    if (iMode > VI_GPIB_REN_ADDRESS_GTL)
        return VI_ERROR_INV_MODE;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const ViStatus iStatus = beginIoLocked("viGpibControlREN", iGeneration);
    if (iStatus != VI_SUCCESS)
        return iStatus;
    // The three modes that return to local control are counted in m_iGoToLocal. Plain
    // VI_GPIB_REN_ASSERT changes nothing, because asserting the line does not address the
    // instrument; the remaining modes set remote.
    if (iMode == VI_GPIB_REN_DEASSERT || iMode == VI_GPIB_REN_DEASSERT_GTL || iMode == VI_GPIB_REN_ADDRESS_GTL) {
        m_bRemote = false;
        ++m_iGoToLocal;
    } else if (iMode != VI_GPIB_REN_ASSERT) {
        m_bRemote = true;
    }
    return VI_SUCCESS;
}

std::string CSimInstrument::hostName() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_sHostName;
}

std::string CSimInstrument::address() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_sAddress;
}

// One line per recorded write, oldest first, starting with 1 if END was sent with its last byte
// and 0 if not. Escaping the bytes is meant to keep a write on its line.
std::string CSimInstrument::transcript() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::string sText;
    for (const CSimWriteRecord& cRecord : m_cTranscript)
        sText += (cRecord.bEnd ? "1 " : "0 ") + escapeBytes(cRecord.sBytes) + "\n";
    return sText;
}

// Starts a new recording: the write counter goes back to 0 with the lists, while the counters of
// clears, status reads and terminates run on.
void CSimInstrument::clearTranscript()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cTranscript.clear();
    m_cReadSizes.clear();
    m_iWrites = 0;
}

// Not const, because presentLocked may drop the sessions when an outage has begun. Held answers
// are not released here, so "held" can include some that are already due.
std::string CSimInstrument::state()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::ostringstream cState;
    cState << "present=" << presentLocked() << "\n"
           << "remote=" << m_bRemote << "\n"
           << "clears=" << m_iDeviceClears << "\n"
           << "local=" << m_iGoToLocal << "\n"
           << "stb_reads=" << m_iStatusByteReads << "\n"
           << "terminates=" << m_iTerminates << "\n"
           << "writes=" << m_iWrites << "\n"
           << "input=" << m_cInput.pending() << "\n"
           << "output=" << m_cOutput.pendingBytes() << "\n"
           << "held=" << m_cHeld.size() << "\n"
           << "errors=" << m_cErrors.size() << "\n"
           << "read_sizes=";
    for (size_t i = 0; i < m_cReadSizes.size(); ++i)
        cState << (i ? "," : "") << m_cReadSizes[i];
    cState << "\n" << m_pModel->state();
    return cState.str();
}

} // namespace simvisa
