#pragma once

// Makes the palette images of the panel editor and the images of the script
// window available as resources. They live in a static library, so nothing
// would pull them into a program by itself; the code that loads them calls
// this first.
void initScriptingImages();
