#pragma once

// Registers the images and the warning sound of the single-sensor windows
// (they live in a static library); safe to call more than once.
void initSingleSensorResources();
