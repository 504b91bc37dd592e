/*
 * Interprets one-line text commands that build and steer a simulated USB bus, and hands that bus
 * to the driver when it is selected. run() splits a line into words, settles the bus selection and
 * passes the words to one handler, which fills sReply with its result or its reason for failing.
 * Handlers find sensors, dialogues and boot loaders by name in three maps under m_cMutex, then
 * work on the shared pointer they got with the mutex released. Selecting must come before the
 * driver asks for its backend, because that request fixes the outcome.
 */
#include "simcontrol.h"

#include "simcontrolargs.h"
#include "simbootloader.h"
#include "simholdpoints.h"
#include "simcalibration.h"
#include "simdialoguelink.h"
#include "simusbbus.h"
#include "zrmclock.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace zrmlib {
namespace sim {

namespace {

const char* const kDescriptionVariable = "LUMETRA_ZRM_SIMBUS";

// The fixed part "USB::0x1234::0x5678::" takes 21 characters, so 138 characters of the serial
// number fit beside the terminating zero; snprintf cuts off a longer one.
std::string resourceOf(const SimSensorConfig& cConfig)
{
    char szResource[160];
    snprintf(szResource, sizeof(szResource), "USB::0x%04x::0x%04x::%s", cConfig.iVendorId, cConfig.iProductId,
             cConfig.sSerial.c_str());
    return szResource;
}

// The count includes the command word itself, so "unplug a" has two words. sError is written only
// on a mismatch, which lets callers return the result directly.
bool expectWords(const std::vector<std::string>& asWords, size_t iCount, const char* pszUsage, std::string& sError)
{
    if (asWords.size() == iCount)
        return true;
    sError = std::string("usage: ") + pszUsage;
    return false;
}

} // namespace

SimBusControl& SimBusControl::instance()
{
    // Never destroyed: the library's threads may use the bus until the process ends.
    static SimBusControl* s_pControl = [] {
        // The description file runs on the new object directly, not through instance(): the static
        // is still being initialised here, and a nested call from the same thread would enter that
        // initialisation again. Other threads calling instance() meanwhile wait until the whole
        // file has run.
        auto* pControl = new SimBusControl;
        // A variable that is set but empty counts as unset.
        if (const char* pszPath = getenv(kDescriptionVariable); pszPath && *pszPath)
            pControl->runFile(pszPath);
        return pControl;
    }();
    return *s_pControl;
}

SimBusControl::SimBusControl() : m_pBus(std::make_unique<SimUsbBus>()) {}

void SimBusControl::runFile(const std::string& sPath)
{
    std::ifstream cFile(sPath);
    if (!cFile) {
        fprintf(stderr, "VkZrmLib: cannot read the simulated bus description \"%s\": %s\n", sPath.c_str(),
                strerror(errno));
        return;
    }
    std::string sLine;
    // The counter advances in the loop header, so skipped blank and comment lines count too and a
    // reported number matches the line in the file.
    for (int iLine = 1; std::getline(cFile, sLine); ++iLine) {
        // Counting "\r" as blank keeps an empty line of a file with CRLF line ends from reaching
        // run() as a command. A "#" opens a comment after indentation as well.
        const size_t iFirst = sLine.find_first_not_of(" \t\r");
        if (iFirst == std::string::npos || sLine[iFirst] == '#')
            continue;
        std::string sReply;
        if (!run(sLine, sReply))
            fprintf(stderr, "VkZrmLib: %s:%d: %s\n", sPath.c_str(), iLine, sReply.c_str());
    }
}

bool SimBusControl::run(const std::string& sLine, std::string& sReply)
{
    // Cleared here once for all handlers; flashed() and commands() append to sReply and rely on
    // finding it empty.
    sReply.clear();
    std::vector<std::string> asWords;
    if (!splitWords(sLine, asWords, sReply))
        return false;
    if (asWords.empty()) {
        sReply = "empty command";
        return false;
    }
    const std::string& sCommand = asWords[0];
    // "clock" and "point" are handled ahead of select(), so they work without choosing a bus and
    // also once the driver runs without the simulated one.
    if (sCommand == "clock")
        return clock(asWords, sReply);
    if (sCommand == "point")
        return HoldPoints::control(asWords, sReply);
    // Selection comes before the command word is matched, so from here on even a command that
    // fails leaves the bus selected.
    if (!select(sReply))
        return false;
    // The selecting is already done at this point; what remains is to check that no words follow.
    if (sCommand == "select")
        return expectWords(asWords, 1, "select", sReply);
    if (sCommand == "plug")
        return plug(asWords, sReply);
    if (sCommand == "unplug")
        return unplug(asWords, sReply);
    if (sCommand == "set")
        return set(asWords, sReply);
    if (sCommand == "send")
        return send(asWords, sReply);
    if (sCommand == "stream")
        return stream(asWords, sReply);
    if (sCommand == "release")
        return release(asWords, sReply);
    if (sCommand == "step")
        return step(asWords, sReply);
    if (sCommand == "flashed")
        return flashed(asWords, sReply);
    if (sCommand == "commands")
        return commands(asWords, sReply);
    if (sCommand == "clear")
        return clear(asWords, sReply);
    if (sCommand == "bus")
        return bus(asWords, sReply);
    sReply = "unknown command \"" + sCommand +
             "\" (known: select, plug, unplug, set, send, stream, release, step, flashed, commands, clear, bus, "
             "clock, point)";
    return false;
}

// Taking the bus and reading the selection happen under one lock, so a concurrent select() either
// comes first and is honoured or comes later and is refused. A null answer counts as taken too.
// The bus stays owned by m_pBus; the caller gets a plain pointer.
UsbBackend* SimBusControl::backendForDriver()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bBusTaken = true;
    return m_bSelected ? m_pBus.get() : nullptr;
}

bool SimBusControl::select(std::string& sError)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Only the first selection can be too late. After "select" and then a driver, a further "plug"
    // passes because m_bSelected is already true; with the driver first, both flags differ and the
    // command fails.
    if (m_bBusTaken && !m_bSelected) {
        sError = "the library driver runs without the simulated bus; select it before the first ZrmOpenDriver";
        return false;
    }
    m_bSelected = true;
    return true;
}

// The shared pointer returned keeps the sensor alive after the lock is released, even when another
// thread unplugs it in the meantime. Without a usage text, further words are left for the caller
// to interpret.
std::shared_ptr<SimSensor> SimBusControl::sensor(const std::vector<std::string>& asWords, std::string& sError,
                                                 const char* pszUsage)
{
    if (pszUsage && !expectWords(asWords, 2, pszUsage, sError))
        return nullptr;
    if (asWords.size() < 2) {
        sError = asWords[0] + ": which sensor?";
        return nullptr;
    }
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cSensors.find(asWords[1]);
    // A null entry is a name that plug() has reserved but not finished, and it is reported as not
    // plugged.
    if (it == m_cSensors.end() || !it->second) {
        sError = asWords[0] + ": no sensor named \"" + asWords[1] + "\" is plugged";
        return nullptr;
    }
    return it->second;
}

// Works in stages: collect the keys into local variables, check how they combine, reserve the
// name, plug the sensor into the bus, and finally publish it in the maps. A failure in the first
// three stages leaves the bus and the maps as they were.
bool SimBusControl::plug(const std::vector<std::string>& asWords, std::string& sReply)
{
    if (asWords.size() < 2) {
        sReply = "usage: plug <name> [key=value ...]";
        return false;
    }
    SimSensorConfig cConfig;
    // The location is one 32-bit number with the hub in the upper and the port in the lower 16
    // bits. It is split here so that each key can change its half and leave the default of the
    // other; hub=0x14 port=2 is joined again below as 0x00140002.
    uint16_t iHub = uint16_t(cConfig.iLocationId >> 16);
    uint16_t iPort = uint16_t(cConfig.iLocationId);
    SimInterfaceConfig& cInterface = cConfig.cInterfaces.front();
    bool bDialogue = false;
    // The setters write through references into cConfig and the locals above, so these must stay
    // in place until applyKeys() has run.
    KeySetters cKeys = {
        {"vendor", numberKey(cConfig.iVendorId, 0xFFFF, "a number from 0 to 0xffff")},
        {"product", numberKey(cConfig.iProductId, 0xFFFF, "a number from 0 to 0xffff")},
        {"release", numberKey(cConfig.iRelease, 0xFFFF, "a number from 0 to 0xffff")},
        {"configurations", numberKey(cConfig.iConfigurations, 0xFF, "a number from 0 to 255")},
        {"hub", numberKey(iHub, 0xFFFF, "a number from 0 to 0xffff")},
        {"port", numberKey(iPort, 0xFFFF, "a number from 0 to 0xffff")},
        {"class", numberKey(cInterface.iClass, 0xFF, "a number from 0 to 255")},
        {"subclass", numberKey(cInterface.iSubClass, 0xFF, "a number from 0 to 255")},
        {"manufacturer", textKey(cConfig.sManufacturer)},
        {"type", textKey(cConfig.sProduct)},
        {"serial", textKey(cConfig.sSerial)},
        {"firmware", textKey(cConfig.sFirmwareInfo)},
        {"ready", switchKey([&cConfig](bool b) { cConfig.bReady = b; })},
        {"dialogue",
         {[&bDialogue](const std::string& sValue) {
              bDialogue = sValue == "driver";
              return bDialogue;
          },
          "driver"}},
    };
    std::shared_ptr<SimBootLoader> pBootLoader;
    cKeys["bootloader"] = {[&](const std::string& sValue) {
                               const std::map<std::string, SimUpdateFault> cFaults = {
                                   {"ok", SimUpdateFault::None},
                                   {"bad-checksum", SimUpdateFault::BadChecksum},
                                   {"download-fails", SimUpdateFault::Download},
                                   {"download-endless", SimUpdateFault::Endless},
                                   {"never-back", SimUpdateFault::NeverBack}};
                               // Both stepwise kinds are boot loaders without a fault, so they
                               // look up "ok" and differ in the flag given to setStepwise(). For
                               // "held-start" that flag is true, for "stepwise" false; for
                               // "bad-checksum" the lookup uses the value itself and setStepwise()
                               // is not called.
                               const bool bHeldStart = sValue == "held-start";
                               const bool bStepwise = sValue == "stepwise" || bHeldStart;
                               const auto it = cFaults.find(bStepwise ? "ok" : sValue);
                               if (it != cFaults.end())
                                   pBootLoader = std::make_shared<SimBootLoader>(*m_pBus, it->second);
                               if (pBootLoader && bStepwise)
                                   pBootLoader->setStepwise(bHeldStart);
                               return it != cFaults.end();
                           },
                           "ok, stepwise, held-start, bad-checksum, download-fails, download-endless or "
                           "never-back"};
    // Created even for a sensor without a dialogue, because its keys must be known to tell a
    // dialogue key in the wrong place from an unknown one. It is attached only with
    // dialogue=driver.
    const auto pDialogue = std::make_shared<SimDialogueLink>();
    KeySetters cDialogueKeys;
    pDialogue->addKeys(cDialogueKeys);
    cKeys.insert(cDialogueKeys.begin(), cDialogueKeys.end());
    if (!applyKeys("plug", asWords, 2, cKeys, sReply))
        return false;
    // Checked after all keys are applied, so their order on the line does not matter: "plug a
    // level=1 dialogue=driver" is accepted although level comes first.
    if (const std::string sKey = firstKeyOf(asWords, 2, cDialogueKeys); !bDialogue && !sKey.empty()) {
        sReply = "plug: " + sKey + " needs dialogue=driver";
        return false;
    }
    // Without an information text of its own the sensor reports a software
    // build that its type accepts.
    if (bDialogue && firstKeyOf(asWords, 2, {{"info", cDialogueKeys.at("info")}}).empty())
        pDialogue->setBuildOfProduct(cConfig.iProductId);
    cConfig.iLocationId = (uint32_t(iHub) << 16) | iPort;

    const std::string& sName = asWords[1];
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // The null entry reserves the name while the mutex is released for the plugging below. A
        // second "plug" of the same name fails here, whether the first has finished or not.
        if (!m_cSensors.emplace(sName, nullptr).second) {
            sReply = "plug: a sensor named \"" + sName + "\" is plugged already";
            return false;
        }
    }
    // Must be built before cConfig is moved into the bus below.
    sReply = resourceOf(cConfig);
    // The driver dialogue and the calibration data stay with the sensor across a firmware update.
    const auto pCalibration = std::make_shared<SimCalibrationData>();
    // Captures by value, so the copy given to the boot loader shares ownership of the dialogue and
    // calibration data and does not depend on the locals of this call.
    const auto fApplication = [bDialogue, pDialogue, pCalibration](SimSensor& cSensor) {
        if (bDialogue) {
            SimDialogueLink::attach(pDialogue, cSensor);
            SimCalibrationData::attach(pCalibration, cSensor);
        }
    };
    if (pBootLoader)
        pBootLoader->setApplicationSetup(fApplication);
    // A sensor with a boot loader gets the application setup first and is then tied to the boot
    // loader.
    std::shared_ptr<SimSensor> pSensor = m_pBus->plug(std::move(cConfig), [&](SimSensor& cSensor) {
        fApplication(cSensor);
        if (pBootLoader)
            pBootLoader->attachApplication(cSensor);
    });
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Replaces the reserved null entry; from here on the other commands find the sensor.
    m_cSensors[sName] = pSensor;
    if (pBootLoader)
        m_cBootLoaders[sName] = pBootLoader;
    if (bDialogue)
        m_cDialogues[sName] = pDialogue;
    return true;
}

bool SimBusControl::step(const std::vector<std::string>& asWords, std::string& sReply)
{
    const char* pszUsage = "step <name> [end]";
    // Any third word other than "end" leaves this false and leads to the usage message, as does a
    // wrong number of words.
    const bool bEnd = asWords.size() == 3 && asWords[2] == "end";
    if (asWords.size() != 2 && !bEnd) {
        sReply = std::string("usage: ") + pszUsage;
        return false;
    }
    // Looks for the boot loader rather than the sensor, so stepping does not depend on the sensor
    // still being listed.
    const std::shared_ptr<SimBootLoader> pBootLoader = bootLoader("step", asWords[1], sReply);
    if (!pBootLoader)
        return false;
    // On success the boot loader has filled sReply itself.
    if (!pBootLoader->step(bEnd, sReply)) {
        sReply = "step: the boot loader of \"" + asWords[1] + "\" was asked for no status within 10 s";
        return false;
    }
    return true;
}

// Consults m_cBootLoaders alone. unplug() leaves that map untouched, so a name can still have a
// boot loader when sensor() no longer finds it.
std::shared_ptr<SimBootLoader> SimBusControl::bootLoader(const char* pszCommand, const std::string& sName,
                                                        std::string& sReply)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cBootLoaders.find(sName);
    if (it != m_cBootLoaders.end())
        return it->second;
    sReply = std::string(pszCommand) + ": \"" + sName + "\" was plugged without a boot loader";
    return nullptr;
}

bool SimBusControl::flashed(const std::vector<std::string>& asWords, std::string& sReply)
{
    if (!expectWords(asWords, 2, "flashed <name>", sReply))
        return false;
    const std::shared_ptr<SimBootLoader> pBootLoader = bootLoader("flashed", asWords[1], sReply);
    if (!pBootLoader)
        return false;
    for (const std::string& sImage : pBootLoader->flashed()) {
        // Eight digits and the terminating zero; "%08x" keeps leading zeros, so the width is
        // constant.
        char szCrc[9];
        std::snprintf(szCrc, sizeof(szCrc), "%08x",
                      unsigned(crc32(0, reinterpret_cast<const Bytef*>(sImage.data()), uInt(sImage.size()))));
        // The line feed goes between entries, not after the last. An image holding the nine
        // characters "123456789" gives "9 cbf43926".
        sReply += (sReply.empty() ? "" : "\n") + std::to_string(sImage.size()) + " " + szCrc;
    }
    return true;
}

bool SimBusControl::unplug(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply, "unplug <name>");
    if (!pSensor)
        return false;
    {
        // The name is free again as soon as this block ends, before the bus has removed the
        // sensor; pSensor keeps the object alive for that last call.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_cSensors.erase(asWords[1]);
        m_cDialogues.erase(asWords[1]);
    }
    m_pBus->unplug(pSensor);
    return true;
}

bool SimBusControl::set(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply);
    if (!pSensor)
        return false;
    SimSensor& cSensor = *pSensor;
    // These setters act on the live sensor, unlike those of plug(), which fill in a configuration.
    // cSensor stays valid because pSensor is held until the return.
    KeySetters cKeys = {
        {"ready", switchKey([&cSensor](bool b) { cSensor.setReady(b); })},
        {"busy", switchKey([&cSensor](bool b) { cSensor.setInterfaceBusy(b); })},
        {"in-use", switchKey([&cSensor](bool b) { cSensor.setHeldElsewhere(b); })},
        {"reads",
         {[&cSensor](const std::string& sValue) {
              if (sValue != "ok" && sValue != "refused")
                  return false;
              cSensor.setReadsRefused(sValue == "refused");
              return true;
          },
          "ok or refused"}},
        {"write-budget",
         {[&cSensor](const std::string& sValue) {
              // "none" removes the budget, whereas 0 sets a budget of no bytes. The limit SIZE_MAX
              // makes the cast to size_t lossless.
              uint64_t iBytes = 0;
              if (sValue == "none")
                  cSensor.setWriteBudget(std::nullopt);
              else if (parseNumber(sValue, SIZE_MAX, iBytes))
                  cSensor.setWriteBudget(size_t(iBytes));
              else
                  return false;
              return true;
          },
          "a byte count or none"}},
    };
    const std::shared_ptr<SimDialogueLink> pDialogue = dialogue(asWords[1]);
    if (pDialogue) {
        pDialogue->addKeys(cKeys);
    } else {
        KeySetters cDialogueKeys;
        // A temporary dialogue supplies just the names of the dialogue keys. They are not added to
        // cKeys; they serve to give a refusal that says what the sensor lacks.
        SimDialogueLink().addKeys(cDialogueKeys);
        if (const std::string sKey = firstKeyOf(asWords, 2, cDialogueKeys); !sKey.empty()) {
            sReply = "set: " + sKey + " needs a sensor plugged with dialogue=driver; \"" + asWords[1] +
                     "\" answers no dialogue";
            return false;
        }
    }
    return applyKeys("set", asWords, 2, cKeys, sReply);
}

bool SimBusControl::send(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply);
    if (!pSensor)
        return false;
    // All packets are parsed before the first is sent, so one malformed word means that nothing
    // goes out. "AABB" becomes a transfer of two bytes.
    std::vector<std::vector<uint8_t>> aTransfers;
    for (size_t i = 2; i < asWords.size(); ++i) {
        std::vector<uint8_t> aBytes;
        if (!parseHexBytes(asWords[i], aBytes) || aBytes.size() > Packet::SIZE) {
            sReply = "send: \"" + asWords[i] + "\" is not a packet of 1 to 16 bytes in hexadecimal digits";
            return false;
        }
        aTransfers.push_back(aBytes);
    }
    for (const std::vector<uint8_t>& aBytes : aTransfers)
        pSensor->sendTransfer(aBytes.data(), aBytes.size());
    // With no packets on the line this still waits for whatever the sensor sent earlier.
    return delivered("send", *pSensor, sReply);
}

bool SimBusControl::stream(const std::vector<std::string>& asWords, std::string& sReply)
{
    const char* pszUsage = "stream <name> [text|binary|off]";
    if (asWords.size() > 3) {
        sReply = std::string("usage: ") + pszUsage;
        return false;
    }
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply);
    if (!pSensor)
        return false;
    if (asWords.size() == 3) {
        const std::map<std::string, SimSensor::Stream> cKinds = {
            {"text", SimSensor::Stream::Text}, {"binary", SimSensor::Stream::Binary}, {"off", SimSensor::Stream::Off}};
        const auto it = cKinds.find(asWords[2]);
        if (it == cKinds.end()) {
            sReply = "stream: \"" + asWords[2] + "\" is not text, binary or off";
            return false;
        }
        pSensor->setStream(it->second);
    }
    // Read after a possible change of kind, so the reply to "off" is the count at that moment, not
    // zero.
    sReply = std::to_string(pSensor->streamed());
    return true;
}

bool SimBusControl::release(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply, "release <name>");
    if (!pSensor)
        return false;
    const std::shared_ptr<SimDialogueLink> pDialogue = dialogue(asWords[1]);
    if (!pDialogue) {
        sReply = "release: \"" + asWords[1] + "\" answers no dialogue (plug it with dialogue=driver)";
        return false;
    }
    // The release needs the sensor as well as the dialogue, since the answers kept back leave
    // through the sensor; delivered() then waits for them to be taken.
    pDialogue->releaseHeld(*pSensor);
    return delivered("release", *pSensor, sReply);
}

// On the library's own thread this returns true at once, without knowing whether the packets were
// taken. On other threads success means that waitIdle() saw the sensor become idle.
bool SimBusControl::delivered(const char* pszCommand, SimSensor& cSensor, std::string& sReply)
{
    // The library's own thread cannot wait for itself.
    if (!m_pBus->onLibraryThread() && !cSensor.waitIdle()) {
        sReply = std::string(pszCommand) + ": the library did not take the packets within 10 s";
        return false;
    }
    return true;
}

// Null covers both a sensor without a dialogue and an unknown name, so callers that must tell them
// apart call sensor() first.
std::shared_ptr<SimDialogueLink> SimBusControl::dialogue(const std::string& sName)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cDialogues.find(sName);
    return it == m_cDialogues.end() ? nullptr : it->second;
}

bool SimBusControl::commands(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply, "commands <name>");
    if (!pSensor)
        return false;
    for (const SimCommand& cCommand : pSensor->commands()) {
        sReply += cCommand.sText;
        if (cCommand.bBlock) {
            // A block is shown by its length header alone, not its bytes: a "#", the number of
            // digits in the size, then the size. 1024 bytes give " #41024" and 5 bytes give "
            // #15".
            const std::string sSize = std::to_string(cCommand.aBlock.size());
            sReply += " #" + std::to_string(sSize.size()) + sSize;
        }
        sReply += '\n';
    }
    return true;
}

bool SimBusControl::clear(const std::vector<std::string>& asWords, std::string& sReply)
{
    const std::shared_ptr<SimSensor> pSensor = sensor(asWords, sReply, "clear <name>");
    if (!pSensor)
        return false;
    // Affects what commands() lists afterwards; the sensor stays plugged.
    pSensor->clearRecords();
    return true;
}

// Uses m_pBus without the mutex, as the pointer is set in the constructor and not changed
// afterwards.
bool SimBusControl::bus(const std::vector<std::string>& asWords, std::string& sReply)
{
    const char* pszUsage = "bus refuse-start|hold-start|release-start|starts";
    if (!expectWords(asWords, 2, pszUsage, sReply))
        return false;
    const std::string& sAction = asWords[1];
    if (sAction == "refuse-start") {
        m_pBus->refuseNextStart();
    } else if (sAction == "hold-start") {
        m_pBus->holdNextStart();
    } else if (sAction == "release-start") {
        // This action can block its caller, up to the time named in the message, while it waits
        // for a held start to appear.
        if (!m_pBus->releaseHeldStart()) {
            sReply = "bus release-start: no start was held within 10 s";
            return false;
        }
    } else if (sAction == "starts") {
        sReply = std::to_string(m_pBus->startCount());
    } else {
        sReply = std::string("usage: ") + pszUsage;
        return false;
    }
    return true;
}

bool SimBusControl::clock(const std::vector<std::string>& asWords, std::string& sReply)
{
    const char* pszUsage = "clock scale <s above 0>|manual on|off|advance <ms>|sleepers <n>|reset|now";
    const std::string sAction = asWords.size() > 1 ? asWords[1] : std::string();
    // "reset" and "now" take no value; anything else needs exactly one. A bare "clock" has an
    // empty action, so it expects three words and ends in the usage message.
    const size_t iWords = (sAction == "reset" || sAction == "now") ? 2 : 3;
    if (asWords.size() != iWords) {
        sReply = std::string("usage: ") + pszUsage;
        return false;
    }
    const std::string sValue = iWords == 3 ? asWords[2] : std::string();
    uint64_t iNumber = 0;
    double dScale = 0.0;
    bool bManual = false;
    // Each test joins the action with the parsing of its value, so a bad value falls through the
    // whole chain to the last branch, just as an unknown action does.
    if (sAction == "scale" && parsePositiveReal(sValue, dScale)) {
        Clock::setScale(dScale);
    } else if (sAction == "manual" && parseSwitch(sValue, bManual)) {
        Clock::setManual(bManual);
    } else if (sAction == "advance" && parseNumber(sValue, INT64_MAX / 1000000, iNumber)) {
        // The limit INT64_MAX / 1000000, which is 9223372036854 ms, keeps the amount within 64
        // bits when expressed in nanoseconds.
        Clock::advanceMs(int64_t(iNumber));
    } else if (sAction == "sleepers" && parseNumber(sValue, INT32_MAX, iNumber)) {
        // Parsed with INT32_MAX as the limit, so the cast to int cannot change the number.
        Clock::waitForSleepers(int(iNumber));
    } else if (sAction == "reset") {
        Clock::reset();
    } else if (sAction == "now") {
        // The division drops the fraction: a reading of 1999999 ns is reported as 1.
        sReply = std::to_string(Clock::nowNs() / 1000000);
    } else {
        // Quotes the action with its value, so "clock manual maybe" is reported as "manual maybe";
        // an empty value adds no trailing space.
        sReply = "clock: \"" + sAction + (sValue.empty() ? "" : " " + sValue) + "\" is not valid; usage: " + pszUsage;
        return false;
    }
    return true;
}

} // namespace sim
} // namespace zrmlib
