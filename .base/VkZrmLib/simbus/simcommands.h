#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zrmlib {
namespace sim {

class SimSensor;

// One command as the sensor received it: the text without its line end (for a
// binary block, the text before " #"), its header (the first word, upper case) and
// the block's bytes.
struct SimCommand
{
    std::string sText;
    std::string sHeader;
    bool bBlock = false;
    std::vector<uint8_t> aBlock;
};

// Splits the bytes of the bulk-out pipe into commands: a text ends at a carriage
// return (a line feed before it is dropped); " #" followed by a digit n, n digits of
// a size and that many bytes ends a binary block. Quoted text is taken as it is.
class SimCommandParser
{
public:
    // Takes the next bytes and answers the commands they complete.
    std::vector<SimCommand> feed(const uint8_t* pData, size_t iSize);

private:
    // Answers how long the block header at iHash is (0: not a header), or -1 when
    // more bytes are needed; iBlockSize receives the block's size.
    long blockHeaderLength(size_t iHash, size_t& iBlockSize) const;

    std::string m_sPending;
};

typedef std::function<void(SimSensor& cSensor, const SimCommand& cCommand)> SimCommandHandler;

// The sensor's commands by header, compared without regard to case; a command
// without an entry goes to the fallback handler.
class SimCommandTable
{
public:
    void set(const std::string& sHeader, SimCommandHandler fHandler);
    void setFallback(SimCommandHandler fHandler) { m_fFallback = std::move(fHandler); }
    const SimCommandHandler& find(const std::string& sHeader) const;

private:
    std::map<std::string, SimCommandHandler> m_cHandlers;
    SimCommandHandler m_fFallback;
};

std::string upperCase(std::string sText);

} // namespace sim
} // namespace zrmlib
