#pragma once

#include <QtGlobal>

// Reading and writing of instrument waveform files.
class VkFileIO
{
public:
    // One segment of a multi-segment waveform; a new entry is all zero until
    // the reader sets its fields.
    struct CMSEGDef
    {
        qint64 lStart = 0;      // first sample of the segment
        qint64 lLength = 0;     // number of samples
        double dClock = 0.0;    // Hz
        double dDuration = 0.0; // as stated by the file
    };
};
