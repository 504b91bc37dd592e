/*
 * Answers the close event of an MDI sub-window. The event is refused first, then the title decides
 * whether the user is asked, and signals tell the listeners what followed.
 */
#include "QMdiSubWindowX.h"

#include "CMessageBoxes.h"

#include <QCloseEvent>

QMdiSubWindowX::QMdiSubWindowX(QWidget* pParent, Qt::WindowFlags eFlags) : QMdiSubWindow(pParent, eFlags) {}

QMdiSubWindowX::~QMdiSubWindowX() = default;

void QMdiSubWindowX::closeEvent(QCloseEvent* pEvent)
{
    // Refused before anything else, so that both ways out of this function leave the window open.
    // A close event starts out accepted, and with the attribute WA_DeleteOnClose an accepted one
    // would delete the sub-window together with its content.
    pEvent->ignore();
    // The title is the only sign of a run that is looked at, so the code that sets it has to put
    // "run" in while measuring and leave it out otherwise. "Trace - Running" leads to the
    // question, "Trace - Stopped" does not.
    if (windowTitle().contains("run", Qt::CaseInsensitive)) {
        // No is passed as the default button, and any answer but Yes leaves the window visible
        // with no signal sent.
        const QMessageBox::StandardButton eAnswer =
            CMessageBoxes::question(this, tr("V&K Lumetra"), tr("Do you want to terminate this measurement ?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (eAnswer != QMessageBox::Yes)
            return;
        emit stop_from_close();
    }
    // Hidden before the signal, so a directly connected receiver already finds the window
    // invisible.
    hide();
    emit window_closed();
}
