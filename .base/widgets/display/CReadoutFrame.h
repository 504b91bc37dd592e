#pragma once

#include <QFont>
#include <QFrame>
#include <QPixmap>
#include <QSizePolicy>
#include <QString>

class QActionGroup;
class QMenu;
class QPainter;

// What the single and the three-antenna power readout share: the status
// flags and icons, the averaging and aperture texts, the resolution menu and
// the digital look's frame of an information row on top, the status word
// under it and a bottom row, with the value rows in between.
class CReadoutFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CReadoutFrame(QWidget *pParent);
    ~CReadoutFrame() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Expanding horizontally, preferred vertically; not applied to the widget itself.
    QSizePolicy sizePolicy() const;

    void SetLevelWarning(bool bOn) { m_bLevelWarning = bOn; }
    void SetOffsetState(bool bOn) { m_bOffset = bOn; }
    void SetDutyCycleState(bool bOn) { m_bDutyCycle = bOn; }
    void SetSParamState(bool bOn) { m_bSParam = bOn; }
    void SetSimulation(bool bOn) { m_bSimulation = bOn; }
    void SetHold(bool bOn) { m_bHold = bOn; }
    // The finest level the sensor resolves, in W.
    void setMinLevel(double dMinLevel) { m_dMinLevel = dMinLevel; }

public slots:
    void slot_res(int iIndex);

protected:
    // The digital look's geometry for one paint: column width a, information
    // line height h and the height d left for the value rows.
    struct Layout {
        int iColumn;
        int iLine;
        int iValueSpace;
    };

    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    // The averaging and aperture texts; both empty when bValid is false.
    void setAveragingText(long lCount, bool bValid);
    void setApertureText(double dSeconds, bool bValid);

    // Fits the fonts when the widget size changed, the value font to a row
    // of eight characters in two columns and a iRows-th of the value space.
    Layout fitFonts(int iRows);
    // The information row with sMiddle in its middle column, the two
    // separator lines, the status icons and the status word.
    void paintFrame(QPainter &cPainter, const Layout &cLayout, const QString &sMiddle, const QColor &cText,
                    const QColor &cStatus);
    // One value row from y: the number right-aligned in the first two
    // columns, the unit after it on the same baseline.
    void paintValueRow(QPainter &cPainter, const Layout &cLayout, int y, const QString &sValue,
                       const QString &sUnit) const;

    double m_dMinLevel;
    int m_iResIndex;
    QString m_sAveraging;
    QString m_sAperture;
    bool m_bLevelWarning;
    bool m_bOffset;
    bool m_bDutyCycle;
    bool m_bSParam;
    bool m_bSimulation;
    bool m_bHold;
    QMenu *m_pMenu;
    QFont m_cValueFont;
    QFont m_cInfoFont;
    QFont m_cUnitFont;
    int m_iFontWidth;
    int m_iFontHeight;
    int m_iIconSize;
    QPixmap m_cPixOffset;
    QPixmap m_cPixDutyCycle;
    QPixmap m_cPixSParam;
    QPixmap m_cPixWarning;

private:
    void paintIcons(QPainter &cPainter, int iLine);
};
