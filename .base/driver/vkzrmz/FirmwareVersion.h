#pragma once

#include <QtGlobal>

// A firmware version as major, minor and build, compared in that order.
struct CVersionTriple
{
    qint32 iMajor = 0;
    qint32 iMinor = 0;
    qint32 iBuild = 0;

    bool operator<(const CVersionTriple& cOther) const;
};

// The decimal numbers at the start of the text, after its first "." and after its
// second "." (0 where one is missing). A build of 100000 or more is a date code
// YYMMDD..., whose first three digit pairs become the triple: 1.2.150312 gives
// 15, 3, 12.
CVersionTriple ParseVersion(const char* pszText);

// The minimum firmware version of a sensor model (compared without regard to
// case), or null for a model not in the table.
const char* MinimumFirmwareVersion(const char* pszModel);
