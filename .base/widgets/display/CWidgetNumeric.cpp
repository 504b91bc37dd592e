/*
 * Turns levels, ratios and peaks into strings and paints them as a digital readout or as a nixie
 * row. The value and peak setters format at once with the validity, resolution and low limit in
 * force at the call, so a later change of these shows only after the next setter call. Painting
 * reads the finished strings; only the filter texts of the bottom row are built while painting.
 * The setters here do not request a repaint themselves, so the caller has to see to it.
 */
#include "CWidgetNumeric.h"

#include "CColorRepository.h"
#include "CDeviceVisa.h"
#include "CNixieRow.h"
#include "CWidgetBase.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString c_sPlaceholder = QStringLiteral("- - - ");

bool isLinearVoltage(CPowerValue::E_UNIT eUnit)
{
    return eUnit == CPowerValue::UNIT_V;
}

} // namespace

// Starts out invalid, so placeholder and "dBm" show until the first setter call. The menu comes
// from the base class, whose constructor has already run, and it owns the new action, so the
// destructor has nothing to delete.
CWidgetNumeric::CWidgetNumeric(QWidget *pParent)
    : CReadoutFrame(pParent),
      m_bValid(false),
      m_sValue(c_sPlaceholder),
      m_sUnit(QStringLiteral("dBm")),
      m_bPeakEnabled(false),
      m_pNixieAction(nullptr)
{
    m_pMenu->addSeparator();
    m_pNixieAction = m_pMenu->addAction(tr("Nixie :-)"));
    m_pNixieAction->setCheckable(true);
    m_pNixieAction->setChecked(false);
    connect(m_pNixieAction, SIGNAL(toggled(bool)), this, SLOT(slot_nixie(bool)));
}

CWidgetNumeric::~CWidgetNumeric() = default;

// Uses a new formatter for each call, so no state passes from one text to the next and the main
// value cannot influence a peak or reference text.
void CWidgetNumeric::format(double dValue, CPowerValue::E_UNIT eUnit, QString &sValue, QString &sUnit) const
{
    CPowerValue cValue;
    cValue.setResolutionIndex(m_iResIndex);
    // The minimum level is a power. For volts it is converted at 50 ohms by U = sqrt(R * P): 0.02
    // W becomes sqrt(1.0) = 1 V. Relative units take the unconverted level.
    cValue.setLowLimit(isLinearVoltage(eUnit) ? std::sqrt(50.0 * m_dMinLevel) : m_dMinLevel);
    cValue.setValue(dValue);
    cValue.fmtToUnit(eUnit, sValue, sUnit);
}

QString CWidgetNumeric::joined(double dValue, CPowerValue::E_UNIT eUnit) const
{
    QString sValue;
    QString sUnit;
    format(dValue, eUnit, sValue, sUnit);
    return sValue + QLatin1Char(' ') + sUnit;
}

// Clears the reference line as well, so that no old reference stands beside the placeholder. The
// peak texts are left to peakTextsCleared.
void CWidgetNumeric::setInvalidValue(const QString &sUnit)
{
    m_sUnit = sUnit;
    m_sValue = c_sPlaceholder;
    m_sRefLine.clear();
}

// A true result tells the peak setter to stop before it formats anything. setValid(false) alone
// changes no text; the old peaks go at the next peak setter call.
bool CWidgetNumeric::peakTextsCleared()
{
    if (m_bValid)
        return false;
    m_sPeakLeft.clear();
    m_sPeakRight.clear();
    return true;
}

void CWidgetNumeric::SetLogValue(double dLevel, CPowerValue::E_UNIT eUnit)
{
    if (m_bValid) {
        format(dLevel, eUnit, m_sValue, m_sUnit);
        m_sRefLine.clear();
        return;
    }
    // Without a number the formatter is not run and supplies no unit, so the unit is named here.
    switch (eUnit) {
    case CPowerValue::UNIT_DBM:
        setInvalidValue(QStringLiteral("dBm"));
        break;
    case CPowerValue::UNIT_DBW:
        setInvalidValue(QStringLiteral("dBW"));
        break;
    case CPowerValue::UNIT_DBUV:
        // U+03BC is the Greek letter mu, which gives "dBμV".
        setInvalidValue(QStringLiteral("dB%1V").arg(QChar(0x03BC)));
        break;
    default:
        // Other units leave the unit text of the last call in place.
        setInvalidValue(m_sUnit);
        break;
    }
}

// The ratio comes first here, but SetWattsRel, SetVoltageRel and SetLogPkValuesRel take the
// reference first. As both are doubles, the compiler does not notice swapped arguments.
void CWidgetNumeric::SetLogValueRel(double dRatio, double dReference, CPowerValue::E_UNIT eUnit)
{
    if (!m_bValid) {
        setInvalidValue(QStringLiteral("dB"));
        return;
    }
    format(dRatio, CPowerValue::UNIT_DB_REL, m_sValue, m_sUnit);
    m_sRefLine = QStringLiteral("Ref ") + joined(dReference, eUnit);
}

void CWidgetNumeric::SetLogPkValues(double dPeak, double dPeakToAverage, CPowerValue::E_UNIT eUnit)
{
    if (peakTextsCleared())
        return;
    m_sPeakLeft = QStringLiteral("Pk ") + joined(dPeak, eUnit);
    m_sPeakRight = joined(dPeakToAverage, CPowerValue::UNIT_DB_REL) + QStringLiteral(" Pk/Av");
}

void CWidgetNumeric::SetLogPkValuesRel(double dReferencePeak, double dRelativePeak, CPowerValue::E_UNIT eUnit)
{
    if (peakTextsCleared())
        return;
    m_sPeakLeft = QStringLiteral("Ref ") + joined(dReferencePeak, eUnit);
    m_sPeakRight = joined(dRelativePeak, CPowerValue::UNIT_DB_REL) + QStringLiteral(" Pk");
}

// sInvalidUnit is needed because the unit text otherwise comes out of format, which is skipped for
// invalid data.
void CWidgetNumeric::setLinearValue(double dValue, CPowerValue::E_UNIT eUnit, const QString &sInvalidUnit)
{
    if (!m_bValid) {
        setInvalidValue(sInvalidUnit);
        return;
    }
    format(dValue, eUnit, m_sValue, m_sUnit);
    m_sRefLine.clear();
}

void CWidgetNumeric::setLinearPeak(double dPeak, double dAverage, CPowerValue::E_UNIT eUnit)
{
    if (peakTextsCleared())
        return;
    m_sPeakLeft = QStringLiteral("Pk ") + joined(dPeak, eUnit);
    // A zero average would make the quotient infinite or NaN, so dashes of the same six-character
    // width replace it. A peak of 3 over an average of 2 gives "  1.50", a plain factor and not
    // decibels; for volts it is the ratio of the voltages.
    const QString sRatio = dAverage == 0.0 ? QStringLiteral("   ---") : QString::asprintf("%6.2f", dPeak / dAverage);
    m_sPeakRight = sRatio + QStringLiteral(" Pk/Av");
}

void CWidgetNumeric::setPercentValue(double dReference, double dRatio, CPowerValue::E_UNIT eReferenceUnit)
{
    if (!m_bValid) {
        setInvalidValue(QStringLiteral(" "));
        return;
    }
    format(dRatio, CPowerValue::UNIT_PCT_REL, m_sValue, m_sUnit);
    m_sRefLine = QStringLiteral("Ref ") + joined(dReference, eReferenceUnit);
}

void CWidgetNumeric::setPercentPeak(double dReferencePeak, double dRelativePeak, CPowerValue::E_UNIT eReferenceUnit)
{
    if (peakTextsCleared())
        return;
    m_sPeakLeft = QStringLiteral("Ref ") + joined(dReferencePeak, eReferenceUnit);
    m_sPeakRight = joined(dRelativePeak, CPowerValue::UNIT_PCT_REL) + QStringLiteral(" Pk");
}

// The watt and volt setters from here on differ only in the unit they hand over. That unit also
// selects the low limit in format.
void CWidgetNumeric::SetWatts(double dWatts)
{
    setLinearValue(dWatts, CPowerValue::UNIT_W, QStringLiteral("W"));
}

void CWidgetNumeric::SetWattsPk(double dPeak, double dAverage)
{
    setLinearPeak(dPeak, dAverage, CPowerValue::UNIT_W);
}

void CWidgetNumeric::SetWattsRel(double dReference, double dRatio)
{
    setPercentValue(dReference, dRatio, CPowerValue::UNIT_W);
}

void CWidgetNumeric::SetWattsPkRel(double dReferencePeak, double dRelativePeak)
{
    setPercentPeak(dReferencePeak, dRelativePeak, CPowerValue::UNIT_W);
}

void CWidgetNumeric::SetVoltage(double dVolts)
{
    setLinearValue(dVolts, CPowerValue::UNIT_V, QStringLiteral("V"));
}

void CWidgetNumeric::SetVoltagePk(double dPeak, double dAverage)
{
    setLinearPeak(dPeak, dAverage, CPowerValue::UNIT_V);
}

void CWidgetNumeric::SetVoltageRel(double dReference, double dRatio)
{
    setPercentValue(dReference, dRatio, CPowerValue::UNIT_V);
}

void CWidgetNumeric::SetVoltagePkRel(double dReferencePeak, double dRelativePeak)
{
    setPercentPeak(dReferencePeak, dRelativePeak, CPowerValue::UNIT_V);
}

// The argument can be ignored because paintEvent asks the action itself for its state; only a
// repaint is needed.
void CWidgetNumeric::slot_nixie(bool)
{
    update();
}

void CWidgetNumeric::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_N) {
        // Triggering the checkable action toggles it and reaches slot_nixie through its signal, so
        // key and menu entry stay in step.
        m_pNixieAction->trigger();
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CWidgetNumeric::paintEvent(QPaintEvent *pEvent)
{
    const CColorRepository cColors;
    const QColor cText = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    const QColor cStatus = cColors.GetColor(CColorRepository::PeakTrace, true);
    const QColor cFrame = cColors.GetColor(CColorRepository::AppBorders, true);
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::TextAntialiasing);
    // The nixie look receives only value and unit; reference, peak and filter texts are passed on
    // in the digital look alone.
    if (m_pNixieAction->isChecked())
        CNixieRow::paint(cPainter, width(), height(), m_sValue, m_sUnit, cFrame, cText);
    else
        paintDigital(cPainter, cText, cStatus);
}

void CWidgetNumeric::paintDigital(QPainter &cPainter, const QColor &cText, const QColor &cStatus)
{
    const Layout cLayout = fitFonts(1);
    const int a = cLayout.iColumn;
    const int h = cLayout.iLine;
    const int d = cLayout.iValueSpace;

    cPainter.setPen(QPen(cText, 1));
    // Centres the digits in the value space, which starts at 2 * h + 5. With h = 20, d = 100 and
    // digits 60 high, y0 is 20 + 45 = 65.
    const int y0 = (d - QFontMetrics(m_cValueFont).height()) / 2 + 2 * h + 5;
    paintValueRow(cPainter, cLayout, y0, m_sValue, QStringLiteral(" ") + m_sUnit);

    paintFrame(cPainter, cLayout, m_sRefLine, cText, cStatus);

    QColor cInfo = cText;
    cInfo.setAlpha(140);
    cPainter.setFont(m_cInfoFont);
    cPainter.setPen(QPen(cInfo, 1));
    const int yb = 2 * h + 5 + d;
    // The three entries are read without a size check, so each return in bottomRowTexts must
    // supply exactly three strings, empty ones included.
    const QStringList pszBottom = bottomRowTexts();
    cPainter.drawText(QRect(5, yb, a, h), Qt::AlignLeft | Qt::AlignVCenter, pszBottom[0]);
    cPainter.drawText(QRect(a + 5, yb, a, h), Qt::AlignCenter, pszBottom[1]);
    cPainter.drawText(QRect(2 * a + 5, yb, a, h), Qt::AlignRight | Qt::AlignVCenter, pszBottom[2]);
}

QStringList CWidgetNumeric::bottomRowTexts() const
{
    // Valid filter data take the row even when peaks are enabled, and they do so independently of
    // m_bValid. Without frequency tracking the middle text stays empty.
    if (m_cFqxData.valid) {
        const QString sTracked = m_cFqxData.freqTracking
            ? CWidgetBase::ValueToString(m_cFqxData.trackedFrequency, QStringLiteral("Hz"), 6, true)
            : QString();
        // Adding 0.5 before the cast, which cuts off decimals, rounds values from zero up: 9.4
        // gives 9 and 9.6 gives 10.
        return {CDeviceVisa::GetFQXFilterName(m_cFqxData.filter) + QLatin1Char(' ')
                    + CWidgetBase::ValueToString(m_cFqxData.resBandwidth, QStringLiteral("Hz"), 3, true),
                sTracked, QStringLiteral("ATT %1 dB").arg(static_cast<long long>(m_cFqxData.attenuation + 0.5))};
    }
    if (m_bPeakEnabled)
        return {m_sPeakLeft, QString(), m_sPeakRight};
    return {QString(), QString(), QString()};
}
