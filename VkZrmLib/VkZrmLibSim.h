/* The simulated USB bus inside VkZrmLib, for tests and demos in any process.
 *
 * VkZrmLibSimControl runs one command of the bus's control language, for example
 *
 *   plug z21 product=0x0003 type=ZRM-Z21 serial=100123 hub=1 port=2
 *   set z21 ready=0
 *   unplug z21
 *   clock manual on
 *
 * (see simbus/simcontrol.h for every command). A sensor plugged with
 * "dialogue=driver" answers the driver's commands itself, on the path that takes
 * its commands in; its dialogue keys, at "plug" or "set", change what it answers:
 *
 *   plug z11 serial=100123 dialogue=driver unanswered=1 info="Serial:100123\nUptime:60\n"
 *   set z11 identification=VALDMARK,ZRM-Z81,100124,2.00 uptime=7261 silent=0
 *   set z11 fail-next=INIT:IMM,0x88 hold=CAL:ZERO:AUTO
 *   release z11                 (sends the answers that "hold" kept back)
 *   set z11 release-on=*IDN?    (sends them ahead of the answer to the next "*IDN?")
 *
 * ("\n" in info is a line feed; unanswered=n makes the next n identification
 * queries answer "??????????"; silent=1 answers nothing at all.) A sensor can also
 * send an answer without end, for every read of the host one more packet of one
 * information text (or binary block) and never its receipt, until it is stopped:
 *
 *   stream z21 text             (or binary; replies the packets streamed so far)
 *   stream z21 off
 *
 * The driver uses the simulated bus when it was selected before the first
 * ZrmOpenDriver: by any command but "clock", or by the environment variable
 * LUMETRA_ZRM_SIMBUS naming a file of such commands, one a line, "#" beginning a
 * comment line. While the driver runs, "plug" and
 * "unplug" return once the library has taken the change in.
 *
 * The result is the length of the reply (the resource string of a plugged sensor,
 * the commands a sensor received, ...), which is copied into pszReply with its
 * terminator as far as lSize allows; on failure the result is -1 and the reply
 * says what failed.
 */
#ifndef VKZRMLIBSIM_H
#define VKZRMLIBSIM_H

#include "VkZrmLib.h"

#ifdef __cplusplus
extern "C" {
#endif

VKZRMLIB_API long VkZrmLibSimControl(const char* pszCommand, char* pszReply, long lSize);

#ifdef __cplusplus
}
#endif

#endif /* VKZRMLIBSIM_H */
