// Reads arbitrary bytes as a colour file and checks the colours it yields: every
// role has a valid colour, adjusted or not, and saving the colours and reading
// the saved file gives the same colours, set, brightness and contrast again.

#include "CColorRepository.h"
#include "FuzzCheck.h"
#include "CFuzzIniFiles.h"
#include "FuzzQuiet.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct CShown
{
    std::vector<QRgb> aPlain;
    std::vector<QRgb> aAdjusted;
    int iSet = 0;
    int iBrightness = 0;
    double dContrast = 0.0;

    static CShown now()
    {
        CShown c;
        for (int iId = 0; iId < CColorRepository::s_iColorCount; ++iId) {
            const QColor cPlain = CColorRepository::GetScreenColor(CColorRepository::ColorId(iId), false);
            const QColor cAdjusted = CColorRepository::GetScreenColor(CColorRepository::ColorId(iId), true);
            check(cPlain.isValid() && cAdjusted.isValid());
            c.aPlain.push_back(cPlain.rgb());
            c.aAdjusted.push_back(cAdjusted.rgb());
        }
        c.iSet = CColorRepository::colorSet();
        c.iBrightness = CColorRepository::brightness();
        c.dContrast = CColorRepository::contrast();
        return c;
    }

    bool operator==(const CShown& o) const
    {
        const bool bContrast = dContrast == o.dContrast || (std::isnan(dContrast) && std::isnan(o.dContrast));
        return aPlain == o.aPlain && aAdjusted == o.aAdjusted && iSet == o.iSet && iBrightness == o.iBrightness
            && bContrast;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    static CFuzzIniFiles* s_pFiles = new CFuzzIniFiles;
    s_pFiles->begin(pData, iSize);
    CColorRepository::readColorMap(s_pFiles->input());
    const CShown cRead = CShown::now();
    CColorRepository::writeColorMap(s_pFiles->written());
    CColorRepository::readColorMap(s_pFiles->written());
    check(CShown::now() == cRead);
    s_pFiles->end();
    return 0;
}
