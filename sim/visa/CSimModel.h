#pragma once

#include "CScpiCommandTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace simvisa {

// The SCPI behaviour of one kind of simulated instrument.
//
// This base is the generic instrument: identification ("*IDN?"), options
// ("*OPT?"), "*CLS", "*RST", "*OPC?", "*WAI" and the error queue
// ("SYSTem:ERRor[:NEXT]?"). A model of a real instrument (a power sensor, the
// frequency-selective sensor, a signal generator) derives from it, adds its
// commands in install() after calling the base, keeps its own settings, resets
// them in reset() and takes its own configuration keys in setProperty().
// Models are created by name through createModel().
class CSimModel
{
public:
    enum class EProperty { E_SET, E_INVALID, E_UNKNOWN };

    virtual ~CSimModel();

    virtual void install(CScpiCommandTable& cTable);
    // "*RST": back to the settings after power-on.
    virtual void reset();
    // A configuration key of the model ("idn", "opt"); E_UNKNOWN when the key
    // is not the model's, E_INVALID with sError when its value is bad.
    virtual EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError);
    // key=value lines of the model's own state for the control request "state".
    virtual std::string state() const;
    // A time on the simulated clock during which the instrument is absent
    // (a reboot): true with [iFromMs, iUntilMs) when one is scheduled.
    virtual bool outage(uint64_t& iFromMs, uint64_t& iUntilMs) const;

    // Adds a handler whose pattern is known to be well formed.
    static void addCommand(CScpiCommandTable& cTable, const char* pszPattern, ScpiHandler fHandler);

protected:
    // The "*IDN?" answer: the model's default until the "idn" key sets it.
    const std::string& identification() const { return m_sIdentification; }
    void setIdentification(std::string sIdentification) { m_sIdentification = std::move(sIdentification); }

private:
    std::string m_sIdentification = "Lumetra,Simulated instrument,0,0.0";
    std::string m_sOptions = "0";
};

// The model of the given name ("generic", "sensor", "fqx"), or null for an unknown name.
std::unique_ptr<CSimModel> createModel(const std::string& sName);

} // namespace simvisa
