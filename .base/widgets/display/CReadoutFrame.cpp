/*
 * Supplies the menu, fonts and common drawing of a readout widget; it has no paint event of its
 * own, so a derived class drives the painting. One paint starts with fitFonts, whose Layout and
 * cached fonts the other paint helpers rely on, and goes on with the frame and the value rows.
 * Fonts and icons are rebuilt when their size changes, not on every paint. The text setters just
 * store their strings and do not request a repaint.
 */
#include "CReadoutFrame.h"

#include "CFontRepository.h"
#include "CWidgetBase.h"
#include "DisplayImages.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QSignalMapper>

#include <algorithm>

namespace {

QPixmap scaledIcon(const QString &sPath, int iSize)
{
    const QPixmap cIcon(sPath);
    // A null pixmap is passed on unscaled; paintIcons tests for it before drawing.
    return cIcon.isNull() ? cIcon : cIcon.scaledToHeight(iSize, Qt::SmoothTransformation);
}

} // namespace

// The sizes of -1 match no real widget, so the first paint is sure to fit the fonts and load the
// icons.
CReadoutFrame::CReadoutFrame(QWidget *pParent)
    : QFrame(pParent),
      m_dMinLevel(1e-12),
      m_iResIndex(3),
      m_bLevelWarning(false),
      m_bOffset(false),
      m_bDutyCycle(false),
      m_bSParam(false),
      m_bSimulation(true),
      m_bHold(false),
      m_pMenu(new QMenu(this)),
      m_iFontWidth(-1),
      m_iFontHeight(-1),
      m_iIconSize(-1)
{
    initDisplayImages();
    auto *pGroup = new QActionGroup(this);
    pGroup->setExclusive(true);
    auto *pMapper = new QSignalMapper(this);
    const char *const c_apszRes[] = {QT_TR_NOOP("1 dB"), QT_TR_NOOP("0.1 dB"), QT_TR_NOOP("0.01 dB"),
                                     QT_TR_NOOP("0.001 dB")};
    for (int i = 0; i < 4; ++i) {
        QAction *pAction = new QAction(tr(c_apszRes[i]), this);
        pAction->setCheckable(true);
        // setChecked does not emit triggered(), so marking the default entry never runs slot_res.
        pAction->setChecked(i + 1 == m_iResIndex);
        pGroup->addAction(pAction);
        m_pMenu->addAction(pAction);
        // The mapped number is the resolution index itself, 1 for "1 dB" up to 4 for "0.001 dB".
        pMapper->setMapping(pAction, i + 1);
        connect(pAction, SIGNAL(triggered()), pMapper, SLOT(map()));
    }
    // These connections go by name and are checked at run time: renaming slot_res still compiles
    // but leaves the menu without effect.
    connect(pMapper, SIGNAL(mappedInt(int)), this, SLOT(slot_res(int)));
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
}

CReadoutFrame::~CReadoutFrame() = default;

QSize CReadoutFrame::sizeHint() const
{
    return QSize(440, 100);
}

QSize CReadoutFrame::minimumSizeHint() const
{
    return QSize(440, 100);
}

// QWidget::sizePolicy() is not virtual, so this hides it rather than overriding it; a layout goes
// on reading the policy stored in the widget.
QSizePolicy CReadoutFrame::sizePolicy() const
{
    return QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CReadoutFrame::slot_res(int iIndex)
{
    m_iResIndex = iIndex;
    update();
}

void CReadoutFrame::contextMenuEvent(QContextMenuEvent *pEvent)
{
    // exec() runs its own event loop, so timers and repaints go on while the menu is open.
    m_pMenu->exec(pEvent->globalPos());
}

void CReadoutFrame::setAveragingText(long lCount, bool bValid)
{
    // A count of 16 gives "Av 16"; 1 or less gives "Av OFF".
    if (!bValid)
        m_sAveraging.clear();
    else if (lCount >= 2)
        m_sAveraging = QString::asprintf("Av %ld", lCount);
    else
        m_sAveraging = QStringLiteral("Av OFF");
}

void CReadoutFrame::setApertureText(double dSeconds, bool bValid)
{
    if (bValid)
        m_sAperture = QStringLiteral("Aper ") + CWidgetBase::ValueToString(dSeconds, QStringLiteral("s"), 3, true);
    else
        m_sAperture.clear();
}

// iRows must not be 0 and is not part of the refit test, so a widget should pass the same count at
// every paint; another count at an unchanged size keeps the old value font.
CReadoutFrame::Layout CReadoutFrame::fitFonts(int iRows)
{
    const int iWidth = width();
    const int iHeight = height();
    Layout cLayout;
    cLayout.iColumn = (iWidth - 10) / 3;
    const bool bRefit = iWidth != m_iFontWidth || iHeight != m_iFontHeight;
    if (bRefit) {
        m_iFontWidth = iWidth;
        m_iFontHeight = iHeight;
        m_cInfoFont = CFontRepository::GetMatchingFont(13, cLayout.iColumn, (iHeight - 10) / 5);
    }
    // Measured after the information font is settled, because the value space, and from it the
    // value font, depends on this height. At a height of 100 and a line of 18, 100 - 10 - 54
    // leaves 36 for the value rows.
    cLayout.iLine = QFontMetrics(m_cInfoFont).height();
    cLayout.iValueSpace = iHeight - 10 - 3 * cLayout.iLine;
    if (bRefit) {
        m_cValueFont = CFontRepository::GetMatchingFont(8, 2 * cLayout.iColumn, cLayout.iValueSpace / iRows);
        m_cUnitFont = CFontRepository::GetExactFont(3 * QFontMetrics(m_cValueFont).height() / 4);
    }
    return cLayout;
}

void CReadoutFrame::paintValueRow(QPainter &cPainter, const Layout &cLayout, int y, const QString &sValue,
                                  const QString &sUnit) const
{
    const int a = cLayout.iColumn;
    const QFontMetrics cValueMetrics(m_cValueFont);
    const QFontMetrics cUnitMetrics(m_cUnitFont);
    cPainter.setFont(m_cValueFont);
    cPainter.drawText(QRect(5, y, 2 * a, cValueMetrics.height()), Qt::AlignRight | Qt::AlignTop, sValue);
    cPainter.setFont(m_cUnitFont);
    // Lowers the smaller unit text by the difference of the ascents: with 40 and 30 it starts 10
    // pixels below the number's top.
    const int yUnit = y + cValueMetrics.ascent() - cUnitMetrics.ascent();
    cPainter.drawText(QRect(2 * a + 5, yUnit, a, cUnitMetrics.height()), Qt::AlignLeft | Qt::AlignTop, sUnit);
}

// Leaves its own font and pen in the painter, so the caller sets the pen again before drawing
// value rows.
void CReadoutFrame::paintFrame(QPainter &cPainter, const Layout &cLayout, const QString &sMiddle,
                               const QColor &cText, const QColor &cStatus)
{
    const int a = cLayout.iColumn;
    const int h = cLayout.iLine;
    const int d = cLayout.iValueSpace;

    QColor cInfo = cText;
    cInfo.setAlpha(140);
    cPainter.setFont(m_cInfoFont);
    cPainter.setPen(QPen(cInfo, 1));
    cPainter.drawText(QRect(5, 5, a, h), Qt::AlignLeft | Qt::AlignVCenter, m_sAveraging);
    cPainter.drawText(QRect(a + 5, 5, a, h), Qt::AlignLeft | Qt::AlignVCenter, sMiddle);
    cPainter.drawText(QRect(2 * a + 5, 5, a, h), Qt::AlignRight | Qt::AlignVCenter, m_sAperture);

    QColor cLines = cText;
    cLines.setAlpha(80);
    cPainter.setPen(QPen(cLines, 1));
    cPainter.drawLine(5, h + 5, width() - 5, h + 5);
    // With a height of 100, h = 18 and d = 36 the lines lie at 23 and 77. That leaves one line for
    // icons and status above the values and one for the bottom row.
    cPainter.drawLine(5, 2 * h + 5 + d, width() - 5, 2 * h + 5 + d);

    paintIcons(cPainter, h);

    // Hold takes precedence when both flags are set.
    const QString sStatus = m_bHold ? QStringLiteral("HOLD") : m_bSimulation ? QStringLiteral("SIMULATION") : QString();
    if (!sStatus.isEmpty()) {
        cPainter.setFont(m_cInfoFont);
        cPainter.setPen(QPen(cStatus, 1));
        cPainter.drawText(QRect(a + 5, h + 5, a, h), Qt::AlignLeft | Qt::AlignTop, sStatus);
    }
}

void CReadoutFrame::paintIcons(QPainter &cPainter, int iLine)
{
    const int iSize = std::clamp(iLine, 8, 32);
    // The scaled icons are kept until the clamped line height changes.
    if (iSize != m_iIconSize) {
        m_iIconSize = iSize;
        m_cPixOffset = scaledIcon(QStringLiteral(":/32points/offset.png"), iSize);
        m_cPixDutyCycle = scaledIcon(QStringLiteral(":/32points/dutycycle.png"), iSize);
        m_cPixSParam = scaledIcon(QStringLiteral(":/32points/sparam.png"), iSize);
        m_cPixWarning = scaledIcon(QStringLiteral(":/32points/warning1.png"), iSize);
    }
    const struct {
        bool bShown;
        const QPixmap &cIcon;
    } c_asIcons[] = {{m_bOffset, m_cPixOffset},
                     {m_bDutyCycle, m_cPixDutyCycle},
                     {m_bSParam, m_cPixSParam},
                     {m_bLevelWarning, m_cPixWarning}};
    int x = 5;
    for (const auto &sIcon : c_asIcons) {
        if (!sIcon.bShown)
            continue;
        if (!sIcon.cIcon.isNull())
            cPainter.drawPixmap(x, iLine + 7, sIcon.cIcon);
        // A flag that is off takes no room, but an icon that failed to load keeps its place. At
        // size 18 the shown icons start at 5, 27, 49 and 71.
        x += iSize + 4;
    }
}
