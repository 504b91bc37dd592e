#pragma once

// Registers the window images, the reference-curve buttons and the report
// logo of the trace, timeslot and statistics windows, with the zeroing
// images of the single-sensor windows; safe to call more than once.
void initCommonResources();
