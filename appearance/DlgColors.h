#pragma once

#include "CColorRepository.h"
#include "ui_DlgColors.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QFrame;
class QLabel;
class QRadioButton;
class QSettings;
class QSignalMapper;

// "Application Colors": picks a colour set, edits single colours with the
// triangle or with RGB and HSV numbers, sets brightness and contrast, saves and
// loads the user set. Every edit changes the process-wide colour state at once;
// Apply tells the application to take it over (colorsChanged()).
class DlgColors : public QDialog, private Ui_DlgColors
{
    Q_OBJECT

public:
    explicit DlgColors(QWidget* pParent);
    ~DlgColors() override;

    // A tile (caption, swatch, radio button) in column 1 or 2 of the named tab,
    // five at most per column; false when refused.
    bool addColor(const QString& sTab, int iColumn, CColorRepository::ColorId eId, const QString& sText);
    QString setTileStyleSheet(const QColor& cColor);
    // Recolours the triangle's background, the swatches and the dialog's own sheet.
    void updateColors();
    void set_Tab(int iIndex);

    // Position and size in the group "ColorSettings".
    void writeSettings(QSettings& cSettings);
    void readSettings(QSettings& cSettings);

signals:
    void colorsChanged();

public slots:
    void tab_changed(int iIndex);
    void sel_color(int iId);
    void slot_brightness(int iValue);
    void slot_brightness(double dValue);
    void slot_contrast(int iValue);
    void slot_contrast(double dValue);
    void slot_rgb(double dValue);
    void slot_hsv(double dValue);
    void slot_color_changed(const QColor& cColor);
    void slot_saveas();
    void slot_load();
    void slot_preset(int iIndex);
    void slot_apply_colors();

private:
    struct cTabDesc
    {
        qint8 iCol1 = 0;
        qint8 iCol2 = 0;
    };
    struct cTileDesc
    {
        QFrame* pSwatch;
        CColorRepository::ColorId eId;
        QLabel* pLabel;
        QRadioButton* pRadio;
        int iColumn;
        int iRow;
    };

    // Changes a widget with its connection to this dialog cut, so that no slot
    // runs for the dialog's own update.
    template <typename TSender, typename TSignal, typename TSlot, typename TChange>
    void quietly(TSender* pSender, TSignal pSignal, TSlot pSlot, TChange cChange)
    {
        disconnect(pSender, pSignal, this, pSlot);
        cChange();
        connect(pSender, pSignal, this, pSlot);
    }

    void placeTile(const cTileDesc& cTile);
    int presetEntry() const;
    void enableFileButtons();
    void setTriangleQuietly(const QColor& cColor);
    void setFieldsQuietly(const QColor& cColor);
    // Shows the colour set, brightness and contrast of the colour state.
    void showColorState();

    CColorRepository m_cColors;
    CColorRepository::ColorId m_eCurrent;
    QSignalMapper* m_pTileMapper;
    QHash<QString, cTabDesc> m_cTabs;
    QList<cTileDesc> m_lstTiles;
    int m_iUserEntry;
    // Width of the tiles' captions: 120 px or the widest caption's.
    int m_iCaptionWidth;
};
