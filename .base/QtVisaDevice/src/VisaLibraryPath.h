#pragma once

#include <QStringList>

// The files that the binding tries to load as the VISA library, in order.
//
// A library named by the environment variable LUMETRA_VISA_LIBRARY, or else by
// the setting "VISA/library", is the only one tried: an explicit choice that
// cannot be loaded is not replaced by another library. Otherwise the usual
// names of VISA libraries are handed to the dynamic loader, and last the
// framework of the macOS installation ("VkVisa" when that file exists, else
// "VISA").
QStringList visaLibraryCandidates();
