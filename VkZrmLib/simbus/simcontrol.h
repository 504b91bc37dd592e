#pragma once

#include "noncopyable.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zrmlib {

class UsbBackend;

namespace sim {

class SimBootLoader;
class SimDialogueLink;
class SimSensor;
class SimUsbBus;

// The process-wide simulated bus and the control language that tests, demos and
// description files drive it with, one command a line:
//
//   select                          the driver is to use the simulated bus
//   plug <name> [key=value ...]     plugs a sensor; replies its resource string.
//                                   Keys: vendor, product, release, configurations,
//                                   hub, port (numbers; 0x for hexadecimal),
//                                   manufacturer, type (the product string), serial,
//                                   firmware (what the firmware request answers;
//                                   "Boot ..." for a boot loader), ready (0 or 1),
//                                   class, subclass (of its interface),
//                                   bootloader=ok|stepwise|held-start|bad-checksum|
//                                   download-fails|download-endless|never-back
//                                   (a firmware update re-enumerates it as its
//                                   boot loader, which takes the download and
//                                   restarts into the sensor, or fails as named;
//                                   download-endless never ends the download;
//                                   stepwise holds each flash status query for
//                                   "step", held-start also the sensor's
//                                   requests that start its boot loader, "0 1",
//                                   or restart it, "1 1")
//                                   dialogue=driver (the sensor answers the
//                                   driver's commands itself: identification,
//                                   features, limits, settings, queries, information
//                                   text, calibration data sets, each with its
//                                   receipt; without info= its information text
//                                   reports a software build that the firmware
//                                   check of its product's type accepts) and the
//                                   dialogue keys below
//   unplug <name>
//   set <name> key=value ...        ready=0|1, busy=0|1 (another client holds the
//                                   interface), in-use=0|1 (another
//                                   application has the sensor open: opening
//                                   it answers 0xC0000022), reads=ok|refused,
//                                   write-budget=<bytes>|none; for a sensor plugged
//                                   with dialogue=driver also the dialogue keys:
//                                   identification=<text> (what "*IDN?" answers),
//                                   unanswered=<n> (the next n identification
//                                   queries answer "??????????"), info=<text> (the
//                                   information text, "\n" a line feed),
//                                   uptime=<text> (the answer for "UPTIME" alone),
//                                   silent=0|1 (answers nothing),
//                                   fail-next=<header>,<code> (the next answer to
//                                   that header carries the sensor error code),
//                                   hold=<header> (its answers wait for "release"),
//                                   release-on=<header> (what hold kept back goes
//                                   out ahead of the answer to that header, and
//                                   the hold ends),
//                                   level=<W> (the power of its continuous-average
//                                   results, which come the aperture times the
//                                   averaging count after "INIT:IMM"),
//                                   overload=0|1 (they report that the permissible
//                                   input power was exceeded), result-error=<code>
//                                   (the next result alone carries that sensor
//                                   error code), start-error=<code> (the receipt
//                                   of the next start carries it, and the start
//                                   measures all the same), without=<header>,... (the
//                                   feature list leaves these commands out),
//                                   trigger-imm-only=0|1 (a trace, statistics
//                                   or timeslot measurement waits for
//                                   "TRIG:IMM"), short=<n> (traces, statistics
//                                   curves and timeslot results deliver n values
//                                   fewer than set), answer=<header>,<number>
//                                   (what a query of that numeric parameter
//                                   answers, as SENS:POW:TSL:AVG:COUN,17). In the
//                                   trace function "INIT:IMM" delivers, after the
//                                   trace time times its averaging count, a pulse
//                                   (with random and maximum values after
//                                   "SENS:AUX RNDMAX") and, while the pulse
//                                   analysis is on, its results; in the CCDF and
//                                   PDF functions, after the acquisition time, the
//                                   "SENS:STAT:SCALE:X:POIN" values of the curve
//                                   and the average; in the timeslot function one
//                                   value per slot (with random and maximum
//                                   values after "SENS:AUX RNDMAX")
//   release <name>                  sends the answers the dialogue kept back
//   step <name> [end]               lets the held flash status query of a stepwise
//                                   boot loader go and waits up to 10 s for the
//                                   next; replies "<request> <index>" of it. With
//                                   end it lets go and stops holding
//   flashed <name>                  replies "<bytes> <CRC-32>" (eight hexadecimal
//                                   digits, as zlib computes it) of each image that
//                                   the sensor's boot loader began to flash, one a
//                                   line in that order, or nothing while it flashed
//                                   none
//   send <name> <hex> ...           transfers to the host, 32 hexadecimal digits a
//                                   packet (fewer make a short transfer)
//   stream <name> [text|binary|off] a sensor that never ends its answer: from now
//                                   on one packet for each read of the host, all of
//                                   one information text ('T' packets of group 12,
//                                   parameter 1) or of one binary block, and no
//                                   receipt, until "off"; replies how many packets
//                                   it has streamed (without a kind: only that)
//   commands <name>                 replies the commands received, one a line
//   clear <name>                    forgets what the sensor received
//   bus refuse-start | hold-start | release-start | starts
//                                   the bus's next start fails, or waits until
//                                   released; "starts" replies how often it started
//   clock scale <s> | manual on|off | advance <ms> | sleepers <n> | reset | now
//                                   the library clock's test modes; "sleepers"
//                                   waits until n threads sleep on it, "now"
//                                   replies its reading in milliseconds
//   point hold|release|await|passes <name> | reset
//                                   holds the threads that pass a named point of
//                                   the library's code (simholdpoints.h)
//
// Every command but "clock" and "point" selects the simulated bus. The driver takes its bus
// once, when it is created: a selection after a driver was created without the
// simulated bus fails. The environment variable LUMETRA_ZRM_SIMBUS may name a file
// of such lines ("#" begins a comment line), run at the first use.
class SimBusControl : private noncopyable
{
public:
    static SimBusControl& instance();

    // Runs one line; false on failure, with the reason in sReply.
    bool run(const std::string& sLine, std::string& sReply);
    // Runs every line of the file; failures go to the standard error stream with
    // the file's name and the line's number, and the other lines still run.
    void runFile(const std::string& sPath);

    // For the driver, once: the simulated bus when it is selected, else null.
    UsbBackend* backendForDriver();

private:
    SimBusControl();

    bool select(std::string& sError);
    bool plug(const std::vector<std::string>& asWords, std::string& sReply);
    bool unplug(const std::vector<std::string>& asWords, std::string& sReply);
    bool set(const std::vector<std::string>& asWords, std::string& sReply);
    bool send(const std::vector<std::string>& asWords, std::string& sReply);
    bool stream(const std::vector<std::string>& asWords, std::string& sReply);
    bool release(const std::vector<std::string>& asWords, std::string& sReply);
    bool step(const std::vector<std::string>& asWords, std::string& sReply);
    bool flashed(const std::vector<std::string>& asWords, std::string& sReply);
    // The boot loader of the sensor of that name; null with the reason in sReply.
    std::shared_ptr<SimBootLoader> bootLoader(const char* pszCommand, const std::string& sName,
                                              std::string& sReply);
    bool commands(const std::vector<std::string>& asWords, std::string& sReply);
    bool clear(const std::vector<std::string>& asWords, std::string& sReply);
    bool bus(const std::vector<std::string>& asWords, std::string& sReply);
    bool clock(const std::vector<std::string>& asWords, std::string& sReply);
    // The sensor named by the second word; null with the reason in sError. With a
    // usage text the name is the last word.
    // False with the reason in sReply when the library did not take what the sensor
    // sent within ten seconds.
    bool delivered(const char* pszCommand, SimSensor& cSensor, std::string& sReply);
    // The dialogue of the sensor of that name, or null.
    std::shared_ptr<SimDialogueLink> dialogue(const std::string& sName);
    std::shared_ptr<SimSensor> sensor(const std::vector<std::string>& asWords, std::string& sError,
                                      const char* pszUsage = nullptr);

    std::mutex m_cMutex;
    std::unique_ptr<SimUsbBus> m_pBus;
    // Null while a sensor of that name is being plugged.
    std::map<std::string, std::shared_ptr<SimSensor>> m_cSensors;
    // The sensors plugged with dialogue=driver.
    std::map<std::string, std::shared_ptr<SimDialogueLink>> m_cDialogues;
    // The boot loaders of the sensors plugged with bootloader=..., which keep
    // answering for them once the sensors have left.
    std::map<std::string, std::shared_ptr<SimBootLoader>> m_cBootLoaders;
    bool m_bSelected = false;
    bool m_bBusTaken = false; // the driver has taken its bus, simulated or none
};

} // namespace sim
} // namespace zrmlib
