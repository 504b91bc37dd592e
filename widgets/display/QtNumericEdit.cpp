/*
 * Edits a number within a range as text with a unit, and steps it by keys, wheel or menu. The
 * value held is read back from the text shown, so the two agree, while m_dAsked keeps what was
 * last asked for. Values set by the program go through setVal and showVal, commands through
 * takeEntry, and typed text through editingFinished. showText leaves unfinished typing alone until
 * it is completed or a command replaces it. valueUpdated reports a changed value, and askedUpdated
 * follows an entry taken from the user.
 */
#include "QtNumericEdit.h"

#include "Tracer.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QWheelEvent>

#include <cmath>

namespace {

// 10^k with k the logarithm truncated toward zero.
double decadeOf(double dMagnitude)
{
    // 250 gives 100, but 0.05 gives 0.1, as -1.3 truncates to -1. The magnitude must be above
    // zero, which the callers check first, since the logarithm of 0 fits no integer.
    return std::pow(10.0, static_cast<int>(std::log10(dMagnitude)));
}

} // namespace

QtNumericEdit::QtNumericEdit(QWidget *pParent)
    : QLineEdit(pParent),
      m_bStepping(false),
      m_dStep(0.0),
      m_dMin(0.0),
      m_dMax(100.0),
      m_dValue(0.0),
      m_dAsked(0.0),
      m_bLimitShown(false),
      m_bFocusClick(false),
      m_bToolTipRefresh(true)
{
    m_sShown = fmtValue(m_dValue);
    setText(m_sShown);
    // Both names are editingFinished: the signal of the base class drives the slot of this class,
    // which hides it.
    connect(this, &QLineEdit::editingFinished, this, &QtNumericEdit::editingFinished);
    setFocusPolicy(Qt::WheelFocus);
}

QtNumericEdit::~QtNumericEdit() = default;

void QtNumericEdit::applyMode(const QString &sSuffix, bool bSIPrefixes, bool bNoSmallPrefixes, double dMin,
                              double dMax, double dVal, int iDecimals, double dStep)
{
    const bool bRangeChanged = rangeDiffers(dMin, dMax);
    m_cFormat.setSuffix(sSuffix);
    m_cFormat.setScientific(false);
    m_cFormat.setSIPrefixes(bSIPrefixes);
    m_cFormat.setNoSmallPrefixes(bNoSmallPrefixes);
    m_cFormat.setDecimals(iDecimals);
    m_dMin = dMin;
    m_dMax = dMax;
    m_bStepping = true;
    m_dStep = dStep;
    // The format and the range must be in place by now, since setVal clamps, formats and reads
    // back with them.
    setVal(dVal);
    // showVal lowers the refresh flag, so a changed range can raise it only after setVal.
    if (bRangeChanged)
        m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setModeClock(double dMin, double dMax, double dVal, int iDecimals)
{
    applyMode(QStringLiteral("Hz"), true, true, dMin, dMax, dVal, iDecimals, dMin <= 0.0 ? 1.0 : decadeOf(dMin));
}

void QtNumericEdit::setModeInteger(long long lMin, long long lMax, long long lVal)
{
    applyMode(QString(), false, true, double(lMin), double(lMax), double(lVal), 0, 1.0);
}

void QtNumericEdit::setModeLinVal(double dMin, double dMax, double dVal, int iDecimals, const QString &sSuffix,
                                  bool bSIPrefixes)
{
    const bool bNoValue = std::fabs(dVal) <= 1e-12;
    double dStep = 1.0;
    // The step is the decade of a tenth of the value, or of the maximum where the value is zero:
    // 250 gives decadeOf(25) = 10, and 0 with a maximum of 500 gives decadeOf(50) = 10. With both
    // zero it stays 1.
    if (!bNoValue || std::fabs(dMax) > 1e-12)
        dStep = decadeOf(std::fabs(bNoValue ? dMax : dVal) / 10.0);
    applyMode(sSuffix, bSIPrefixes, false, dMin, dMax, dVal, iDecimals, dStep);
}

void QtNumericEdit::setModePhase(double dMin, double dMax, double dVal, int iDecimals)
{
    applyMode(QString(QChar(0x00B0)), false, false, dMin, dMax, dVal, iDecimals, 1.0);
}

void QtNumericEdit::setModeTime(double dMin, double dMax, double dVal, int iDecimals)
{
    applyMode(QStringLiteral("s"), true, false, dMin, dMax, dVal, iDecimals, 1.0);
}

void QtNumericEdit::setModePercent(double dMin, double dMax, double dVal, int iDecimals)
{
    applyMode(QStringLiteral("%"), false, false, dMin, dMax, dVal, iDecimals, 1.0);
}

void QtNumericEdit::setModedB(double dMin, double dMax, double dVal, int iDecimals)
{
    applyMode(QStringLiteral("dB"), false, false, dMin, dMax, dVal, iDecimals, 1.0);
}

long long QtNumericEdit::getLongValue() const
{
    // Halves round up: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<long long>(std::floor(m_dValue + 0.5));
}

int QtNumericEdit::getIntValue() const
{
    return static_cast<int>(getLongValue());
}

bool QtNumericEdit::rangeDiffers(double dMin, double dMax) const
{
    return !CNumericFormat::isEqual(dMin, m_dMin) || !CNumericFormat::isEqual(dMax, m_dMax);
}

// Takes the value from its text, so that 1.23456 shown as 1.23 is held as 1.23. The fallback
// serves a text that cannot be parsed.
double QtNumericEdit::readBack(const QString &sText, double dFallback) const
{
    double dRead = 0.0;
    if (!parseEntry(sText, &dRead))
        dRead = dFallback;
    // A text that shows a limit stands for the limit itself, which the owner's
    // range check takes; a read-back a rounding beyond the range is the limit.
    // The maximum first, as the clamp of a crossed range takes it.
    if (dRead >= m_dMax || CNumericFormat::isEqual(dRead, m_dMax))
        return m_dMax;
    if (dRead <= m_dMin || CNumericFormat::isEqual(dRead, m_dMin))
        return m_dMin;
    return dRead;
}

void QtNumericEdit::setVal(double dVal)
{
    if (std::isnan(dVal))
        return;
    if (std::isfinite(dVal))
        m_dAsked = dVal;
    showVal(dVal);
    refreshLimit();
}

// Rebuilds the tooltip only when the note about a limited value has to appear or go, judged
// against what setToolTip last wrote.
void QtNumericEdit::refreshLimit()
{
    if (isLimited() == m_bLimitShown)
        return;
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::showVal(double dVal)
{
    // Not a number, or infinite beyond an open limit: no text could show it.
    if (std::isnan(dVal))
        return;
    m_bToolTipRefresh = false;
    // With crossed limits the maximum wins: a range of 10 to 5 gives 5.
    const double dClamped = std::min(m_dMax, std::max(m_dMin, dVal));
    if (std::isinf(dClamped))
        return;
    const QString sText = fmtValue(dClamped);
    const double dOld = m_dValue;
    // Read back even when the text stays: a limit moved by a rounding moves
    // the value of the same text.
    m_dValue = readBack(sText, dClamped);
    // Compared with the text the program last set, not with text(), which may hold unfinished
    // typing.
    if (sText != m_sShown) {
        m_sShown = sText;
        m_bToolTipRefresh = true;
        showText(sText);
    }
    if (!CNumericFormat::isEqual(m_dValue, dOld))
        emit valueUpdated(m_dValue);
}

void QtNumericEdit::setVal(double dMin, double dMax, double dVal)
{
    const bool bRangeChanged = rangeDiffers(dMin, dMax);
    m_dMin = dMin;
    m_dMax = dMax;
    setVal(dVal);
    if (bRangeChanged)
        m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setVal(long lVal)
{
    setVal(double(lVal));
}

void QtNumericEdit::setVal(int iVal)
{
    setVal(double(iVal));
}

void QtNumericEdit::setVal(qlonglong lVal)
{
    setVal(double(lVal));
}

// Shared by the key, wheel and menu commands. With the modified flag still set, showText would
// keep the typed text in place of the new value. askedUpdated goes out even if the value held did
// not change.
void QtNumericEdit::takeEntry(double dVal)
{
    // The command replaces what was typed before it.
    setModified(false);
    setVal(dVal);
    emit askedUpdated(m_dAsked);
}

void QtNumericEdit::slotToMin()
{
    takeEntry(m_dMin);
}

void QtNumericEdit::slotToMax()
{
    takeEntry(m_dMax);
}

void QtNumericEdit::increaseValue()
{
    setStepFromCursor();
    // A step onto the limit may come out a rounding beyond it.
    const double dTarget = m_dValue + m_dStep;
    // A step past the limit is not taken at all, rather than cut short: 95 + 10 with a maximum of
    // 100 stays at 95.
    if (dTarget <= m_dMax || CNumericFormat::isEqual(dTarget, m_dMax))
        takeEntry(std::min(dTarget, m_dMax));
}

void QtNumericEdit::decreaseValue()
{
    setStepFromCursor();
    const double dTarget = m_dValue - m_dStep;
    if (dTarget >= m_dMin || CNumericFormat::isEqual(dTarget, m_dMin))
        takeEntry(std::max(dTarget, m_dMin));
}

void QtNumericEdit::setMinVal(double dMin)
{
    // A limit a rounding away is still taken: the owner checks against it.
    if (dMin == m_dMin)
        return;
    const bool bMoved = !CNumericFormat::isEqual(dMin, m_dMin);
    m_dMin = dMin;
    // showVal, unlike setVal, leaves m_dAsked alone: a 5 raised to a new minimum of 10 is still
    // remembered as asked. Lowering the minimum again does not bring the 5 back.
    if (dMin > m_dValue)
        showVal(dMin);
    if (!bMoved)
        return;
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setMaxVal(double dMax)
{
    if (dMax == m_dMax)
        return;
    const bool bMoved = !CNumericFormat::isEqual(dMax, m_dMax);
    m_dMax = dMax;
    if (m_dValue > dMax)
        showVal(dMax);
    if (!bMoved)
        return;
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setStepping(double dStep)
{
    if (std::fabs(dStep) <= 1e-12 || CNumericFormat::isEqual(dStep, m_dStep))
        return;
    m_dStep = dStep;
    m_bStepping = true;
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setEnableSIPrefixPrint(bool bOn)
{
    m_cFormat.setSIPrefixes(bOn);
}

void QtNumericEdit::setDisableSmallSiPrefix(bool bOn)
{
    m_cFormat.setNoSmallPrefixes(bOn);
}

void QtNumericEdit::setScientific(bool bOn)
{
    m_cFormat.setScientific(bOn);
    m_sShown = fmtValue(m_dValue);
    showText(m_sShown);
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setSuffix(const QString &sSuffix)
{
    if (sSuffix == m_cFormat.suffix())
        return;
    m_cFormat.setSuffix(sSuffix);
    m_sShown = fmtValue(m_dValue);
    showText(m_sShown);
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setMaxPrecision(int iDecimals)
{
    if (iDecimals < 0 || iDecimals > 12 || iDecimals == m_cFormat.decimals())
        return;
    m_cFormat.setDecimals(iDecimals);
    const QString sText = fmtValue(m_dValue);
    if (sText == m_sShown)
        return;
    // Digits dropped from the text are gone from the value too: 1.2345 cut to 1.23 stays 1.23 when
    // the precision is raised again.
    m_dValue = readBack(sText, m_dValue);
    m_sShown = sText;
    showText(sText);
    emit valueUpdated(m_dValue);
}

QString QtNumericEdit::fmtValue(double dValue) const
{
    return m_cFormat.fmtValue(dValue, hasFocus());
}

bool QtNumericEdit::parseEntry(const QString &sText, double *pValue) const
{
    return m_cFormat.parseEntry(sText, pValue);
}

bool QtNumericEdit::parseEntry(const QString &sText, double dMin, double dMax, double *pValue) const
{
    return m_cFormat.parseEntry(sText, dMin, dMax, pValue);
}

// QLineEdit::setText puts the cursor at the end and clears the modified flag. The old position is
// restored where the new text is longer than that, so that stepping can go on from the same spot.
void QtNumericEdit::setText(const QString &sText)
{
    const int iCursor = cursorPosition();
    QLineEdit::setText(sText);
    if (iCursor < sText.size())
        setCursorPosition(iCursor);
}

void QtNumericEdit::showText(const QString &sText)
{
    if (!isModified())
        setText(sText);
}

void QtNumericEdit::setToolTip(QString sTT)
{
    m_sToolTip = sTT;
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::setToolTip()
{
    if (!m_bToolTipRefresh)
        return;
    QString sTip = m_sToolTip;
    if (!sTip.isEmpty())
        sTip += QLatin1Char('\n');
    sTip += QStringLiteral(" Min = ") + fmtValue(m_dMin) + QStringLiteral("\n Max = ") + fmtValue(m_dMax);
    if (m_bStepping)
        sTip += QStringLiteral("\n Step = ") + fmtValue(m_dStep);
    m_bLimitShown = isLimited();
    if (m_bLimitShown)
        sTip += tr("\n Limited to the range; asked: %1").arg(fmtValue(m_dAsked).trimmed());
    QLineEdit::setToolTip(sTip);
}

void QtNumericEdit::setStepFromCursor()
{
    const QString sText = text();
    static const QRegularExpression s_cNumberChar(QStringLiteral("[\\d\\.\\+\\-eE]"));
    const int iEnd = sText.lastIndexOf(s_cNumberChar) + 1;
    if (iEnd == 0)
        return;
    int iDot = sText.indexOf(QLatin1Char('.'));
    // Without a point the number is read as if one followed it: "250" with the cursor behind the 2
    // gives 100.
    if (iDot < 0)
        iDot = iEnd;
    const int iCursor = qMin(cursorPosition(), iEnd);

    // The place value of the digit left of the cursor; the point has none.
    double dPlace = std::pow(10.0, iDot - iCursor);
    if (dPlace < 1.0)
        dPlace *= 10.0;

    // What follows the number: the prefix and the unit.
    const QString sSimplified = sText.simplified();
    int iRest = 0;
    while (iRest < sSimplified.size()
           && (sSimplified.at(iRest).isNumber() || QStringLiteral("+-.eE ").contains(sSimplified.at(iRest))))
        ++iRest;

    double dStep = 0.0;
    parseEntry(QString::number(dPlace, 'g', 6) + sSimplified.mid(iRest), &dStep);
    m_dStep = std::fabs(dStep);
    m_bToolTipRefresh = true;
    setToolTip();
}

void QtNumericEdit::editingFinished()
{
    // Unmodified, the text is the one the field showed: no entry.
    const bool bEntry = isModified();
    double dRead = 0.0;
    if (!parseEntry(text(), m_dMin, m_dMax, &dRead)) {
        setText(m_sShown);
        Tracer::Debug(QStringLiteral("  Invalid input. Restoring previous value."));
        return;
    }
    if (!bEntry) {
        // Also typing undone after the program set a value: the value held is shown.
        setText(fmtValue(m_dValue));
        return;
    }
    const QString sText = fmtValue(dRead);
    // This also clears the modified flag, so the same text is not taken as an entry twice.
    setText(sText);
    // A typed value is asked as it is, also when it is the one shown.
    m_dAsked = readBack(sText, dRead);
    refreshLimit();
    if (!CNumericFormat::isEqual(dRead, m_dValue)) {
        const QString sPrevious = m_sShown;
        m_dValue = m_dAsked;
        m_sShown = sText;
        Tracer::Debug(QStringLiteral("QtNumericEdit('%1')::editingFinished(): update %2 to %3")
                          .arg(objectName(), sPrevious, sText));
        emit valueUpdated(m_dValue);
    }
    emit askedUpdated(m_dAsked);
}

// Empties only the text. The value stays, and finishing the edit without typing puts its text
// back.
void QtNumericEdit::slotClear()
{
    setText(QString());
}

// A bare number typed on Return or Enter is taken in the prefix shown, so that
// typing 3 in a field showing 2.5 kHz gives 3 kHz.
void QtNumericEdit::rescaleBareNumber()
{
    const QString &sSuffix = m_cFormat.suffix();
    if (sSuffix.isEmpty() || sSuffix == QLatin1String("m"))
        return;
    QString sEntry = text().simplified();
    const bool bNegative = sEntry.startsWith(QLatin1Char('-'));
    if (bNegative)
        sEntry.remove(0, 1);
    if (sEntry.endsWith(sSuffix, Qt::CaseInsensitive) || CNumericFormat::indexOfPrefixLetter(sEntry) >= 0)
        return;

    bool bOk = false;
    const double dNumber = sEntry.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&bOk);
    if (!bOk)
        return;
    // With 2.5 kHz held the exponent is 3, so 3 becomes 3000, written without a prefix and to six
    // significant digits for editingFinished to parse.
    const double dScaled = dNumber * std::pow(10.0, m_cFormat.prefixExponent(m_dValue));
    setText(QString::number(bNegative ? -dScaled : dScaled, 'g', 6));
    // Still the user's entry.
    setModified(true);
}

void QtNumericEdit::keyPressEvent(QKeyEvent *pEvent)
{
    const int iKey = pEvent->key();
    // This has to come before the base class handles the key, as that emits editingFinished, which
    // parses the text.
    if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter)
        rescaleBareNumber();

    if (!m_bStepping || isReadOnly()) {
        QLineEdit::keyPressEvent(pEvent);
    } else {
        switch (iKey) {
        case Qt::Key_Home:
            setCursorPosition(1);
            break;
        case Qt::Key_Up:
            increaseValue();
            pEvent->accept();
            break;
        case Qt::Key_Down:
            decreaseValue();
            pEvent->accept();
            break;
        default:
            QLineEdit::keyPressEvent(pEvent);
            break;
        }
    }
    // The key may have moved the cursor or changed the text, so the step is worked out again.
    setStepFromCursor();
}

void QtNumericEdit::wheelEvent(QWheelEvent *pEvent)
{
    if (isReadOnly())
        return;
    const QPoint cAngle = pEvent->angleDelta();
    // The larger axis counts, so a sideways wheel steps too. One event makes one step, whatever
    // its angle.
    const int iDelta = qAbs(cAngle.y()) >= qAbs(cAngle.x()) ? cAngle.y() : cAngle.x();
    if (!m_bStepping || iDelta == 0) {
        pEvent->ignore();
        return;
    }
    if (iDelta > 0)
        increaseValue();
    else
        decreaseValue();
    pEvent->accept();
}

void QtNumericEdit::focusInEvent(QFocusEvent *pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    m_bFocusClick = true;
    // The value shown zero-filled; the asked value stays.
    showVal(m_dValue);
    selectAll();
    pEvent->accept();
    // selectAll leaves the cursor at the end, so the step starts as the place of the last digit:
    // 10 for "2.50 kHz".
    setStepFromCursor();
}

void QtNumericEdit::mousePressEvent(QMouseEvent *pEvent)
{
    QLineEdit::mousePressEvent(pEvent);
    // The base class drops the selection on a press, so the first click after gaining focus has to
    // select again; later ones just place the cursor.
    if (m_bFocusClick) {
        selectAll();
        m_bFocusClick = false;
    }
    setStepFromCursor();
}

void QtNumericEdit::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    QLineEdit::mouseDoubleClickEvent(pEvent);
    selectAll();
}

// Hides the base class's menu of the same name. The caller is to delete the menu; the parent only
// covers the case that the field goes first.
QMenu *QtNumericEdit::createStandardContextMenu()
{
    QMenu *pMenu = new QMenu(this);
    connect(pMenu->addAction(QCoreApplication::translate("QLineEdit", "Clear All")), &QAction::triggered, this,
            &QtNumericEdit::slotClear);
    pMenu->addSeparator();
    connect(pMenu->addAction(QCoreApplication::translate("QLineEdit", "Set to Min")), &QAction::triggered, this,
            &QtNumericEdit::slotToMin);
    connect(pMenu->addAction(QCoreApplication::translate("QLineEdit", "Set to Max")), &QAction::triggered, this,
            &QtNumericEdit::slotToMax);
    pMenu->addSeparator();
    return pMenu;
}

void QtNumericEdit::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (isReadOnly())
        return;
    // The field may be destroyed while the menu runs, and the menu with it.
    QPointer<QMenu> pMenu = createStandardContextMenu();
    pMenu->exec(pEvent->globalPos());
    // The pointer is null if the field took the menu with it, and deleting null does nothing. No
    // member may be used after exec for the same reason.
    delete pMenu;
}
