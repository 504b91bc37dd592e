/*
 * Lays out and paints a grid of sensor tiles and keeps the resolution and unit chosen in its
 * menus. Screen painting and painting into a caller's rectangle meet in paintGrid, which prepares
 * the painter, computes the layout and hands over to the derived class's paintLayout. A menu
 * choice just stores its setting and asks for a repaint, so the new setting shows with the next
 * paint. The shown count m_iShown is not changed by this class; while it is 0 no tile is painted.
 */
#include "CTileGridBase.h"

#include "DisplayImages.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalMapper>

#include <algorithm>

QPoint CTileGridBase::Layout::origin(int k) const
{
    // Tiles fill the first column from top to bottom, then the second. With 10 shown there are 6
    // rows, so k = 7 lands in column 1, row 1.
    const int iColumn = iColumns == 1 ? 0 : k / iRows;
    const int iRow = iColumns == 1 ? k : k % iRows;
    return QPoint(iX0 + 5 + iColumn * (iTileWidth + iGap), iY0 + 5 + iRow * iTileHeight);
}

CTileGridBase::Layout CTileGridBase::layout(const QRect &cArea, int iShown)
{
    Layout cLayout;
    cLayout.iX0 = cArea.x();
    cLayout.iY0 = cArea.y();
    cLayout.iWidth = cArea.width();
    cLayout.iHeight = cArea.height();
    if (iShown <= 4) {
        cLayout.iColumns = 1;
        cLayout.iRows = iShown;
    } else {
        cLayout.iColumns = 2;
        // Two columns of 4, 6, 8 or 10 rows hold up to 8, 12, 16 or 20 tiles; 9 tiles therefore
        // already use the 6-row grid.
        cLayout.iRows = iShown <= 8 ? 4 : iShown <= 12 ? 6 : iShown <= 16 ? 8 : 10;
    }
    cLayout.iGap = 20 * (cLayout.iColumns - 1);
    // No shown tile means no rows, and the test avoids the division by zero.
    cLayout.iTileHeight = cLayout.iRows > 0 ? (cLayout.iHeight - 10) / cLayout.iRows : 0;
    // A width of 640 gives (640 - 10 - 20) / 2 = 305 per tile in two columns; the remainder of an
    // integer division stays unused at the edge.
    cLayout.iTileWidth = (cLayout.iWidth - 10 - cLayout.iGap) / cLayout.iColumns;
    return cLayout;
}

QString CTileGridBase::typeLine(const QString &sType, const QString &sAlias, bool *pbSimulated)
{
    // Cleared before the alias test, so under an alias the flag is false whatever the sensor type
    // is.
    if (pbSimulated)
        *pbSimulated = false;
    if (!sAlias.isEmpty())
        return sAlias.left(10);
    QString sLine = sType.startsWith(QLatin1String("ZRM-")) ? sType.mid(4) : sType;
    // Eight characters and three dots make 11, so a shortened line is one longer than the longest
    // uncut one.
    if (sLine.size() > 10)
        sLine = sLine.left(8) + QStringLiteral("...");
    // Compared after the prefix is gone, so "ZRM-Z00" and "Z00" both count as simulated.
    if (sLine == QLatin1String("Z00")) {
        if (pbSimulated)
            *pbSimulated = true;
        sLine = QStringLiteral("SIMUL");
    }
    return sLine;
}

QString CTileGridBase::serialLine(const QString &sSerial, const QString &sAlias)
{
    if (!sAlias.isEmpty() || sSerial == QLatin1String("000000"))
        return QString();
    return sSerial;
}

// Zero and negative counts read "OFF" too.
QString CTileGridBase::averagingText(int iCount)
{
    return iCount <= 1 ? QStringLiteral("OFF") : QString::asprintf("%d", iCount);
}

// cValue must already hold the tile's value: dValue serves just the branches that print a bare
// number and is not passed to setValue. The resolution index set here stays in the caller's
// object.
void CTileGridBase::valueText(CPowerValue &cValue, bool bMath, double dValue, const QString &sMathUnit, int iResIndex,
                              CPowerValue::E_UNIT eGridUnit, QString &sText, QString &sUnitText)
{
    cValue.setResolutionIndex(iResIndex);
    if (!bMath || sMathUnit == QLatin1String("W")) {
        cValue.fmtToUnit(eGridUnit, sText, sUnitText);
    } else if (sMathUnit == QLatin1String("PREL")) {
        if (eGridUnit == CPowerValue::UNIT_W) {
            sText = QString::asprintf("%6.2f", dValue);
            sUnitText.clear();
        } else {
            cValue.fmtToUnit(CPowerValue::UNIT_DB_REL, sText, sUnitText);
        }
    } else {
        sText = QString::asprintf("%6.2f", dValue);
        sUnitText = sMathUnit;
    }
}

QString CTileGridBase::lampImage(bool bZeroError, bool bAvailable)
{
    // A zeroing error outranks availability, so an available sensor with a failed zeroing still
    // shows red.
    if (bZeroError)
        return QStringLiteral(":/14points/redled.png");
    return bAvailable ? QStringLiteral(":/14points/greenled.png") : QStringLiteral(":/14points/yellowled.png");
}

CTileGridBase::CTileGridBase(QWidget *pParent, Qt::WindowFlags eFlags)
    : QFrame(pParent, eFlags),
      m_pMenu(new QMenu(this)),
      m_iResIndex(3),
      m_pActionWatt(nullptr),
      m_pActionDbm(nullptr),
      m_pActionDbw(nullptr),
      m_iUnit(CPowerValue::UNIT_DBM)
{
    initDisplayImages();
    QMenu *pResMenu = m_pMenu->addMenu(QStringLiteral("Resolution"));
    auto *pResGroup = new QActionGroup(this);
    pResGroup->setExclusive(true);
    auto *pMapper = new QSignalMapper(this);
    const char *const c_apszRes[] = {"1 dB", "0.1 dB", "0.01 dB", "0.001 dB"};
    for (int i = 0; i < 4; ++i) {
        QAction *pAction = pResMenu->addAction(QString::fromLatin1(c_apszRes[i]));
        pAction->setCheckable(true);
        pAction->setChecked(i + 1 == m_iResIndex);
        pResGroup->addAction(pAction);
        pMapper->setMapping(pAction, i + 1);
        connect(pAction, SIGNAL(triggered()), pMapper, SLOT(map()));
        // Kept so that configureMenuBar can offer the same action objects; the check marks then
        // agree in both menus.
        m_lstResActions.append(pAction);
    }
    connect(pMapper, SIGNAL(mappedInt(int)), this, SLOT(slot_res(int)));

    QMenu *pUnitMenu = m_pMenu->addMenu(QStringLiteral("Unit"));
    auto *pUnitGroup = new QActionGroup(this);
    pUnitGroup->setExclusive(true);
    // pszSlot takes the string made by SLOT(), so a misspelt slot name shows up at run time and
    // not when compiling.
    const auto addUnit = [&](const char *pszText, const char *pszSlot) {
        QAction *pAction = pUnitMenu->addAction(QString::fromLatin1(pszText));
        pAction->setCheckable(true);
        pUnitGroup->addAction(pAction);
        connect(pAction, SIGNAL(triggered()), this, pszSlot);
        return pAction;
    };
    m_pActionWatt = addUnit("Watt", SLOT(context_linear()));
    m_pActionDbm = addUnit("dBm", SLOT(context_log()));
    m_pActionDbw = addUnit("dBW", SLOT(context_log_w()));
    // Must agree with the initial m_iUnit. setChecked does not emit triggered(), so no slot runs
    // here.
    m_pActionDbm->setChecked(true);
}

CTileGridBase::~CTileGridBase() = default;

// Each call creates two new menus, so call it once per menu bar. The bar does not take ownership
// of them; they belong to this widget and go away with it.
void CTileGridBase::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar)
        return;
    auto *pResMenu = new QMenu(QStringLiteral("Resolution"), this);
    pResMenu->addActions(m_lstResActions);
    pMenuBar->addMenu(pResMenu);
    auto *pUnitMenu = new QMenu(QStringLiteral("Unit"), this);
    pUnitMenu->addAction(m_pActionWatt);
    pUnitMenu->addAction(m_pActionDbm);
    pMenuBar->addMenu(pUnitMenu);
}

void CTileGridBase::drawDebugFrame(QPainter &cPainter, int x, int y, int w, int h)
{
    // The pen is put back afterwards, but the painter's current brush still fills the rectangle.
    const QPen cPen = cPainter.pen();
    cPainter.setPen(QPen(Qt::blue, 1));
    cPainter.drawRect(x, y, w, h);
    cPainter.setPen(cPen);
}

void CTileGridBase::slot_res(int iResIndex)
{
    m_iResIndex = iResIndex;
    update();
}

// Stores the unit without touching the check marks, which the action group moves when a menu entry
// is triggered.
void CTileGridBase::context_linear()
{
    m_iUnit = CPowerValue::UNIT_W;
    update();
}

void CTileGridBase::context_log()
{
    m_iUnit = CPowerValue::UNIT_DBM;
    update();
}

void CTileGridBase::context_log_w()
{
    m_iUnit = CPowerValue::UNIT_DBW;
    update();
}

void CTileGridBase::contextMenuEvent(QContextMenuEvent *pEvent)
{
    m_pMenu->exec(pEvent->globalPos());
}

// The count belongs to the key because it changes the tile size: going from 4 to 5 tiles in the
// same area switches to two columns.
bool CTileGridBase::FontKey::update(const QRect &cArea, int iShown)
{
    if (cArea.width() == iWidth && cArea.height() == iHeight && iShown == iCount)
        return false;
    iWidth = cArea.width();
    iHeight = cArea.height();
    iCount = iShown;
    return true;
}

void CTileGridBase::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    // The missing event makes beginPaint switch clipping off, so a clip region the caller had set
    // does not apply to the grid.
    paintGrid(nullptr, cPainter, &cRect);
}

void CTileGridBase::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintGrid(pEvent, cPainter, nullptr);
}

void CTileGridBase::paintGrid(QPaintEvent *pEvent, QPainter &cPainter, const QRect *pTarget)
{
    const QRect cArea = beginPaint(pEvent, cPainter, pTarget);
    // Tested after beginPaint, so the painter's clip and render hint are changed even for an empty
    // grid.
    if (m_iShown == 0)
        return;
    // Limits the count to the 20 tiles that layout has room for and that paintTiles draws.
    paintLayout(cPainter, cArea, layout(cArea, std::min(m_iShown, c_iMaxTiles)));
}

QRect CTileGridBase::beginPaint(QPaintEvent *pEvent, QPainter &cPainter, const QRect *pTarget) const
{
    if (pEvent)
        cPainter.setClipRect(pEvent->rect());
    else
        cPainter.setClipping(false);
    cPainter.setRenderHint(QPainter::TextAntialiasing);
    return pTarget ? *pTarget : QRect(0, 0, width(), height());
}

void CTileGridBase::paintSeparators(QPainter &cPainter, const Layout &cLayout)
{
    const int x0 = cLayout.iX0;
    const int y0 = cLayout.iY0;
    if (cLayout.iColumns == 2) {
        // The middle of the 20 pixel gap: the left margin of 5, the tile width and half the gap.
        const int x = x0 + cLayout.iTileWidth + 15;
        cPainter.drawLine(x, y0 + 5, x, y0 + cLayout.iHeight - 5);
    }
    // Starts at 1 because lines belong between rows; a single row gets none.
    for (int r = 1; r < cLayout.iRows; ++r) {
        const int y = y0 + 5 + r * cLayout.iTileHeight;
        cPainter.drawLine(x0 + 5, y, x0 + cLayout.iWidth - 5, y);
    }
}

void CTileGridBase::paintStatus(QPainter &cPainter, int x, int y, int xIcons, bool bZeroError, bool bAvailable,
                                bool bSParam, bool bDutyCycle, bool bOffset)
{
    const QPixmap cLamp(lampImage(bZeroError, bAvailable));
    if (!cLamp.isNull())
        cPainter.drawPixmap(x, y, cLamp);
    const struct {
        bool bShown;
        const char *pszPath;
    } c_asIcons[] = {{bSParam, ":/32points/sparam.png"},
                     {bDutyCycle, ":/32points/dutycycle.png"},
                     {bOffset, ":/32points/offset.png"}};
    for (const auto &sIcon : c_asIcons) {
        if (!sIcon.bShown)
            continue;
        const QPixmap cIcon(QString::fromLatin1(sIcon.pszPath));
        // Scaled to 18 pixels high, so a square icon leaves 4 pixels free in its 22 pixel step.
        if (!cIcon.isNull())
            cPainter.drawPixmap(xIcons, y, cIcon.scaledToHeight(18, Qt::SmoothTransformation));
        // Reached for flags that are set, even if the picture is null. With duty cycle and offset
        // alone and xIcons = 100, the icons start at 100 and 122.
        xIcons += 22;
    }
}
