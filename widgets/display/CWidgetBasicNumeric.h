#pragma once

#include <QFrame>
#include <QList>
#include <QSizePolicy>
#include <QString>

class QAction;
class QMenu;
class QPainter;

// The general value gauge: one stream of values with a unit, shown as a
// digital readout, a historic readout in nixie tubes or an analog pointer
// meter whose scale follows the values (automatic range) or is held by hand
// with the mouse wheel. The owner hands in one value at a time and repaints;
// the frame's style sheet gives background and border.
class CWidgetBasicNumeric : public QFrame
{
    Q_OBJECT

public:
    enum DISP_MODE : int { MODE_DIGITAL = 0, MODE_HISTORIC = 1, MODE_ANALOG = 2 };

    // The history of the analog display's marks and automatic range.
    static const int c_iHistory = 9;

    explicit CWidgetBasicNumeric(QWidget *pParent);
    ~CWidgetBasicNumeric() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Expanding horizontally, preferred vertically; not applied to the widget itself.
    QSizePolicy sizePolicy() const;

    void setValid(bool bValid) { m_bValid = bValid; }
    void setMode(DISP_MODE eMode) { m_eMode = eMode; }
    // A value in a unit; a new unit restarts history and automatic range.
    void SetValue(double dValue, QString sUnit);
    void updateAnalogRange();
    void paintAnalog(QPainter &cPainter);
    void paintNixie(QPainter &cPainter);

    // The number and unit texts of the digital and historic displays.
    void readoutTexts(QString &sNumber, QString &sUnit) const;

    // Saved and restored by the gauge panel window.
    DISP_MODE m_eMode;
    QString m_sUnit;
    bool m_bFixedRange;
    double m_dScaleTop;
    double m_dScaleBottom;
    double m_dMean;

public slots:
    void slot_mode_digital();
    void slot_mode_historic();
    void slot_mode_analog();
    void slot_todefault();
    void slot_autorange(bool bAutoRange);

protected:
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

private:
    friend struct CWidgetBasicNumericTestAccess;

    bool isDbUnit() const;
    // The unit "1": plain numbers, no SI prefix, which would read as a unit.
    bool isDimensionless() const;
    void selectMode(DISP_MODE eMode);
    void paintDigital(QPainter &cPainter);
    // The prefix and factor of the analog labels; none and 1 for a dB or
    // dimensionless unit.
    void scalePrefix(QString &sPrefix, double &dFactor) const;
    // A scale label: "0" near zero, one decimal in dB, three significant
    // digits without a unit, else divided by the factor.
    QString labelText(double dValue, double dFactor) const;
    // Under the scale: the span while Control is held, else prefix and unit.
    QString bottomText(const QString &sPrefix, double dFactor) const;

    bool m_bValid;
    int m_iDbDecimals;
    double m_dSmoothed;
    QList<double> m_lstHistory;
    double m_dHistoryMin;
    double m_dHistoryMax;
    QMenu *m_pMenu;
    QAction *m_pActionDefault;
    QAction *m_pActionAutoRange;
    QAction *m_pActionDigital;
    QAction *m_pActionAnalog;
    QAction *m_pActionHistoric;
    QAction *m_pActionRangeHint;
    QAction *m_pActionOffsetHint;
    bool m_bControl;
};
