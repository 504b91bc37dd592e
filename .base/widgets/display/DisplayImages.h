#pragma once

// Makes the tube, lamp and status images of the readouts available as
// resources. They live in a static library, so nothing would pull them into a
// program by itself; every widget that draws them calls this once when built.
void initDisplayImages();
