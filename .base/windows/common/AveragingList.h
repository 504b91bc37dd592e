#pragma once

class QComboBox;

// Fills a window's averaging list with the counts 1, 2, 4 ... 2^iMaxExponent
// (one item when the exponent is 0 or less, at most 32), the first with a
// grey lamp (no averaging), the others green. A remembered selection stays,
// clamped to the last item; with none the first item is selected.
void initAveragingList(QComboBox* pBox, int iMaxExponent);
