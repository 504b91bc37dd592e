#pragma once

#include <QMdiSubWindow>

// The MDI sub-window of a hosted window. A close request never closes it: it
// hides and reports window_closed(), so the hosted window, its settings page
// and its worker live on and can be shown again. While its title shows a run
// ("run" in any case) it first asks whether to terminate the measurement.
class QMdiSubWindowX : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit QMdiSubWindowX(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~QMdiSubWindowX() override;

signals:
    void window_closed();
    // The user confirmed that the running measurement is to stop; comes before the hiding.
    void stop_from_close();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
};
