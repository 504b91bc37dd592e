#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simvisa {

// One command of a program message, as it was sent (without the ";").
struct CScpiCommandText
{
    std::string sText;
    // Offset just past the last definite-length block in sText, 0 when none:
    // blanks before it are data, not padding.
    size_t iDataEnd = 0;
};

typedef std::vector<CScpiCommandText> CScpiMessage;

// Splits the bytes written to an instrument into program messages, and each
// message into its commands. A message ends with a line feed or, when the
// session signals END, with the last byte of a write; ";" separates commands.
// Neither counts inside quoted strings or binary blocks: a definite-length
// block "#<n><length><data>" or "#(<length>)<data>" carries any bytes, an indefinite one "#0<data>"
// runs up to END. Input arrives in pieces, so the scanner keeps its state
// between writes.
class CScpiInputScanner
{
public:
    // Scans bytes; every message completed by a line feed is appended to cOut.
    void feed(const char* pData, size_t iSize, std::vector<CScpiMessage>& cOut);
    // END came with the last byte fed: the pending message is complete.
    void end(std::vector<CScpiMessage>& cOut);
    // Drops the incomplete message (device clear).
    void clear();
    // Bytes of the incomplete message.
    size_t pending() const;

private:
    enum EState { E_NORMAL, E_DOUBLE_QUOTE, E_SINGLE_QUOTE, E_HASH, E_BLOCK_LENGTH, E_PAREN_LENGTH, E_BLOCK_DATA, E_INDEFINITE };

    // The length is complete: data follow, or the block ends when it is 0.
    void startBlockData();

    void finishCommand();
    void finishMessage(std::vector<CScpiMessage>& cOut);

    EState m_eState = E_NORMAL;
    CScpiCommandText m_cCommand;
    CScpiMessage m_cMessage;
    size_t m_iPending = 0;
    int m_iLengthDigits = 0;
    uint64_t m_iBlockRest = 0;
};

} // namespace simvisa
