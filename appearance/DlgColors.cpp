/*
 * Lets the user pick a colour set, edit the colour of single roles and shift brightness and
 * contrast, with the result shown at once in the dialog. The values live in the static state of
 * CColorRepository, and the controls only mirror them. Pressing a tile's radio button selects a
 * role; an edit in the triangle or the number fields goes through slot_color_changed(), which
 * stores it and refreshes the other controls. Controls that mirror each other are set through
 * quietly(), so that an update is not taken for a new edit. Other windows are told only when the
 * user applies the colours.
 */
#include "DlgColors.h"

#include "CFileDialogs.h"
#include "CStyleSheetRepository.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

namespace {

const char* const s_pszSettingsGroup = "ColorSettings";

int contrastHundredths()
{
    return int(std::trunc(CColorRepository::contrast() * 100.0));
}

} // namespace

DlgColors::DlgColors(QWidget* pParent)
    : QDialog(pParent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_eCurrent(CColorRepository::AppBackgroundWindow),
      m_pTileMapper(new QSignalMapper(this)),
      m_iUserEntry(0),
      m_iCaptionWidth(120)
{
    Q_INIT_RESOURCE(ProgramIcon);
    setupUi(this);
    // The user set is the last entry of the combo box. The entries exist only after setupUi(), and
    // presetEntry() needs this index.
    m_iUserEntry = cbColorSet->count() - 1;
    cbColorSet->setCurrentIndex(presetEntry());
    m_eCurrent = CColorRepository::AppBackgroundWindow;

    le_brightness->setModeInteger(-100, 100, CColorRepository::brightness());
    le_brightness->setToolTip(tr("Overall Brightness Value"));
    le_contrast->setModeInteger(-100, 100, contrastHundredths());
    le_contrast->setToolTip(tr("Overall Contrast Value"));
    const struct {
        QtNumericEdit* pField;
        int iMax;
        const char* pszTip;
    } aFields[] = {
        {le_r, 255, QT_TR_NOOP("Red Component")},   {le_g, 255, QT_TR_NOOP("Green Component")},
        {le_b, 255, QT_TR_NOOP("Blue Component")},  {le_h, 359, QT_TR_NOOP("Hue")},
        {le_s, 255, QT_TR_NOOP("Saturation")},      {le_v, 255, QT_TR_NOOP("Value (Brightness)")},
    };
    for (const auto& cField : aFields) {
        cField.pField->setModeInteger(0, cField.iMax, 0);
        cField.pField->setToolTip(tr(cField.pszTip));
    }
    sb_brightness->setValue(CColorRepository::brightness());
    sb_contrast->setValue(contrastHundredths());
    updateColors();

    // Connected only after the controls have their starting values, so that filling them does not
    // run the slots and write to the repository.
    connect(pb_saveas, &QPushButton::clicked, this, &DlgColors::slot_saveas);
    connect(pb_load, &QPushButton::clicked, this, &DlgColors::slot_load);
    connect(cbColorSet, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgColors::slot_preset);
    connect(m_pTileMapper, &QSignalMapper::mappedInt, this, &DlgColors::sel_color);
    connect(tw_colors, &QTabWidget::currentChanged, this, &DlgColors::tab_changed);
    connect(sb_brightness, &QScrollBar::valueChanged, this, qOverload<int>(&DlgColors::slot_brightness));
    connect(le_brightness, &QtNumericEdit::valueUpdated, this, qOverload<double>(&DlgColors::slot_brightness));
    connect(sb_contrast, &QScrollBar::valueChanged, this, qOverload<int>(&DlgColors::slot_contrast));
    connect(le_contrast, &QtNumericEdit::valueUpdated, this, qOverload<double>(&DlgColors::slot_contrast));
    for (QtNumericEdit* pField : {le_r, le_g, le_b})
        connect(pField, &QtNumericEdit::valueUpdated, this, &DlgColors::slot_rgb);
    for (QtNumericEdit* pField : {le_h, le_s, le_v})
        connect(pField, &QtNumericEdit::valueUpdated, this, &DlgColors::slot_hsv);
    connect(w_colortriangle, &QtColorTriangle::colorChanged, this, &DlgColors::slot_color_changed);
    connect(btnApply, &QPushButton::clicked, this, &DlgColors::slot_apply_colors);

    sel_color(CColorRepository::AppBackgroundWindow);
    enableFileButtons();
}

DlgColors::~DlgColors() = default;

int DlgColors::presetEntry() const
{
    // Built-in sets use their own number as the entry, so the combo box must list them in enum
    // order. The user set is mapped to the last entry.
    const int iSet = CColorRepository::colorSet();
    if (iSet >= CColorRepository::SetStandard && iSet < CColorRepository::SetUser)
        return iSet;
    return iSet == CColorRepository::SetUser ? m_iUserEntry : 0;
}

void DlgColors::enableFileButtons()
{
    // Files hold the user set, so saving and loading are offered only while it is active.
    const bool bUser = CColorRepository::colorSet() == CColorRepository::SetUser;
    pb_saveas->setEnabled(bUser);
    pb_load->setEnabled(bUser);
}

// Adds one tile to the tab with this title and creates the tab if there is none. Returns false and
// adds no tile when the column is neither 1 nor 2 or is already full.
bool DlgColors::addColor(const QString& sTab, int iColumn, CColorRepository::ColorId eId, const QString& sText)
{
    if (iColumn != 1 && iColumn != 2)
        return false;
    QWidget* pPage = nullptr;
    for (int i = 0; i < tw_colors->count() && !pPage; ++i) {
        if (tw_colors->tabText(i) == sTab)
            pPage = tw_colors->widget(i);
    }
    if (!pPage) {
        pPage = new QWidget(tw_colors);
        tw_colors->addTab(pPage, sTab);
    }
    cTabDesc& cTab = m_cTabs[sTab];
    qint8& iCount = iColumn == 1 ? cTab.iCol1 : cTab.iCol2;
    // The count before the increment is the new tile's row. Rows 0 to 4 are allowed: a count of 4
    // still gives row 4, and a count of 5 is refused.
    const int iRow = iCount;
    if (iRow > 4)
        return false;
    ++iCount;

    QLabel* pLabel = new QLabel(sText, pPage);
    pLabel->setAutoFillBackground(true);
    pLabel->setAlignment(Qt::AlignVCenter);
    QFrame* pSwatch = new QFrame(pPage);
    pSwatch->setFrameShape(QFrame::StyledPanel);
    pSwatch->setFrameShadow(QFrame::Raised);
    pSwatch->setStyleSheet(setTileStyleSheet(m_cColors.GetColor(eId, true)));
    QRadioButton* pRadio = new QRadioButton(pPage);
    // The mapper turns the press into the role's id and passes it to sel_color(), so one
    // connection in the constructor serves all tiles.
    connect(pRadio, &QRadioButton::pressed, m_pTileMapper, qOverload<>(&QSignalMapper::map));
    m_pTileMapper->setMapping(pRadio, int(eId));
    m_lstTiles.append({pSwatch, eId, pLabel, pRadio, iColumn, iRow});

    const int iCaptionWidth = std::max(m_iCaptionWidth, pLabel->sizeHint().width());
    // A caption wider than those before it moves the columns of every tab, so all tiles are placed
    // again; otherwise only the new one is.
    if (iCaptionWidth == m_iCaptionWidth) {
        placeTile(m_lstTiles.last());
    } else {
        m_iCaptionWidth = iCaptionWidth;
        for (const cTileDesc& cTile : qAsConst(m_lstTiles))
            placeTile(cTile);
    }
    return true;
}

// Caption, swatch and radio button side by side; the columns move apart when
// a caption needs more than the 120 px that most fonts leave it.
void DlgColors::placeTile(const cTileDesc& cTile)
{
    // With a caption width of 120, column 2 starts at 210: caption at 230, swatch at 355, radio
    // button at 390. Row 4 lies at y = 170.
    const int iX = (m_iCaptionWidth + 90) * (cTile.iColumn - 1);
    const int iY = 40 * cTile.iRow + 10;
    cTile.pLabel->setGeometry(iX + 20, iY, m_iCaptionWidth, 30);
    cTile.pSwatch->setGeometry(iX + m_iCaptionWidth + 25, iY, 30, 30);
    cTile.pRadio->setGeometry(iX + m_iCaptionWidth + 60, iY, 30, 30);
}

QString DlgColors::setTileStyleSheet(const QColor& cColor)
{
    return QString("QFrame { ") + QString("  background-color: %1; ").arg(cColor.name()) +
           QString("  border:\t\t\t2px solid %1; ").arg(m_cColors.GetColor(CColorRepository::AppBorders, true).name()) +
           QString("  border-radius:\t0px; ") + QString("} ");
}

// Repaints the dialog from the repository and has to follow each change of a colour, the set,
// brightness or contrast. The tiles show adjusted colours, unlike the edit fields.
void DlgColors::updateColors()
{
    QPalette cPalette = palette();
    cPalette.setBrush(QPalette::All, QPalette::Window,
                      QBrush(m_cColors.GetColor(CColorRepository::AppBackgroundWindow, true)));
    w_colortriangle->setPalette(cPalette);
    w_colortriangle->update();
    for (const cTileDesc& cTile : qAsConst(m_lstTiles))
        cTile.pSwatch->setStyleSheet(setTileStyleSheet(m_cColors.GetColor(cTile.eId, true)));
    setStyleSheet(CStyleSheetRepository::createAppStylesheet());
}

void DlgColors::set_Tab(int iIndex)
{
    if (iIndex >= 0 && iIndex < tw_colors->count())
        tw_colors->setCurrentIndex(iIndex);
}

void DlgColors::writeSettings(QSettings& cSettings)
{
    cSettings.beginGroup(s_pszSettingsGroup);
    cSettings.setValue("pos", pos());
    cSettings.setValue("size", size());
    cSettings.endGroup();
}

void DlgColors::readSettings(QSettings& cSettings)
{
    cSettings.beginGroup(s_pszSettingsGroup);
    // Without stored values the dialog opens with 520 by 580 pixels at 200, 200.
    resize(cSettings.value("size", QSize(520, 580)).toSize());
    move(cSettings.value("pos", QPoint(200, 200)).toPoint());
    cSettings.endGroup();
}

// Qt never unchecks the checked button of an auto-exclusive group, so each
// button leaves its group while it is unchecked.
void DlgColors::tab_changed(int iIndex)
{
    // Covers the buttons of all tabs, so no tile on a hidden tab stays checked while another role
    // is being edited.
    for (QRadioButton* pRadio : tw_colors->findChildren<QRadioButton*>()) {
        const bool bExclusive = pRadio->autoExclusive();
        pRadio->setAutoExclusive(false);
        pRadio->setChecked(false);
        pRadio->setAutoExclusive(bExclusive);
    }
    QWidget* pPage = tw_colors->widget(iIndex);
    if (!pPage)
        return;
    const QList<QRadioButton*> lstRadios = pPage->findChildren<QRadioButton*>();
    // The simulated click also emits pressed, which selects the first tile's role through the
    // mapper. Without it the fields would still edit a role of the previous tab.
    if (!lstRadios.isEmpty())
        lstRadios.first()->animateClick(100);
}

void DlgColors::setTriangleQuietly(const QColor& cColor)
{
    // Were slot_color_changed() to answer, merely selecting a role would count as an edit and
    // switch a built-in set to the user set.
    quietly(w_colortriangle, &QtColorTriangle::colorChanged, &DlgColors::slot_color_changed,
            [&] { w_colortriangle->setColor(cColor); });
    w_colortriangle->update();
}

void DlgColors::setFieldsQuietly(const QColor& cColor)
{
    const struct {
        QtNumericEdit* pField;
        void (DlgColors::*pSlot)(double);
        int iValue;
    } aFields[] = {
        {le_r, &DlgColors::slot_rgb, cColor.red()},   {le_g, &DlgColors::slot_rgb, cColor.green()},
        {le_b, &DlgColors::slot_rgb, cColor.blue()},  {le_h, &DlgColors::slot_hsv, cColor.hue()},
        {le_s, &DlgColors::slot_hsv, cColor.saturation()}, {le_v, &DlgColors::slot_hsv, cColor.value()},
    };
    // Each field is set on its own, so an answering slot would read a mixture: going from black to
    // 10, 20, 30, slot_rgb() would see 10, 0, 0 after the first step.
    for (const auto& cField : aFields) {
        quietly(cField.pField, &QtNumericEdit::valueUpdated, cField.pSlot,
                [&] { cField.pField->setVal(cField.iValue); });
    }
}

void DlgColors::sel_color(int iId)
{
    // Ids arrive as plain numbers from the mapper; one outside the table leaves the selection as
    // it is.
    if (iId < 0 || iId >= CColorRepository::s_iColorCount)
        return;
    m_eCurrent = CColorRepository::ColorId(iId);
    // Unadjusted, because an edit is stored as the base colour. With the adjusted one, each edit
    // would build brightness and contrast into it.
    const QColor cColor = m_cColors.GetColor(m_eCurrent, false);
    setTriangleQuietly(cColor);
    setFieldsQuietly(cColor);
}

void DlgColors::slot_brightness(int iValue)
{
    // The scroll bar leads: this overload sets the field, the repository and the view. The field
    // is skipped when it already shows the value, as it does when the change began there.
    if (le_brightness->getIntValue() != iValue) {
        quietly(le_brightness, &QtNumericEdit::valueUpdated, qOverload<double>(&DlgColors::slot_brightness),
                [&] { le_brightness->setVal(iValue); });
    }
    CColorRepository::setBrightness(iValue);
    updateColors();
}

void DlgColors::slot_brightness(double dValue)
{
    const int iValue = int(std::trunc(dValue));
    // Only moves the scroll bar, whose valueChanged then runs the int overload and does the rest.
    // An equal value ends here.
    if (sb_brightness->value() != iValue)
        sb_brightness->setValue(iValue);
}

void DlgColors::slot_contrast(int iValue)
{
    if (le_contrast->getIntValue() != iValue) {
        quietly(le_contrast, &QtNumericEdit::valueUpdated, qOverload<double>(&DlgColors::slot_contrast),
                [&] { le_contrast->setVal(iValue); });
    }
    // The controls count in hundredths: 50 on the scroll bar is a contrast of 0.5.
    CColorRepository::setContrast(iValue / 100.0);
    updateColors();
}

void DlgColors::slot_contrast(double dValue)
{
    const int iValue = int(std::trunc(dValue));
    if (sb_contrast->value() != iValue)
        sb_contrast->setValue(iValue);
}

void DlgColors::slot_rgb(double)
{
    // The argument is not needed, as the colour is made from all three fields, whichever of them
    // changed.
    const QColor cColor(le_r->getIntValue(), le_g->getIntValue(), le_b->getIntValue(), 255);
    slot_color_changed(cColor);
    // slot_color_changed() updates the fields but not the triangle, because it also serves the
    // triangle's own signal. The field slots therefore set the triangle themselves.
    setTriangleQuietly(cColor);
}

void DlgColors::slot_hsv(double)
{
    // Hue runs from 0 to 359, the other two from 0 to 255. The red, green and blue fields follow
    // through slot_color_changed().
    const QColor cColor = QColor::fromHsv(le_h->getIntValue(), le_s->getIntValue(), le_v->getIntValue(), 255);
    slot_color_changed(cColor);
    setTriangleQuietly(cColor);
}

// An edit while a built-in set is active turns a copy of that set into the user set first.
void DlgColors::slot_color_changed(const QColor& cColor)
{
    if (CColorRepository::colorSet() != CColorRepository::SetUser) {
        // Has to come before setColorSet(), since initColorMap() does nothing once the user set is
        // active.
        CColorRepository::initColorMap();
        // slot_preset() must not answer here: it would call sel_color() and put the old colour
        // back into the fields and the triangle in the middle of the edit. The buttons it would
        // have enabled are enabled below.
        quietly(cbColorSet, qOverload<int>(&QComboBox::currentIndexChanged), &DlgColors::slot_preset,
                [&] { cbColorSet->setCurrentIndex(m_iUserEntry); });
        pb_saveas->setEnabled(true);
        pb_load->setEnabled(true);
        CColorRepository::setColorSet(CColorRepository::SetUser);
    }
    // Stored only now that the map is filled, because SetUsrColor() changes existing entries only.
    CColorRepository::SetUsrColor(m_eCurrent, cColor);
    updateColors();
    setFieldsQuietly(cColor);
}

void DlgColors::slot_saveas()
{
    // An empty name means that the user cancelled. writeColorMap() reports a failed write itself.
    const QString sName = CFileDialogs::getSaveFileName(this, tr("Save color set"), QDir::homePath(), "*.col");
    if (!sName.isEmpty())
        CColorRepository::writeColorMap(sName);
}

void DlgColors::slot_load()
{
    const QString sName =
        CFileDialogs::getOpenFileName(this, tr("Load color set"), QDir::homePath(), tr("Color Sets(*.col)"));
    if (sName.isEmpty())
        return;
    // Replaces the set, the map, brightness and contrast together. The controls are matched to
    // them first, then the selected role is read again, then the view is repainted. After a
    // refused file the same steps show the unchanged state.
    CColorRepository::readColorMap(sName);
    showColorState();
    sel_color(m_eCurrent);
    updateColors();
}

void DlgColors::showColorState()
{
    // The scroll bars and their fields are set one by one, since a quiet change is not passed on
    // from one to the other. The repository is only read here, so loaded values are not written
    // back through the slots.
    quietly(cbColorSet, qOverload<int>(&QComboBox::currentIndexChanged), &DlgColors::slot_preset,
            [&] { cbColorSet->setCurrentIndex(presetEntry()); });
    quietly(sb_brightness, &QScrollBar::valueChanged, qOverload<int>(&DlgColors::slot_brightness),
            [&] { sb_brightness->setValue(CColorRepository::brightness()); });
    quietly(le_brightness, &QtNumericEdit::valueUpdated, qOverload<double>(&DlgColors::slot_brightness),
            [&] { le_brightness->setVal(CColorRepository::brightness()); });
    quietly(sb_contrast, &QScrollBar::valueChanged, qOverload<int>(&DlgColors::slot_contrast),
            [&] { sb_contrast->setValue(contrastHundredths()); });
    quietly(le_contrast, &QtNumericEdit::valueUpdated, qOverload<double>(&DlgColors::slot_contrast),
            [&] { le_contrast->setVal(contrastHundredths()); });
    enableFileButtons();
}

void DlgColors::slot_preset(int iIndex)
{
    // Reverses presetEntry(): an index that is not a built-in set, such as the last entry, selects
    // the user set. The user's map is shown as it was last filled; nothing is copied into it.
    const bool bBuiltIn = iIndex >= CColorRepository::SetStandard && iIndex < CColorRepository::SetUser;
    CColorRepository::setColorSet(bBuiltIn ? CColorRepository::ColorSet(iIndex) : CColorRepository::SetUser);
    enableFileButtons();
    sel_color(m_eCurrent);
    updateColors();
}

void DlgColors::slot_apply_colors()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Receivers connected directly have finished when emit returns, so the wait cursor covers
    // their work. The repository already holds the new colours by then.
    emit colorsChanged();
    QApplication::restoreOverrideCursor();
}
