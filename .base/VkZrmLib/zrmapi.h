#pragma once

// The common road of the exported functions: the driver object must exist, and a
// session function runs on the handle's open sensor with its lock held.

#include "zrmdevlist.h"
#include "zrmstatus.h"

namespace zrmlib {

// The driver object, or null until ZrmOpenDriver has created it.
ZrmDevList* driver();

template <typename F>
long withDriver(F fCall)
{
    ZrmDevList* pDriver = driver();
    return pDriver ? fCall(*pDriver) : ZRM_ERR_INVALID_RESOURCE;
}

template <typename F>
long withSession(long lSession, F fCall)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.onSession(lSession, fCall); });
}

} // namespace zrmlib
