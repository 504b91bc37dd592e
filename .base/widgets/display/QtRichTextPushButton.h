#pragma once

#include <QPushButton>
#include <QStyleOptionButton>

// A push button whose label may be HTML. With HTML the style draws the button
// without text and the label, rendered by a QTextDocument in the application
// font, is painted over it; with plain text it is an ordinary QPushButton.
// The HTML never enlarges the size hint: callers size the button themselves.
class QtRichTextPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QtRichTextPushButton(QWidget* pParent = nullptr);
    ~QtRichTextPushButton() override;

    void setHtml(const QString& sHtml);
    // Back to a plain button; hides QAbstractButton::setText.
    void setText(const QString& sText);
    // The label as plain text, markup removed.
    QString text() const;
    // The option the button is drawn with: the button's state, its icon, no text.
    QStyleOptionButton getStyleOption() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_sHtml;
    bool m_bRich;
};
