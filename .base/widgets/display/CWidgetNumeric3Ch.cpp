/*
 * Formats three antenna levels into pairs of value and unit text and paints them as stacked rows.
 * A public setter first writes default units, then setValues replaces the texts of the channels
 * that have a number. The channel mask acts only in shownValue and shownUnit during painting, so
 * switching a channel on again brings back its stored text without a new measurement.
 */
#include "CWidgetNumeric3Ch.h"

#include "CColorRepository.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

CWidgetNumeric3Ch::CWidgetNumeric3Ch(QWidget *pParent)
    : CReadoutFrame(pParent),
      m_ucChannelMask(0xFF)
{
    for (int i = 0; i < 3; ++i) {
        m_sValue[i] = tr("- - - ");
        m_sUnit[i] = QStringLiteral("dBm");
    }
}

CWidgetNumeric3Ch::~CWidgetNumeric3Ch() = default;

// Callers set the units beforehand because a NaN channel is skipped and keeps the unit text it
// has. Its formatter is not fed either and holds the last number.
void CWidgetNumeric3Ch::setValues(const double (&adValues)[3], CPowerValue::E_UNIT eUnit, double dLowLimit)
{
    for (CPowerValue &cValue : m_cPowerValue) {
        cValue.setResolutionIndex(m_iResIndex);
        cValue.setLowLimit(dLowLimit);
    }
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(adValues[i])) {
            m_sValue[i] = tr("- - - ");
            continue;
        }
        m_cPowerValue[i].setValue(adValues[i]);
        m_cPowerValue[i].fmtToUnit(eUnit, m_sValue[i], m_sUnit[i]);
    }
}

void CWidgetNumeric3Ch::SetLogValue(double dAnt1, double dAnt2, double dAnt3, CPowerValue::E_UNIT eUnit)
{
    QString sUnit;
    if (eUnit == CPowerValue::UNIT_DBM)
        sUnit = tr("dBm");
    else if (eUnit == CPowerValue::UNIT_DBUV)
        sUnit = tr("dB%1V").arg(QChar(0x03BC));
    else if (eUnit == CPowerValue::UNIT_DBW)
        sUnit = tr("dBW");
    // A unit not named above leaves the former unit texts standing for channels without a number.
    if (!sUnit.isEmpty()) {
        for (QString &sAntUnit : m_sUnit)
            sAntUnit = sUnit;
    }
    setValues({dAnt1, dAnt2, dAnt3}, eUnit, m_dMinLevel);
}

void CWidgetNumeric3Ch::SetWatts(double dAnt1, double dAnt2, double dAnt3)
{
    for (QString &sAntUnit : m_sUnit)
        sAntUnit = tr("W");
    setValues({dAnt1, dAnt2, dAnt3}, CPowerValue::UNIT_W, m_dMinLevel);
}

void CWidgetNumeric3Ch::SetVoltage(double dAnt1, double dAnt2, double dAnt3)
{
    for (QString &sAntUnit : m_sUnit)
        sAntUnit = tr("V");
    // The power limit becomes a voltage at 50 ohms: 0.0002 W gives sqrt(0.01) = 0.1 V.
    setValues({dAnt1, dAnt2, dAnt3}, CPowerValue::UNIT_V, std::sqrt(50.0 * m_dMinLevel));
}

QString CWidgetNumeric3Ch::shownValue(int i) const
{
    // Bit i belongs to row i: mask 5, binary 101, shows rows 0 and 2 and puts the placeholder in
    // row 1.
    return (m_ucChannelMask >> i) & 1 ? m_sValue[i] : tr("- - - ");
}

QString CWidgetNumeric3Ch::shownUnit(int i) const
{
    return (m_ucChannelMask >> i) & 1 ? tr(" ") + m_sUnit[i] : tr(" ");
}

void CWidgetNumeric3Ch::paintEvent(QPaintEvent *pEvent)
{
    const CColorRepository cColors;
    const QColor cText = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    const QColor cStatus = cColors.GetColor(CColorRepository::PeakTrace, true);
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::TextAntialiasing);

    const Layout cLayout = fitFonts(3);
    const int a = cLayout.iColumn;
    const int h = cLayout.iLine;
    const int d = cLayout.iValueSpace;
    const QFontMetrics cValueMetrics(m_cValueFont);
    const QFontMetrics cUnitMetrics(m_cUnitFont);
    const QString c_asLabels[] = {tr("Ant 1"), tr("Ant 2"), tr("Ant 3")};
    for (int i = 0; i < 3; ++i) {
        // The rows share the value space equally. With h = 20 and d = 90 they start at 45, 75 and
        // 105.
        const int y = 2 * h + 5 + i * (d / 3);
        cPainter.setPen(QPen(cText, 1));
        paintValueRow(cPainter, cLayout, y, shownValue(i), shownUnit(i));
        cPainter.setFont(m_cInfoFont);
        // The label starts at the height where a unit text on the baseline of the digits would
        // start.
        const int yUnit = y + cValueMetrics.ascent() - cUnitMetrics.ascent();
        cPainter.drawText(QRect(25, yUnit, a, cUnitMetrics.height()), Qt::AlignLeft | Qt::AlignTop, c_asLabels[i]);
    }
    paintFrame(cPainter, cLayout, QString(), cText, cStatus);
}
