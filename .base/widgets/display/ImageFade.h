#pragma once

class QImage;

// Fades a 32-bit image in place, pixel by pixel through hue, saturation and
// value: Saturation scales the saturation by 1 - amount (rounded), Alpha the
// alpha (truncated), amount limited to 0..1. Pixels are taken as
// non-premultiplied ARGB. Images of other depths and empty images stay as they are.
enum class EImageFade { Saturation, Alpha };
void fadeImage(QImage& cImage, EImageFade eChannel, double dAmount);
