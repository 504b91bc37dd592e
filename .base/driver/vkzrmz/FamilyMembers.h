/*
 * Generates whole function definitions from a kind, a name and a command. The kind is pasted into
 * two places, the value type VKZRMZ_VALUE_<Kind> and the channel function SetChannel<Kind> or
 * GetChannel<Kind>, so one word keeps the signature and the call in step. The checked forms run
 * CheckChannelFeature() first, and the pair forms produce a setter and a getter from one line.
 */
#pragma once

#include "ChannelSkeletons.h"
#include "FeatureCheck.h"

// Defines the family members that are plain setters and getters of one
// command row. Kind is Integer (also enumerations), Boolean or Real; a
// feature-checked member asks the sensor feature of its row after the
// session and channel checks.

#define VKZRMZ_VALUE_Integer qint32
// A new kind needs a type here as well as channel functions whose names end in the same word, in
// the same spelling.
#define VKZRMZ_VALUE_Boolean quint16
#define VKZRMZ_VALUE_Real double

// VKZRMZ_SETTER(Boolean, setX, "X") defines setX with a quint16 value that calls
// SetChannelBoolean. The expansion ends with the function's brace, so a use needs no semicolon.
#define VKZRMZ_SETTER(Kind, Name, Command)                                                                      \
    qint32 Name(qint32 iSession, qint32 iChannel, VKZRMZ_VALUE_##Kind value)                                   \
    {                                                                                                          \
        return SetChannel##Kind(iSession, iChannel, Command, value);                                           \
    }

// The pointer is handed on as it came, without a test for null here.
#define VKZRMZ_GETTER(Kind, Name, Command)                                                                      \
    qint32 Name(qint32 iSession, qint32 iChannel, VKZRMZ_VALUE_##Kind* pValue)                                 \
    {                                                                                                          \
        return GetChannel##Kind(iSession, iChannel, Command, pValue);                                          \
    }

// A nonzero check result is returned as it is and the setter is not called. Command is expanded
// twice, so it should be a plain literal without side effects.
#define VKZRMZ_CHECKED_SETTER(Kind, Name, Command)                                                              \
    qint32 Name(qint32 iSession, qint32 iChannel, VKZRMZ_VALUE_##Kind value)                                   \
    {                                                                                                          \
        const qint32 iStatus = CheckChannelFeature(iSession, iChannel, Command);                               \
        return iStatus ? iStatus : SetChannel##Kind(iSession, iChannel, Command, value);                       \
    }

// When the check fails, the getter is not reached and *pValue keeps what it held.
#define VKZRMZ_CHECKED_GETTER(Kind, Name, Command)                                                              \
    qint32 Name(qint32 iSession, qint32 iChannel, VKZRMZ_VALUE_##Kind* pValue)                                 \
    {                                                                                                          \
        const qint32 iStatus = CheckChannelFeature(iSession, iChannel, Command);                               \
        return iStatus ? iStatus : GetChannel##Kind(iSession, iChannel, Command, pValue);                      \
    }

// One Command argument feeds both functions, so setter and getter cannot drift to different rows.
// Kind is macro-expanded on its way through this level, so a macro named Integer, Boolean or Real
// would break the pasting.
#define VKZRMZ_PAIR(Kind, SetName, GetName, Command)                                                            \
    VKZRMZ_SETTER(Kind, SetName, Command)                                                                      \
    VKZRMZ_GETTER(Kind, GetName, Command)

#define VKZRMZ_CHECKED_PAIR(Kind, SetName, GetName, Command)                                                    \
    VKZRMZ_CHECKED_SETTER(Kind, SetName, Command)                                                              \
    VKZRMZ_CHECKED_GETTER(Kind, GetName, Command)
