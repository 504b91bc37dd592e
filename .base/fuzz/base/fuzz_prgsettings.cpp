// Reads arbitrary bytes as a settings or project file (an INI file, through
// QSettings) into the program preferences, without a window, and checks what
// reading promises: every number within the preference dialog's limits, and
// the record written back and read again the same.

#include "CPrgSettings.h"
#include "FuzzCheck.h"
#include "CFuzzIniFiles.h"
#include "FuzzQuiet.h"

#include <QSettings>

#include <cstdint>
#include <tuple>

namespace {

auto fields(const CPrgSettings& c)
{
    return std::tie(c.bEnableSensorTimo, c.iSensorTimo, c.bEnableMeasTimo, c.iMeasTimo, c.bDisableTraceTransparency,
                    c.bEnableTraceURate, c.iTraceURate, c.bEnableTracePoints, c.iTracePoints, c.sOptions,
                    c.bCtcNoInvert, c.bCtcCustomSize, c.iCtcWidth, c.iCtcHeight, c.bDisableLcd,
                    c.bDisableAntiAliasing, c.sListSep, c.iTracePConv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    static CFuzzIniFiles* s_pFiles = new CFuzzIniFiles;
    s_pFiles->begin(pData, iSize);
    CPrgSettings cRead;
    {
        QSettings cSettings(s_pFiles->input(), QSettings::IniFormat);
        cRead.read(cSettings);
    }
    check(cRead.iTracePoints >= 100 && cRead.iTracePoints <= 2000, "trace points out of 100..2000");
    check(cRead.iTraceURate >= 0 && cRead.iTraceURate <= 1000, "trace update time out of 0..1000 ms");
    check(cRead.iCtcWidth >= 320 && cRead.iCtcWidth <= 2048, "graphics width out of 320..2048");
    check(cRead.iCtcHeight >= 250 && cRead.iCtcHeight <= 2000, "graphics height out of 250..2000");

    {
        QSettings cOut(s_pFiles->written(), QSettings::IniFormat);
        cRead.write(cOut);
    }
    CPrgSettings cBack;
    {
        QSettings cIn(s_pFiles->written(), QSettings::IniFormat);
        cBack.read(cIn);
    }
    check(fields(cBack) == fields(cRead), "the preferences written back read differently");
    s_pFiles->end();
    return 0;
}
