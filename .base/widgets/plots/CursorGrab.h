#pragma once

// The cursor line that a press grabs among two horizontal lines (1 and 2,
// by their vertical pixel distances from the pointer) and two vertical
// lines (3 and 4, by their horizontal distances); 0 for none. A line must lie
// within 4 px; a line of the other orientation at the same distance is not
// taken, and of two lines of one orientation at the same distance the first.
inline int grabCursor(bool bRows, int iRow1, int iRow2, bool bColumns, int iCol1, int iCol2)
{
    const int iNear = 4;
    if (bRows && bColumns) {
        if (iRow1 < iCol1 && iRow1 < iCol2 && iRow1 <= iRow2 && iRow1 <= iNear)
            return 1;
        if (iRow2 < iCol1 && iRow2 < iCol2 && iRow2 < iRow1 && iRow2 <= iNear)
            return 2;
        if (iCol1 < iRow1 && iCol1 < iRow2 && iCol1 <= iCol2 && iCol1 <= iNear)
            return 3;
        if (iCol2 < iRow1 && iCol2 < iRow2 && iCol2 < iCol1 && iCol2 <= iNear)
            return 4;
        return 0;
    }
    if (bRows) {
        if (iRow1 <= iNear && iRow1 <= iRow2)
            return 1;
        return iRow2 < iRow1 && iRow2 <= iNear ? 2 : 0;
    }
    if (bColumns) {
        if (iCol1 <= iNear && iCol1 <= iCol2)
            return 3;
        return iCol2 < iCol1 && iCol2 <= iNear ? 4 : 0;
    }
    return 0;
}
