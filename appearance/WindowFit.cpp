/*
 * Sizes windows, pages and combo boxes by what their contents need in the current font and style.
 * Each measurement of a form or window first polishes the widgets and drops cached layout sizes,
 * because the numbers read afterwards would otherwise be stale. Widths of nested scroll areas come
 * from a mutual recursion: an area asks for its form's width, and the form asks each outermost
 * area inside it. The growing functions combine their result with the present size by a maximum,
 * so they do not shrink what is already larger.
 */
#include "WindowFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// Polishing applies the style sheet, which changes what a form needs; the
// layouts still hold the sizes of before.
void measureAfresh(QWidget& cWindow, QWidget& cForm)
{
    cWindow.ensurePolished();
    for (QWidget* pWidget : cForm.findChildren<QWidget*>())
        pWidget->updateGeometry();
    if (cForm.layout())
        cForm.layout()->invalidate();
}

// What the area needs around its form: its frame and a vertical scroll bar.
int areaFrameWidth(const QScrollArea& cArea)
{
    // An as-needed bar counts even while it is hidden, since it takes its width from the form once
    // that is taller than the area. With a frame of 1 px and a bar of 14 px the result is 16.
    const int iBar = cArea.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                         ? 0
                         : cArea.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cArea.verticalScrollBar());
    return 2 * cArea.frameWidth() + iBar;
}

// The scroll area nearest above the widget, up to the form.
const QWidget* enclosingArea(const QWidget& cWidget, const QWidget& cForm)
{
    for (const QWidget* p = cWidget.parentWidget(); p && p != &cForm; p = p->parentWidget()) {
        // Matches the abstract base class, so a list or text view on the way up counts as
        // enclosing too.
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return p;
    }
    return nullptr;
}

// The form's minimum width, widened by what the scroll areas inside it need
// beyond the little they would shrink to.
int formWidthToShow(const QWidget& cForm)
{
    int iInner = 0;
    // Areas lying inside another area are skipped here, because widthToShow() comes back to this
    // function for the form of the outer one. The largest single excess is added: an area that
    // needs 400 px and has a minimum hint of 75 px adds 325.
    for (const QScrollArea* pInner : cForm.findChildren<QScrollArea*>()) {
        if (!enclosingArea(*pInner, cForm))
            iInner = std::max(iInner, widthToShow(*pInner) - pInner->minimumSizeHint().width());
    }
    return cForm.minimumSizeHint().width() + iInner;
}

// How many pixels a button's or a label's text lacks in the control's width.
int textShortfall(const QWidget& cControl)
{
    // Zero or less means that the text fits; a label that wraps makes do with the width it has.
    if (const auto* pLabel = qobject_cast<const QLabel*>(&cControl))
        return pLabel->wordWrap() ? 0 : pLabel->sizeHint().width() - pLabel->width();
    const auto* pButton = qobject_cast<const QAbstractButton*>(&cControl);
    if (!pButton || pButton->text().isEmpty() || qobject_cast<const QToolButton*>(pButton))
        return 0;
    // The option carries the button's present rectangle, so the style answers with the room left
    // for the text at this size, after indicator and borders. A text of 90 px in contents of 70 px
    // lacks 20.
    QStyleOptionButton cOption;
    cOption.initFrom(pButton);
    cOption.text = pButton->text();
    QStyle::SubElement eRoom = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(pButton))
        eRoom = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(pButton))
        eRoom = QStyle::SE_RadioButtonContents;
    const int iRoom = pButton->style()->subElementRect(eRoom, &cOption, pButton).width();
    // TextShowMnemonic leaves the ampersand of a shortcut out of the measured width.
    return pButton->fontMetrics().size(Qt::TextShowMnemonic, pButton->text()).width() - iRoom;
}

} // namespace

void growToScrollContents(QWidget& cWindow, const QScrollArea& cArea)
{
    QWidget* pForm = cArea.widget();
    if (!pForm)
        return;
    measureAfresh(cWindow, *pForm);
    QSize cForm = pForm->sizeHint();
    // Wrapped text makes the height depend on the width, so the height is asked for at the width
    // the form is to get.
    if (pForm->hasHeightForWidth())
        cForm.setHeight(pForm->heightForWidth(cForm.width()));
    const int iFrame = 2 * cArea.frameWidth();
    QSize cNeeded = cForm + QSize(iFrame, iFrame);
    if (const QLayout* pLayout = cWindow.layout()) {
        const QMargins cMargins = pLayout->contentsMargins();
        cNeeded += QSize(cMargins.left() + cMargins.right(), cMargins.top() + cMargins.bottom());
    }
    const QScreen* pScreen = cWindow.screen() ? cWindow.screen() : QGuiApplication::primaryScreen();
    // On a screen too small for the form the window stops at the work area, and the scroll area
    // handles the rest.
    if (pScreen)
        cNeeded = cNeeded.boundedTo(pScreen->availableGeometry().size());
    // Width and height are treated separately: a window of 500 x 400 that needs 460 x 620 becomes
    // 500 x 620.
    cWindow.resize(cWindow.size().expandedTo(cNeeded));
}

int widthToShow(const QScrollArea& cArea)
{
    QWidget* pForm = cArea.widget();
    if (!pForm)
        return cArea.minimumSizeHint().width();
    measureAfresh(*cArea.window(), *pForm);
    return areaFrameWidth(cArea) + formWidthToShow(*pForm);
}

int widthToShowEntries(const QComboBox& cBox)
{
    const QFontMetrics cMetrics = cBox.fontMetrics();
    int iText = 0;
    bool bIcon = false;
    for (int i = 0; i < cBox.count(); ++i) {
        iText = std::max(iText, cMetrics.horizontalAdvance(cBox.itemText(i)));
        bIcon = bIcon || !cBox.itemIcon(i).isNull();
    }
    // One entry with an icon reserves the icon's width for all of them, as the widest text may
    // belong to any entry.
    if (bIcon)
        iText += cBox.iconSize().width() + 4;
    // The box draws its entry in the field beside frame and arrow, 1 px in
    // from either side; a probe rectangle gives what the style takes.
    QStyleOptionComboBox cOption;
    cOption.initFrom(&cBox);
    cOption.frame = cBox.hasFrame();
    const int iProbe = 1000;
    cOption.rect = QRect(0, 0, iProbe, cBox.height());
    const QRect cField = cBox.style()->subControlRect(QStyle::CC_ComboBox, &cOption, QStyle::SC_ComboBoxEditField, &cBox);
    // The probe less the field is what the style takes. If the field is 970 px of the 1000, a text
    // of 80 px gives 80 + 2 + 30 = 112.
    return iText + 2 + iProbe - cField.width();
}

void widenToEntries(const QList<QComboBox*>& lstBoxes, QWidget& cPage, int iPageMinWidth)
{
    // The boxes come first, since the layout's minimum below is computed from their minimum
    // widths. Without a layout the page itself keeps its width.
    for (QComboBox* pBox : lstBoxes)
        pBox->setMinimumWidth(widthToShowEntries(*pBox));
    if (QLayout* pLayout = cPage.layout()) {
        pLayout->invalidate();
        cPage.setMinimumWidth(std::max(iPageMinWidth, pLayout->minimumSize().width()));
    }
}

void widenToTexts(QWidget& cForm)
{
    cForm.ensurePolished();
    QList<QWidget*> lstControls = cForm.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // isHidden() is true only for a control hidden explicitly, so the controls of a form that has
    // not been shown yet still count.
    lstControls.erase(std::remove_if(lstControls.begin(), lstControls.end(),
                                     [](const QWidget* p) { return p->isWindow() || p->isHidden(); }),
                      lstControls.end());
    // From left to right, each control is widened at the place to which those before it have
    // already pushed it.
    std::stable_sort(lstControls.begin(), lstControls.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    int iRight = 0;
    for (const QWidget* pControl : qAsConst(lstControls))
        iRight = std::max(iRight, pControl->geometry().right());
    // QRect::right() is the last pixel inside, hence the 1: a form 300 px wide whose rightmost
    // control ends at pixel 289 has a margin of 10.
    const int iMargin = cForm.width() - 1 - iRight;
    for (QWidget* pControl : qAsConst(lstControls)) {
        const int iGrowth = textShortfall(*pControl);
        if (iGrowth <= 0)
            continue;
        // Taken before the resize; rows and sides are judged by where the control stood.
        const QRect cBefore = pControl->geometry();
        pControl->resize(pControl->width() + iGrowth, pControl->height());
        for (QWidget* pOther : qAsConst(lstControls)) {
            const QRect cOther = pOther->geometry();
            // Two controls share a row when their vertical extents overlap by at least one pixel.
            // One that starts at the same left edge is not moved.
            const bool bSameRow = cOther.top() <= cBefore.bottom() && cOther.bottom() >= cBefore.top();
            if (pOther != pControl && bSameRow && cOther.left() > cBefore.left())
                pOther->move(cOther.x() + iGrowth, cOther.y());
        }
    }
    iRight = 0;
    for (const QWidget* pControl : qAsConst(lstControls))
        iRight = std::max(iRight, pControl->geometry().right());
    // If the rightmost control now ends at pixel 309, the form above becomes 309 + 1 + 10 = 320 px
    // wide. A negative margin, from a control that reached past the edge, counts as 0.
    cForm.resize(std::max(cForm.width(), iRight + 1 + std::max(0, iMargin)), cForm.height());
}

void growToLayout(QWidget& cWindow)
{
    if (!cWindow.layout())
        return;
    measureAfresh(cWindow, cWindow);
    const QSize cNeeded = cWindow.layout()->totalMinimumSize();
    const bool bFixed = cWindow.minimumSize() == cWindow.maximumSize();
    // Equal minimum and maximum mark a fixed size. Both must rise together, or the old maximum
    // would hold the window below its new minimum.
    if (bFixed) {
        cWindow.setFixedSize(cWindow.minimumSize().expandedTo(cNeeded));
    } else {
        cWindow.setMinimumSize(cWindow.minimumSize().expandedTo(cNeeded));
        cWindow.resize(cWindow.size().expandedTo(cNeeded));
    }
}
