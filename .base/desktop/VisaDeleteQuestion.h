#pragma once

// Lets VisaDevice::deleteFile ask its question through CMessageBoxes.
void installVisaDeleteQuestion();
