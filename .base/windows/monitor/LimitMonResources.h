#pragma once

// Registers the limit monitor's images and warning sound (they live in a
// static library) with the program icon and the status lamps; safe to call
// more than once.
void initLimitMonResources();
