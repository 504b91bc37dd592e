/*
 * Hands out noise generators from a per-thread table indexed by source, creating each one on its
 * first request.
 */
#include "CSimNoise.h"

#include <array>
#include <memory>

QtNoiseGen& simNoise(ESimNoise eSource)
{
    thread_local std::array<std::unique_ptr<QtNoiseGen>, size_t(ESimNoise::E_COUNT)> s_apGenerators;
    std::unique_ptr<QtNoiseGen>& pGenerator = s_apGenerators[size_t(eSource)];
    if (!pGenerator)
        pGenerator = std::make_unique<QtNoiseGen>();
    return *pGenerator;
}
