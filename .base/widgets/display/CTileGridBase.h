#pragma once

#include "CPowerValue.h"

#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QPainter;

// What the multi-sensor and the over-the-air tile grid share: the
// resolution and unit menus with their slots, the paint on screen and into
// a caller's painter, the grid layout of the shown tiles, the separator
// lines, the status lamp and icons, and the text rules of a tile. The rules
// are static so that they can be checked on their own.
class CTileGridBase : public QFrame
{
    Q_OBJECT

public:
    // At most 10 rows of 2 tiles; further shown records are left out.
    static constexpr int c_iMaxTiles = 20;
    // The value text of a tile without value.
    static constexpr const char *c_pszNoValue = "   - - -";

    // The tiles of one paint: tile k of the shown ones starts at origin(k).
    struct Layout {
        int iX0, iY0, iWidth, iHeight;
        int iColumns, iRows;
        int iTileWidth, iTileHeight, iGap;
        QPoint origin(int k) const;
    };
    static Layout layout(const QRect &cArea, int iShown);

    // The type line: the sensor type without a leading "ZRM-", cut to 8
    // characters and "..." when longer than 10, "SIMUL" for the simulated
    // sensor (pbSimulated set); or the first 10 characters of a non-empty alias.
    static QString typeLine(const QString &sType, const QString &sAlias, bool *pbSimulated);
    // The serial number line: empty for "000000" and under an alias.
    static QString serialLine(const QString &sSerial, const QString &sAlias);
    // "OFF" for 0 and 1, else the count.
    static QString averagingText(int iCount);
    // Value and unit text of a tile that has a value: a sensor channel or a
    // math channel of unit "W" in the grid's unit, a power ratio ("PREL") in
    // dB or, under Watt, as a bare number, any other math unit as a number
    // with the unit unchanged.
    static void valueText(CPowerValue &cValue, bool bMath, double dValue, const QString &sMathUnit, int iResIndex,
                          CPowerValue::E_UNIT eGridUnit, QString &sText, QString &sUnitText);
    // The lamp: red after a failed zeroing, green while available, else yellow.
    static QString lampImage(bool bZeroError, bool bAvailable);

    explicit CTileGridBase(QWidget *pParent, Qt::WindowFlags eFlags);
    ~CTileGridBase() override;

    // Adds "Resolution" and "Unit" (Watt and dBm only) to a window's menu bar.
    void configureMenuBar(QMenuBar *pMenuBar);
    // Paints the grid with the caller's painter into cRect, as on screen.
    void PaintToObj(QPainter &cPainter, QRect &cRect);
    // Outlines a rectangle in blue; a layout aid.
    void drawDebugFrame(QPainter &cPainter, int x, int y, int w, int h);

public slots:
    void slot_res(int iResIndex);
    void context_linear();
    void context_log();
    void context_log_w();

protected:
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

    // The shown tiles of one paint in cArea, laid out as cLayout; called
    // only when there are any, with the painter set up by beginPaint.
    virtual void paintLayout(QPainter &cPainter, const QRect &cArea, const Layout &cLayout) = 0;

    // Separator lines between columns and rows.
    static void paintSeparators(QPainter &cPainter, const Layout &cLayout);
    // The lamp at (x, y) and the S-parameter, duty-cycle and offset icons,
    // each 22 px further to the right from xIcons on.
    static void paintStatus(QPainter &cPainter, int x, int y, int xIcons, bool bZeroError, bool bAvailable,
                            bool bSParam, bool bDutyCycle, bool bOffset);
    // The area and the number of shown records that a class's shared fonts
    // were fitted for.
    struct FontKey {
        int iWidth = -1;
        int iHeight = -1;
        int iCount = -1;
        // Takes the new key; true when it differs from the old one.
        bool update(const QRect &cArea, int iShown);
    };

    // Begins a paint: the area, the clip and text antialiasing.
    QRect beginPaint(QPaintEvent *pEvent, QPainter &cPainter, const QRect *pTarget) const;
    // Draws the separators in the pen set and hands each of the first 20
    // shown records, by index, to fnTile with its tile origin.
    template <typename Records, typename Tile>
    static void paintTiles(QPainter &cPainter, const Layout &cLayout, const Records &lstRecords, Tile fnTile)
    {
        paintSeparators(cPainter, cLayout);
        int k = 0;
        for (int i = 0; i < lstRecords.size() && k < c_iMaxTiles; ++i) {
            if (lstRecords[i].bShow)
                fnTile(i, cLayout.origin(k++));
        }
    }

    // The number of records SetMeasData found shown.
    int m_iShown = 0;
    QMenu *m_pMenu;
    int m_iResIndex;
    QAction *m_pActionWatt;
    QAction *m_pActionDbm;
    QAction *m_pActionDbw;
    QList<QAction *> m_lstResActions;
    int m_iUnit;

private:
    // With an event it paints the widget, with a rectangle into that rectangle.
    void paintGrid(QPaintEvent *pEvent, QPainter &cPainter, const QRect *pTarget);
};
