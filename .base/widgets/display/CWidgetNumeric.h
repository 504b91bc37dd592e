#pragma once

#include "CFqxSettings.h"
#include "CPowerValue.h"
#include "CReadoutFrame.h"

#include <QStringList>

class QAction;

// The large readout of the continuous-average window of one sensor: the
// level in big digits with its unit, information texts around it, status
// icons and "SIMULATION" or "HOLD". The setters turn numbers into texts at
// once; painting only draws texts. A context menu chooses the resolution and
// a second look drawn with nixie tubes (also the key N).
class CWidgetNumeric : public CReadoutFrame
{
    Q_OBJECT

public:
    explicit CWidgetNumeric(QWidget *pParent);
    ~CWidgetNumeric() override;

    void setValid(bool bValid) { m_bValid = bValid; }
    void EnablePeak(bool bOn) { m_bPeakEnabled = bOn; }
    void SetFqxData(const CFqxMeasData &cData) { m_cFqxData = cData; }

    void SetLogValue(double dLevel, CPowerValue::E_UNIT eUnit);
    void SetLogValueRel(double dRatio, double dReference, CPowerValue::E_UNIT eUnit);
    void SetLogPkValues(double dPeak, double dPeakToAverage, CPowerValue::E_UNIT eUnit);
    void SetLogPkValuesRel(double dReferencePeak, double dRelativePeak, CPowerValue::E_UNIT eUnit);
    void SetWatts(double dWatts);
    void SetWattsPk(double dPeak, double dAverage);
    void SetWattsRel(double dReference, double dRatio);
    void SetWattsPkRel(double dReferencePeak, double dRelativePeak);
    void SetVoltage(double dVolts);
    void SetVoltagePk(double dPeak, double dAverage);
    void SetVoltageRel(double dReference, double dRatio);
    void SetVoltagePkRel(double dReferencePeak, double dRelativePeak);
    void SetAveraging(long lCount) { setAveragingText(lCount, m_bValid); }
    void SetAperture(double dSeconds) { setApertureText(dSeconds, m_bValid); }

public slots:
    void slot_nixie(bool bOn);

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    friend struct CWidgetNumericTestAccess;

    // Number and unit text of dValue in eUnit at this readout's resolution and low limit.
    void format(double dValue, CPowerValue::E_UNIT eUnit, QString &sValue, QString &sUnit) const;
    // Number, blank and unit.
    QString joined(double dValue, CPowerValue::E_UNIT eUnit) const;
    // The main value of a linear unit (W or V) and its placeholder unit.
    void setLinearValue(double dValue, CPowerValue::E_UNIT eUnit, const QString &sInvalidUnit);
    void setLinearPeak(double dPeak, double dAverage, CPowerValue::E_UNIT eUnit);
    void setPercentValue(double dReference, double dRatio, CPowerValue::E_UNIT eReferenceUnit);
    void setPercentPeak(double dReferencePeak, double dRelativePeak, CPowerValue::E_UNIT eReferenceUnit);
    void setInvalidValue(const QString &sUnit);
    // Empties both peak texts when the data are invalid, and tells so.
    bool peakTextsCleared();
    // Left, middle and right text of the bottom row: the frequency-selective
    // status when present, else the peak texts when enabled.
    QStringList bottomRowTexts() const;
    void paintDigital(QPainter &cPainter, const QColor &cText, const QColor &cStatus);

    bool m_bValid;
    CFqxMeasData m_cFqxData;
    QString m_sValue;
    QString m_sRefLine;
    QString m_sPeakLeft;
    QString m_sPeakRight;
    QString m_sUnit;
    bool m_bPeakEnabled;
    QAction *m_pNixieAction;
};
