#pragma once

#include "CNumericFormat.h"

#include <QLineEdit>

class QMenu;

// One-line numeric entry: one value within a range, shown with an SI prefix
// and its unit, read back from typed entries (prefix letters, unit, decimal
// comma), clamped to the range and announced by valueUpdated() whenever it
// changes. The arrow keys and the wheel step the value by the place value of
// the digit at the cursor; the tool tip shows the range and the step.
//
// The value held is always the value of the text shown: every written text is
// read back, so the value never carries more digits than the field shows.
// The value last set or typed is kept as asked while a range limits what is
// shown; the tool tip then says so, and owners that store the field's value
// store the asked one, so that a wider range later gives it back. Every
// entry of the user is announced by askedUpdated(), also one that leaves the
// value shown as it was; a focus passing through the field is no entry. A
// value or range that the program sets while the user is typing leaves the
// typed text to be finished.
class QtNumericEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double doubleValue READ getDoubleValue)
    Q_PROPERTY(qlonglong longValue READ getLongValue)
    Q_PROPERTY(int intValue READ getIntValue)

public:
    explicit QtNumericEdit(QWidget *pParent = nullptr);
    ~QtNumericEdit() override;

    // Modes: each sets the unit, the format, the limits and the step, then the value.
    void setModeClock(double dMin, double dMax, double dVal, int iDecimals);
    void setModeInteger(long long lMin, long long lMax, long long lVal);
    void setModeLinVal(double dMin, double dMax, double dVal, int iDecimals, const QString &sSuffix,
                       bool bSIPrefixes);
    void setModePhase(double dMin, double dMax, double dVal, int iDecimals);
    void setModeTime(double dMin, double dMax, double dVal, int iDecimals);
    void setModePercent(double dMin, double dMax, double dVal, int iDecimals);
    void setModedB(double dMin, double dMax, double dVal, int iDecimals);

    double getDoubleValue() const { return m_dValue; }
    // The value last set or typed, before the range limited it.
    double getAskedValue() const { return m_dAsked; }
    // The range keeps the asked value from being shown.
    bool isLimited() const { return m_dAsked < m_dMin || m_dAsked > m_dMax; }
    // Rounded to the nearest integer, halves upward (-2.5 gives -2).
    long long getLongValue() const;
    int getIntValue() const;

    void setMinVal(double dMin);
    void setMaxVal(double dMax);
    double getMinVal() const { return m_dMin; }
    double getMaxVal() const { return m_dMax; }
    void setStepping(double dStep);
    double getStepping() const { return m_dStep; }
    // The step becomes the place value of the digit left of the cursor.
    void setStepFromCursor();
    void increaseValue();
    void decreaseValue();

    void setEnableSIPrefixPrint(bool bOn);
    void setDisableSmallSiPrefix(bool bOn);
    void setScientific(bool bOn);
    void setSuffix(const QString &sSuffix);
    QString getSuffix() const { return m_cFormat.suffix(); }
    // Decimals from 0 to 12; the value is rounded to them.
    void setMaxPrecision(int iDecimals);

    // The display text of a value, zero-filled while the field has the focus.
    QString fmtValue(double dValue) const;
    bool parseEntry(const QString &sText, double *pValue) const;
    bool parseEntry(const QString &sText, double dMin, double dMax, double *pValue) const;

    // Shows a text, keeping the cursor where it was; the value and the shown
    // text are untouched.
    void setText(const QString &sText);
    // Rebuilds the tool tip from the owner's text, the range, the step and
    // the asked value when the range limits it.
    void setToolTip();
    // The field's own context menu; the caller deletes it.
    QMenu *createStandardContextMenu();

signals:
    void valueUpdated(double dValue);
    // After every entry of the user: typed, stepped or set to a limit.
    void askedUpdated(double dAsked);

public slots:
    void setVal(double dMin, double dMax, double dVal);
    void setVal(double dVal);
    void setVal(long lVal);
    void setVal(int iVal);
    void setVal(qlonglong lVal);
    void setToolTip(QString sTT);

private slots:
    void editingFinished();
    void slotClear();
    void slotToMin();
    void slotToMax();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void focusInEvent(QFocusEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

private:
    void applyMode(const QString &sSuffix, bool bSIPrefixes, bool bNoSmallPrefixes, double dMin, double dMax,
                   double dVal, int iDecimals, double dStep);
    bool rangeDiffers(double dMin, double dMax) const;
    // Shows dVal limited to the range; the asked value stays.
    void showVal(double dVal);
    // Shows the text of the value, unless the user is typing over it: the
    // entry that the user finishes is then read as typed.
    void showText(const QString &sText);
    // The user's entry of dVal: set, then announced as asked.
    void takeEntry(double dVal);
    // The tool tip anew when the range limits the asked value or no longer does.
    void refreshLimit();
    // The value of a shown text (dFallback when it does not read), within the
    // range; a text that shows a limit gives the limit exactly.
    double readBack(const QString &sText, double dFallback) const;
    void rescaleBareNumber();

    CNumericFormat m_cFormat;
    QString m_sToolTip;
    bool m_bStepping;
    double m_dStep;
    double m_dMin;
    double m_dMax;
    double m_dValue;
    double m_dAsked;
    bool m_bLimitShown;
    QString m_sShown;
    bool m_bFocusClick;
    bool m_bToolTipRefresh;
};
