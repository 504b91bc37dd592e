#pragma once

// VkZrmLib's driver, which this driver opens when a session, the device-change
// callback or a single listing call needs it. Both functions take the driver
// lock themselves.

// Opens the library driver unless this driver holds it open already; the
// library's status.
long OpenLibraryDriver();
// Closes the library driver when this driver holds it open, no session is
// open and no device-change callback is installed (closing it would stop the
// notifications).
void CloseLibraryDriverWhenIdle();

// The library driver for one call that needs it for itself: opened when it is
// closed, and closed again at the end when it was opened for the call and
// nothing else needs it meanwhile. Made and destroyed under the driver lock.
class CLibraryDriverUse
{
public:
    CLibraryDriverUse();
    ~CLibraryDriverUse();

    CLibraryDriverUse(const CLibraryDriverUse&) = delete;
    CLibraryDriverUse& operator=(const CLibraryDriverUse&) = delete;

private:
    bool m_bOpenedHere = false;
};
