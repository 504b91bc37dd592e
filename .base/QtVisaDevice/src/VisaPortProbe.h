#pragma once

#include <QString>

// Whether a TCP connection to sHost:iPort can be made, without proxy.
//
// Polls every 5 ms, letting the calling thread's pending events other than
// user input run, until the socket is connected or more than iLimitMs have
// passed on the program clock; then aborts the connection. With bTraceStates
// each change of the socket's state is logged at Debug level.
bool probeTcpPort(const QString& sHost, quint16 iPort, int iLimitMs, bool bTraceStates);
