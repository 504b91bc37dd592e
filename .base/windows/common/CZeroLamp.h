#pragma once

#include <QObject>
#include <QTimer>

class QLabel;

// The zeroing lamp of a single-sensor window's settings panel: blue while
// the sensor zeros, green when it is done (the lamp keeps its enabled
// state, which only the start of a zeroing and the blink change), red after
// a failure, blinking nine times (150 ms off, 150 ms on) on a timer so that
// the window goes on polling meanwhile; it ends enabled. The phases follow
// the program clock's scale.
class CZeroLamp : public QObject
{
    Q_OBJECT

public:
    explicit CZeroLamp(QLabel* pLamp);

    bool isBlinking() const { return m_cBlink.isActive(); }

public slots:
    // Blue and disabled, as built; a blink in progress ends.
    void reset();
    void zeroBegin();
    void zeroComplete();
    void zeroError();

private slots:
    void blinkStep();

private:
    static constexpr int s_iBlinks = 9;
    static constexpr int s_iPhaseMs = 150;

    QLabel* m_pLamp;
    QTimer m_cBlink;
    int m_iPhases = 0;
};
