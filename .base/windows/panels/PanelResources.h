#pragma once

// Registers the panels' button images (they live in a static library); safe
// to call more than once.
void initPanelResources();
