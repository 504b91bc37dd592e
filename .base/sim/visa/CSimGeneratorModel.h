#pragma once

#include "CSimModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simvisa {

// A signal generator's mass memory: folders and files held in memory under
// Linux roots ("/var/user") or drives ("D:"), worked on through ":MMEM"
// commands; ":MMEM:DATA" stores a file sent as a block and ":MMEM:DATA?"
// answers it as one. A refused command pushes its error and makes the "*OPC?" of its
// message answer 0.
//
// Configuration keys besides the generic ones (see README.md): mmem.dirs and
// mmem.files seed the tree, mmem.free is the free byte count of a catalog,
// mmem.caterror the error code that a catalog of a missing folder pushes;
// arb.delay the milliseconds that "ARB:STAT ON" holds its answers,
// bb.prog.mcod and bb.prog.delay the answer of "BB:PROG:MCOD?" and its delay,
// stat.oper.cond the answers of "STAT:OPER:COND?" in turn ("|" between them;
// the last one holds).
class CSimGeneratorModel : public CSimModel
{
public:
    void install(CScpiCommandTable& cTable) override;
    EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError) override;
    // One "mmem=<path>,DIR" or "mmem=<path>,BIN,<size>" line per entry, then "mmem.cwd".
    std::string state() const override;

private:
    // How a setting command takes its argument: quoted text, ON/OFF, a word, or none (counted).
    enum class ESetting { E_STRING, E_SWITCH, E_WORD, E_EVENT };
    void addSetting(CScpiCommandTable& cTable, const std::string& sPattern, const std::string& sKey, ESetting eKind);
    void installSignal(CScpiCommandTable& cTable);
    EProperty setSignalProperty(const std::string& sKey, const std::string& sValue, std::string& sError);
    std::string signalState() const;
    void selectList(CScpiRequest& cRequest);
    // An RF list column: a block of little-endian doubles.
    void listValues(CScpiRequest& cRequest, const std::string& sKey);

    struct Entry
    {
        bool bDir = true;
        int64_t lSize = 0;
        // Bytes written with ":MMEM:DATA"; a seeded file holds byte i = i mod 256.
        bool bWritten = false;
        std::string sData;
    };

    static Entry fileEntry(int64_t lSize)
    {
        Entry cEntry;
        cEntry.bDir = false;
        cEntry.lSize = lSize;
        return cEntry;
    }
    // The path with "/" separators, no doubled or trailing one, relative to the current folder.
    std::string absolute(const std::string& sPath) const;
    static std::string parentOf(const std::string& sPath);
    static bool isRoot(const std::string& sPath);
    bool isDir(const std::string& sPath) const;
    void addWithParents(const std::string& sPath, const Entry& cEntry);
    // A refused command: its error is queued and the message's "*OPC?" answers 0.
    void refuse(CScpiRequest& cRequest, int iCode, const std::string& sText);
    // Exactly iCount quoted paths as absolute paths; otherwise the command is refused with -224.
    bool pathArguments(CScpiRequest& cRequest, size_t iCount, std::vector<std::string>& cPaths);

    void catalog(CScpiRequest& cRequest);
    void makeDir(CScpiRequest& cRequest);
    void removeDir(CScpiRequest& cRequest);
    void deleteFile(CScpiRequest& cRequest);
    void move(CScpiRequest& cRequest);
    void changeDir(CScpiRequest& cRequest);
    void writeData(CScpiRequest& cRequest);
    void readData(CScpiRequest& cRequest);

    std::map<std::string, Entry> m_cEntries;
    std::string m_sCurrent = "/";
    int64_t m_lFree = 1000000000;
    int m_iCatalogError = -256;
    bool m_bRefused = false;
    std::string m_sLineTerm = "STAN";
    // Settings of the signal commands by state key.
    std::map<std::string, std::string> m_cSignal;
    // Data lists [0] and control lists [1] by name.
    std::map<std::string, std::string> m_cLists[2];
    uint64_t m_iArbDelayMs = 0;
    std::string m_sProgress = "0";
    uint64_t m_iProgressDelayMs = 0;
    std::vector<std::string> m_cOperCondition { "0" };
    size_t m_iOperConditionNext = 0;
};

} // namespace simvisa
