#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <cmath>

// What a user would find cut off in a shown window, laid out with the fonts
// of the machine. Each check returns one line for every fault it finds; the
// ones that a test compares with QString() return the lines joined, so that
// the failure names them all.
namespace LayoutCheck {

// "QPushButton pb_load" or, for an unnamed widget, its class and its nearest named ancestor.
inline QString nameOf(const QWidget* pWidget)
{
    QString sName = QLatin1String(pWidget->metaObject()->className());
    const QWidget* pNamed = pWidget;
    while (pNamed && pNamed->objectName().isEmpty())
        pNamed = pNamed->parentWidget();
    if (pNamed == pWidget)
        return sName + QLatin1Char(' ') + pWidget->objectName();
    return pNamed ? sName + QStringLiteral(" in ") + pNamed->objectName() : sName;
}

// The line for a text that needs more room than its widget gives it.
inline QString cutText(const QWidget* pWidget, const QString& sText, int iNeeded, int iRoom)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4 px").arg(nameOf(pWidget), sText).arg(iNeeded).arg(iRoom);
}

// The descendants of cRoot of type T that the user sees.
template <typename T>
QList<T*> shown(const QWidget& cRoot)
{
    QList<T*> lst;
    for (T* pWidget : cRoot.findChildren<T*>()) {
        if (pWidget->isVisibleTo(&cRoot) && pWidget->width() > 0)
            lst << pWidget;
    }
    return lst;
}

// Scroll areas that show a horizontal scroll bar, or with Qt::Vertical, a
// vertical one that hides part of the content.
inline QStringList scrollBars(const QWidget& cRoot, Qt::Orientations eWhich = Qt::Horizontal)
{
    QStringList lst;
    QList<QAbstractScrollArea*> lstAreas = shown<QAbstractScrollArea>(cRoot);
    if (auto* pRoot = qobject_cast<QAbstractScrollArea*>(const_cast<QWidget*>(&cRoot)))
        lstAreas.prepend(pRoot);
    for (QAbstractScrollArea* pArea : lstAreas) {
        if ((eWhich & Qt::Horizontal) && pArea->horizontalScrollBar()->isVisibleTo(&cRoot))
            lst << QStringLiteral("%1 shows a horizontal scroll bar (%2 px wide, content needs %3 px)")
                       .arg(nameOf(pArea))
                       .arg(pArea->viewport()->width())
                       .arg(pArea->viewport()->width() + pArea->horizontalScrollBar()->maximum());
        if ((eWhich & Qt::Vertical) && pArea->verticalScrollBar()->isVisibleTo(&cRoot) &&
            pArea->verticalScrollBar()->maximum() > 0)
            lst << QStringLiteral("%1 shows a vertical scroll bar (%2 px high, content needs %3 px)")
                       .arg(nameOf(pArea))
                       .arg(pArea->viewport()->height())
                       .arg(pArea->viewport()->height() + pArea->verticalScrollBar()->maximum());
    }
    return lst;
}

// Push buttons, check boxes and radio buttons whose text is wider than the
// room their style leaves for it.
inline QStringList buttonTexts(const QWidget& cRoot)
{
    QStringList lst;
    for (QAbstractButton* pButton : shown<QAbstractButton>(cRoot)) {
        if (pButton->text().isEmpty() || qobject_cast<QToolButton*>(pButton))
            continue;
        QStyleOptionButton cOption;
        cOption.initFrom(pButton);
        cOption.text = pButton->text();
        cOption.icon = pButton->icon();
        cOption.iconSize = pButton->iconSize();
        QStyle::SubElement eContents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(pButton))
            eContents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(pButton))
            eContents = QStyle::SE_RadioButtonContents;
        const int iRoom = pButton->style()->subElementRect(eContents, &cOption, pButton).width();
        int iNeeded = pButton->fontMetrics().size(Qt::TextShowMnemonic, pButton->text()).width();
        if (!cOption.icon.isNull() && eContents == QStyle::SE_PushButtonContents)
            iNeeded += cOption.iconSize.width() + 4;
        if (iNeeded > iRoom)
            lst << cutText(pButton, pButton->text(), iNeeded, iRoom);
    }
    return lst;
}

// Labels on one line whose text is wider than the label.
inline QStringList labelTexts(const QWidget& cRoot)
{
    QStringList lst;
    for (QLabel* pLabel : shown<QLabel>(cRoot)) {
        const QString sText = pLabel->text();
        if (sText.isEmpty() || pLabel->wordWrap())
            continue;
        int iNeeded = 0;
        const bool bRich = pLabel->textFormat() == Qt::RichText ||
                           (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(sText));
        if (bRich) {
            QTextDocument cDocument;
            cDocument.setDocumentMargin(0);
            cDocument.setDefaultFont(pLabel->font());
            cDocument.setHtml(sText);
            iNeeded = int(std::ceil(cDocument.idealWidth()));
        } else {
            iNeeded = pLabel->fontMetrics().size(pLabel->buddy() ? Qt::TextShowMnemonic : 0, sText).width();
        }
        const int iRoom = pLabel->contentsRect().width() - 2 * pLabel->margin() - std::max(0, pLabel->indent());
        if (iNeeded > iRoom)
            lst << cutText(pLabel, sText, iNeeded, iRoom);
    }
    return lst;
}

// Combo boxes that show only part of their current entry. A box that is not
// editable draws its entry clipped to its field, 1 px in from either side.
inline QStringList comboTexts(const QWidget& cRoot)
{
    QStringList lst;
    for (QComboBox* pBox : shown<QComboBox>(cRoot)) {
        const QString sText = pBox->currentText();
        if (sText.isEmpty() || pBox->isEditable())
            continue;
        QStyleOptionComboBox cOption;
        cOption.initFrom(pBox);
        cOption.frame = pBox->hasFrame();
        cOption.currentText = sText;
        cOption.currentIcon = pBox->itemIcon(pBox->currentIndex());
        cOption.iconSize = pBox->iconSize();
        int iRoom = pBox->style()->subControlRect(QStyle::CC_ComboBox, &cOption, QStyle::SC_ComboBoxEditField, pBox).width() - 2;
        if (!cOption.currentIcon.isNull())
            iRoom -= cOption.iconSize.width() + 4;
        const int iNeeded = pBox->fontMetrics().horizontalAdvance(sText);
        if (iNeeded > iRoom)
            lst << cutText(pBox, sText, iNeeded, iRoom);
    }
    return lst;
}

// Line edits, spin boxes' included, that show only part of their text.
inline QStringList lineEditTexts(const QWidget& cRoot)
{
    QStringList lst;
    for (QLineEdit* pEdit : shown<QLineEdit>(cRoot)) {
        if (pEdit->text().isEmpty() || pEdit->echoMode() != QLineEdit::Normal)
            continue;
        QStyleOptionFrame cOption;
        cOption.initFrom(pEdit);
        cOption.lineWidth = pEdit->hasFrame() ? pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &cOption, pEdit) : 0;
        const QMargins cMargins = pEdit->textMargins();
        // QLineEdit keeps 2 px free on either side of its text.
        const int iRoom = pEdit->style()->subElementRect(QStyle::SE_LineEditContents, &cOption, pEdit).width() -
                          cMargins.left() - cMargins.right() - 4;
        const int iNeeded = pEdit->fontMetrics().horizontalAdvance(pEdit->text());
        if (iNeeded > iRoom)
            lst << cutText(pEdit, pEdit->text(), iNeeded, iRoom);
    }
    return lst;
}

// Tab bars too narrow for their tabs, which then show scroll arrows.
inline QStringList tabBars(const QWidget& cRoot)
{
    QStringList lst;
    for (QTabBar* pBar : shown<QTabBar>(cRoot)) {
        for (QToolButton* pArrow : pBar->findChildren<QToolButton*>()) {
            if (pArrow->isVisibleTo(pBar)) {
                lst << QStringLiteral("%1 shows scroll arrows (%2 px wide, its tabs need %3 px)")
                           .arg(nameOf(pBar->parentWidget()))
                           .arg(pBar->width())
                           .arg(pBar->sizeHint().width());
                break;
            }
        }
    }
    return lst;
}

// Column headers whose section is narrower than its text with the style's margins.
inline QStringList headerTexts(const QWidget& cRoot)
{
    QStringList lst;
    for (QHeaderView* pHeader : shown<QHeaderView>(cRoot)) {
        if (pHeader->orientation() != Qt::Horizontal || !pHeader->model())
            continue;
        const int iMargins = 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
        for (int i = 0; i < pHeader->count(); ++i) {
            if (pHeader->isSectionHidden(i))
                continue;
            const QString sText = pHeader->model()->headerData(i, Qt::Horizontal).toString();
            const int iNeeded = pHeader->fontMetrics().horizontalAdvance(sText) + iMargins;
            if (!sText.isEmpty() && iNeeded > pHeader->sectionSize(i))
                lst << cutText(pHeader, sText, iNeeded, pHeader->sectionSize(i));
        }
    }
    return lst;
}

// Widgets that stick out of their parent, where nothing scrolls them into view.
inline QStringList clippedWidgets(const QWidget& cRoot)
{
    QStringList lst;
    for (QWidget* pWidget : shown<QWidget>(cRoot)) {
        QWidget* pParent = pWidget->parentWidget();
        if (!pParent || pWidget->isWindow() || qobject_cast<QAbstractScrollArea*>(pParent->parentWidget()))
            continue;
        // An empty label only holds its column's width; nothing of it can be cut.
        const QLabel* pLabel = qobject_cast<const QLabel*>(pWidget);
        if (pLabel && pLabel->text().isEmpty() && pLabel->pixmap(Qt::ReturnByValue).isNull())
            continue;
        if (!pParent->rect().contains(pWidget->geometry()))
            lst << QStringLiteral("%1 at (%2, %3) %4 x %5 sticks out of %6 (%7 x %8)")
                       .arg(nameOf(pWidget))
                       .arg(pWidget->x())
                       .arg(pWidget->y())
                       .arg(pWidget->width())
                       .arg(pWidget->height())
                       .arg(nameOf(pParent))
                       .arg(pParent->width())
                       .arg(pParent->height());
    }
    return lst;
}

// Everything above: a window that shows all its controls has none of them.
inline QString cutOff(const QWidget& cRoot, Qt::Orientations eScrollBars = Qt::Horizontal)
{
    return (scrollBars(cRoot, eScrollBars) + buttonTexts(cRoot) + labelTexts(cRoot) + lineEditTexts(cRoot) +
            tabBars(cRoot) + clippedWidgets(cRoot))
        .join(QLatin1Char('\n'));
}

// A window whose frame leaves its work area: the screen's available geometry,
// or for a sub-window the viewport of its MDI area.
inline QString outsideWorkArea(const QWidget& cWindow)
{
    QRect cArea;
    QRect cFrame = cWindow.frameGeometry();
    if (const auto* pSub = qobject_cast<const QMdiSubWindow*>(&cWindow)) {
        cArea = pSub->mdiArea() ? pSub->mdiArea()->viewport()->rect() : QRect();
        cFrame = pSub->geometry();
    } else {
        const QScreen* pScreen = cWindow.screen() ? cWindow.screen() : QGuiApplication::primaryScreen();
        cArea = pScreen->availableGeometry();
    }
    if (cArea.contains(cFrame))
        return QString();
    return QStringLiteral("%1's frame (%2, %3) %4 x %5 leaves the work area (%6, %7) %8 x %9")
        .arg(nameOf(&cWindow))
        .arg(cFrame.x())
        .arg(cFrame.y())
        .arg(cFrame.width())
        .arg(cFrame.height())
        .arg(cArea.x())
        .arg(cArea.y())
        .arg(cArea.width())
        .arg(cArea.height());
}

// Rectangles of painted texts that overlap or touch, by index.
inline QString touching(const QList<QRect>& lstRects)
{
    QStringList lst;
    const auto text = [](const QRect& r) {
        return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (int i = 0; i < lstRects.size(); ++i) {
        for (int j = i + 1; j < lstRects.size(); ++j) {
            if (lstRects.at(i).adjusted(0, 0, 1, 1).intersects(lstRects.at(j)))
                lst << QStringLiteral("label %1 %2 touches label %3 %4")
                           .arg(i)
                           .arg(text(lstRects.at(i)))
                           .arg(j)
                           .arg(text(lstRects.at(j)));
        }
    }
    return lst.join(QLatin1Char('\n'));
}

} // namespace LayoutCheck
