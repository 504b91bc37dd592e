#pragma once

// What a test needs to drive the simulated VISA library beside the VISA
// functions: the control function, resolved by name like them.
//
// int LumetraSimVisaControl(const char* pszRequest, char* pszReply, unsigned int iReplySize)
//
// Sends one request (see README.md). On success the result is the length of
// the whole reply, which is written to pszReply cut to iReplySize - 1
// characters and zero-terminated; a result of iReplySize or more asks for a
// larger buffer. On failure the result is -1 and pszReply holds the reason.

extern "C" {
typedef int (*LumetraSimVisaControlFn)(const char* pszRequest, char* pszReply, unsigned int iReplySize);
}

constexpr const char* s_pszSimVisaControl = "LumetraSimVisaControl";
