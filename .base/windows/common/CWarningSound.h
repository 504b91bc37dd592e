#pragma once

#include "CSound.h"

// The overload warning of a measurement window: the sound plays once when
// an overload episode begins (if an output device exists and it is not
// playing yet) and again only after a refresh without overload.
class CWarningSound
{
public:
    CWarningSound();

    // Called at each display refresh with the overload state shown.
    void update(bool bLevelWarning);
    // Forget the present episode.
    void reset() { m_bWarned = false; }

private:
    static constexpr int s_iLoops = 3;

    CSound m_cSound;
    bool m_bWarned = false;
};
