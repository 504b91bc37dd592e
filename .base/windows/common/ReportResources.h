#pragma once

// Registers the printouts' images (the logo) once; the library is static,
// so its resources join a program only through this call.
void initReportResources();
