/*
 * Assembles style-sheet texts for readout panels, toolbars, labels and push buttons from colours
 * read through CColorRepository with brightness and contrast applied. Each text holds the colours
 * as plain values, so a widget keeps its old look after a colour change until a newly built text
 * is set on it. The scaling factor that rescale() uses comes from a process-wide override if one
 * is set, otherwise from the first screen.
 */
#include "CStyleSheetRepository.h"

#include "CColorRepository.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace {

std::optional<double> s_oScalingOverride;

// The five stops of a button face built on cFace, top to bottom.
QString buttonFaceStops(const QColor& cFace)
{
    // The stops at 0.49 and 0.5 almost touch, so the face shows a step halfway down instead of an
    // even fade.
    return QString("      stop:0 ") + cFace.lighter(125).name() + ", "
         + "      stop:0.1 " + cFace.lighter(120).name() + ", "
         + "      stop:0.49 " + cFace.lighter(105).name() + ", "
         + "      stop:0.5 " + cFace.name() + ", "
         + "      stop:1.0 " + cFace.darker(125).name();
}

} // namespace

double CStyleSheetRepository::getScreenScalingFactor()
{
    if (s_oScalingOverride)
        return *s_oScalingOverride;
    const QList<QScreen*> cScreens = QGuiApplication::screens();
    if (cScreens.isEmpty())
        return 1.0;
    return cScreens.first()->logicalDotsPerInch() / 96.0;
}

int CStyleSheetRepository::rescale(int iSize)
{
    // At 120 dots per inch the factor is 1.25, so 3 gives int(3.75 + 0.5) = 4; the cast alone
    // would give 3.
    return int(iSize * getScreenScalingFactor() + 0.5);
}

void CStyleSheetRepository::setScreenScalingOverride(double dFactor)
{
    s_oScalingOverride = dFactor;
}

void CStyleSheetRepository::clearScreenScalingOverride()
{
    s_oScalingOverride.reset();
}

QString CStyleSheetRepository::createLCDStylesheet(const QString& sSelector, bool bFlat)
{
    const CColorRepository cColors;
    const QString sBackground1 = cColors.GetColor(CColorRepository::AppLcdBackground1, true).name();

    // The arg() calls below work on separate pieces, so a percent sign in the selector is left
    // alone.
    QString sSheet = sSelector + " {  ";
    if (bFlat) {
        sSheet += QString(" background-color:\t%1; ").arg(sBackground1);
    } else {
        sSheet += " background-color:\tqlineargradient(x1:0, y1:0, x2:1, y2:1, ";
        sSheet += QString(" stop:\t\t\t\t0.0 %1, ").arg(sBackground1);
        sSheet += QString(" stop:\t\t\t\t1.0 %1 ); ")
                      .arg(cColors.GetColor(CColorRepository::AppLcdBackground2, true).name());
    }
    sSheet += QString(" border:\t\t\t2 solid %1; ").arg(cColors.GetColor(CColorRepository::AppLcdGrid, true).name());
    sSheet += " border-radius:\t\t8px; ";
    sSheet += " } ";
    return sSheet;
}

QString CStyleSheetRepository::createToolbarStylesheet()
{
    const QColor cWindow = CColorRepository().GetColor(CColorRepository::AppBackgroundWindow, true);
    return QString("QToolBar { ")
         + "  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1 "
         + ", stop: 0.0  " + cWindow.darker(110).name()
         + ", stop: 1.0  " + cWindow.darker(125).name() + "); "
         + "  spacing: 3px; "
         + "  border: 0px; "
         + "} ";
}

QString CStyleSheetRepository::createHeaderStylesheet()
{
    const QColor cSelection = CColorRepository().GetColor(CColorRepository::AppSelection, true);
    // rgba() needs the channels as numbers, which name() does not give; alpha 30 of 255 makes only
    // a light tint.
    return QString("QLabel { ")
         + QString("  background:\t\trgba(%1,%2,%3,30); ")
               .arg(cSelection.red())
               .arg(cSelection.green())
               .arg(cSelection.blue())
         + "  padding:\t\t0px; "
         + "  border:\t\t0px; "
         + "} ";
}

QString CStyleSheetRepository::createButtonStylesheet()
{
    const CColorRepository cColors;
    // Keep the face away from black and white so that its shades stay visible.
    QColor cFace = cColors.GetColor(CColorRepository::AppBackgroundWindow, true);
    // A value of 20 becomes 24; the result stays far below 221, so the next test never darkens it
    // again.
    if (cFace.value() <= 29)
        cFace = cFace.lighter(120);
    // A value of 240 becomes 192, which leaves room for the lightest stop: 192 times 1.25 is 240,
    // still within 255.
    if (cFace.value() >= 221)
        cFace = cFace.darker(125);
    const QColor cCheckedFace = cFace.lighter(110);
    const QString sBorder = cColors.GetColor(CColorRepository::AppButtonBase, true).name();
    const QString sGradient = "    qlineargradient( spread:pad, x1:0, y1:0, x2:0, y2:1, ";

    // The pressed rule sets no background, so a held button keeps the face of its checked or
    // unchecked state.
    return QString("QPushButton {  ")
         + "  padding: 2px; "
         + "  border: 2px solid " + sBorder + "; "
         + "  background-color: " + sGradient + buttonFaceStops(cFace) + "    ); "
         + "  border-radius: 10px; "
         + "} "
         + "QPushButton:checked { "
         + "  border-style: inset " + sBorder + "; "
         + "  background-color: " + sGradient + buttonFaceStops(cCheckedFace) + "    ); "
         + "} "
         + "QPushButton:pressed { "
         + "  border-style: inset " + sBorder + "; "
         + "} ";
}
