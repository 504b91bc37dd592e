/*
 * Turns function tag types into typed pointers from the loaded VISA library, singly or as a
 * checked set.
 */
#pragma once

// Inside the VisaDevice sources only: how an operation reaches the VISA library.

#include "VisaDevice.h"

#include "Tracer.h"

template <class TFn>
typename TFn::Pointer VisaDevice::resolve()
{
    return reinterpret_cast<typename TFn::Pointer>(m_cVisaLibrary.resolve(TFn::s_pszName));
}

template <class... TFns>
bool VisaDevice::lookUp(typename TFns::Pointer&... pfFns)
{
    if (!m_cVisaLibrary.isLoaded())
        return Tracer::Error(tr("VISA Library is not loaded."));
    // The fold assigns all the pointers even after a miss; bAll keeps the failure.
    bool bAll = true;
    ((pfFns = resolve<TFns>(), bAll = bAll && pfFns != nullptr), ...);
    if (!bAll)
        return Tracer::Error(tr("Cannot resolve functions in VISA Library."));
    return true;
}
