#pragma once

// Registers the images of the shell's windows and panels (message log,
// sensor marks); safe to call more than once.
void initShellResources();
