/*
 * Answers the commands that the instrument models have in common and creates a model by its name.
 * install() registers the handlers, which read the identification and options set through
 * setProperty(). A derived model calls the base install() and setProperty() for what it does not
 * handle itself, as the generator does.
 */
#include "CSimModel.h"

#include "CSimFqxModel.h"
#include "CSimGeneratorModel.h"
#include "CSimSensorModel.h"

#include <cstdio>
#include <cstdlib>

namespace simvisa {

CSimModel::~CSimModel() = default;

// The handlers capture this, so the model must stay alive and in place for as long as they can be
// called.
void CSimModel::install(CScpiCommandTable& cTable)
{
    addCommand(cTable, "*IDN?", [this](CScpiRequest& cRequest) { cRequest.reply(m_sIdentification); });
    addCommand(cTable, "*OPT?", [this](CScpiRequest& cRequest) { cRequest.reply(m_sOptions); });
    addCommand(cTable, "*CLS", [](CScpiRequest& cRequest) { cRequest.errors().clear(); });
    addCommand(cTable, "*RST", [this](CScpiRequest&) { reset(); });
    addCommand(cTable, "*OPC?", [](CScpiRequest& cRequest) { cRequest.reply("1"); });
    addCommand(cTable, "*WAI", [](CScpiRequest&) {});
    addCommand(cTable, "SYSTem:ERRor[:NEXT]?", [](CScpiRequest& cRequest) { cRequest.reply(cRequest.errors().pop()); });
}

// "*RST" has nothing to restore here; identification and options stay as configured.
void CSimModel::reset()
{
}

// E_UNKNOWN leaves the error text untouched, so the caller has to word the message for an unknown
// key.
CSimModel::EProperty CSimModel::setProperty(const std::string& sKey, const std::string& sValue, std::string&)
{
    if (sKey == "idn")
        m_sIdentification = sValue;
    else if (sKey == "opt")
        m_sOptions = sValue;
    else
        return EProperty::E_UNKNOWN;
    return EProperty::E_SET;
}

std::string CSimModel::state() const
{
    return std::string();
}

// False means no outage, and both output numbers are left as they were.
bool CSimModel::outage(uint64_t&, uint64_t&) const
{
    return false;
}

void CSimModel::addCommand(CScpiCommandTable& cTable, const char* pszPattern, ScpiHandler fHandler)
{
    std::string sError;
    // A pattern that the table rejects is a mistake in the program, so it ends the process with a
    // message rather than running on without the command.
    if (!cTable.add(pszPattern, std::move(fHandler), sError)) {
        std::fprintf(stderr, "LumetraSimVisa: %s\n", sError.c_str());
        std::abort();
    }
}

// Names must match exactly, including case. An unknown name gives a null pointer, which the caller
// has to check.
std::unique_ptr<CSimModel> createModel(const std::string& sName)
{
    if (sName == "generic")
        return std::make_unique<CSimModel>();
    if (sName == "sensor")
        return std::make_unique<CSimSensorModel>();
    if (sName == "fqx")
        return std::make_unique<CSimFqxModel>();
    if (sName == "generator")
        return std::make_unique<CSimGeneratorModel>();
    return nullptr;
}

} // namespace simvisa
