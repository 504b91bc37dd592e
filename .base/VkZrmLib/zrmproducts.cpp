#include "zrmproducts.h"

#include <algorithm>
#include <iterator>

namespace zrmlib {

namespace {

const uint16_t s_aProducts[] = {
    // Legacy types: ZRM-Z21, ZRM-Z11, ZRM-Z51, ZRM-Z81 (also its boot loader), ZRM-Z85.
    0x0003, 0x000c, 0x0016, 0x0023, 0x0083,
    // Boot loader of the other legacy types during a firmware update.
    0x0004,
    // Newer types, above the threshold: they need the readiness test and the
    // session requests.
    0x00e2, 0x0109, 0x0138, 0x0139, 0x0150, 0x0151, 0x0160, 0x0195, 0x0196,
};

} // namespace

bool isZrmProduct(uint16_t iProductId)
{
    return std::find(std::begin(s_aProducts), std::end(s_aProducts), iProductId) != std::end(s_aProducts);
}

} // namespace zrmlib
