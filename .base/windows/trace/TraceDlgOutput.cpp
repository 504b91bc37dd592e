// The trace window's printout.
#include "TraceDlg.h"

void TraceDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    const int iSource = cb_trgsrc->currentIndex();
    // Every index but 0 and 1, including a combo box's -1 for no selection, prints as External
    // SMB; the name is not translated here.
    const QString sSource = iSource == 0   ? QStringLiteral("Internal")
                            : iSource == 1 ? QStringLiteral("External")
                                           : QStringLiteral("External SMB");
    printTrace(tr("Trace Printout"), sSource, bCustomSize, iWidth, iHeight);
}
