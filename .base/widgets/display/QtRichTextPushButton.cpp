/*
 * Switches between an ordinary push button and one with an HTML label, depending on m_bRich. For
 * HTML, paintEvent renders the label into a transparent pixmap, lets the style draw the button
 * from getStyleOption without text or icon, and then paints the icon and the label on top. The
 * order matters, since the style's drawing would cover them.
 */
#include "QtRichTextPushButton.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>

namespace {
// Space between the icon and the label.
constexpr int c_iIconGap = 4;
} // namespace

QtRichTextPushButton::QtRichTextPushButton(QWidget* pParent) : QPushButton(pParent), m_bRich(false) {}

QtRichTextPushButton::~QtRichTextPushButton() = default;

void QtRichTextPushButton::setHtml(const QString& sHtml)
{
    m_sHtml = sHtml;
    m_bRich = true;
    // The base class must hold no text while HTML is in use; text() then derives the label from
    // m_sHtml.
    QPushButton::setText(QString());
}

void QtRichTextPushButton::setText(const QString& sText)
{
    m_bRich = false;
    QPushButton::setText(sText);
}

QString QtRichTextPushButton::text() const
{
    if (!m_bRich)
        return QPushButton::text();
    QTextDocument cDoc;
    cDoc.setHtml(m_sHtml);
    return cDoc.toPlainText();
}

QStyleOptionButton QtRichTextPushButton::getStyleOption() const
{
    QStyleOptionButton cOption;
    cOption.initFrom(this);
    cOption.features = QStyleOptionButton::None;
    if (isFlat())
        cOption.features |= QStyleOptionButton::Flat;
    if (menu())
        cOption.features |= QStyleOptionButton::HasMenu;
    if (autoDefault() || isDefault())
        cOption.features |= QStyleOptionButton::AutoDefaultButton;
    if (isDefault())
        cOption.features |= QStyleOptionButton::DefaultButton;
    // The button keeps its pressed look while its menu is open.
    if (isDown() || (menu() && menu()->isVisible()))
        cOption.state |= QStyle::State_Sunken;
    if (isChecked())
        cOption.state |= QStyle::State_On;
    if (!isFlat() && !isDown())
        cOption.state |= QStyle::State_Raised;
    cOption.text = QString();
    cOption.icon = icon();
    cOption.iconSize = iconSize();
    cOption.palette = palette();
    return cOption;
}

void QtRichTextPushButton::paintEvent(QPaintEvent* pEvent)
{
    if (!m_bRich) {
        QPushButton::paintEvent(pEvent);
        return;
    }
    QStylePainter cPainter(this);
    const int iW = width();
    const int iH = height();

    const QColor cText = palette().color(QPalette::WindowText);
    QTextDocument cDoc;
    // Has to precede setHtml, because a default style sheet applies only to HTML set after it. The
    // made-up tag green colours the text it encloses.
    cDoc.setDefaultStyleSheet(QString("body, p { color: ") + cText.name() + "; }  green { color: #00d000; }");
    cDoc.setHtml(m_sHtml);
    QPixmap cLabel(int(cDoc.size().width()), int(cDoc.size().height()));
    // A new pixmap has undefined content until it is filled.
    cLabel.fill(Qt::transparent);
    {
        // The sheet does not reach text outside a paragraph; the paint
        // context's text colour does.
        QPainter cLabelPainter(&cLabel);
        QAbstractTextDocumentLayout::PaintContext cContext;
        cContext.palette.setColor(QPalette::Text, cText);
        cContext.clip = QRectF(cLabel.rect());
        cLabelPainter.setClipRect(cContext.clip);
        cDoc.documentLayout()->draw(&cLabelPainter, cContext);
    }

    // Moves the label right by half the icon width plus half the gap, so that icon and label are
    // centred together. A 100 px button with a 16 px icon has its label centre at 60; a 40 px
    // label then starts at 40 and the icon at 20.
    const int iCentre = icon().isNull() ? iW / 2 - 1 : iW / 2 + iconSize().width() / 2 + 2;
    const int iX = iCentre - cLabel.width() / 2;
    const int iY = iH / 2 - cLabel.height() / 2;
    // The style would centre the icon of a button without text, under the
    // label; it stands left of the label instead.
    QStyleOptionButton cOption = getStyleOption();
    cOption.icon = QIcon();
    cPainter.drawControl(QStyle::CE_PushButton, cOption);
    if (!icon().isNull()) {
        const QIcon::Mode eMode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap cIcon = icon().pixmap(iconSize(), eMode, isChecked() ? QIcon::On : QIcon::Off);
        // The pixmap may hold more device pixels than the icon's logical size, so the size is
        // divided by the ratio before it is used for placement.
        const QSize cIconSize = cIcon.size() / cIcon.devicePixelRatio();
        // A label too wide for the button would push the icon past the left edge; it stops at 0.
        const int iIconX = std::max(0, iX - c_iIconGap - cIconSize.width());
        cPainter.drawPixmap(iIconX, iH / 2 - cIconSize.height() / 2, cIcon);
    }
    cPainter.drawPixmap(iX, iY, cLabel);
}
