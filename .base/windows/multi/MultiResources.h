#pragma once

// Registers the images of the multi-sensor windows and those they share with
// the other windows and the shell (they live in static libraries); safe to
// call more than once.
void initMultiResources();
