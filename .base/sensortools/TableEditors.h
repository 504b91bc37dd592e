#pragma once

#include <QComboBox>
#include <QObject>
#include <QSpinBox>
#include <QTimer>

// The combo-box editor of a table cell. The popup that opens when the editor
// is placed survives the first request to hide it (skipEvent), so that the
// click that opened the editor does not close it again.
class TableCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TableCombo(QWidget* pParent = nullptr);

    void hidePopup() override;
    // The next hidePopup() is ignored.
    void skipEvent();

private:
    bool m_bSkip = false;
};

// The spin-box editor of a table cell; the delegate knows its editors by this class.
class TableSpin : public QSpinBox
{
    Q_OBJECT

public:
    explicit TableSpin(QWidget* pParent = nullptr) : QSpinBox(pParent) {}
};

// Event filter of open spin and numeric editors: update() follows 500 ms (on
// the program clock's scale) after the last wheel turn or mouse-button release
// on the editor. Events pass on unconsumed.
class CSpinEventHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int s_iDelayMs = 500;

    CSpinEventHandler();
    ~CSpinEventHandler() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    void update();

private:
    QTimer m_cTimer;
};
