#pragma once

#include "CTraceWindow.h"
#include "ui_win_dlgotatrace.h"
#include "ui_win_otatracesettings.h"

#include <functional>

class COTATraceMeas;

// The window "OTA Trace": power versus time of a three-antenna sensor, one
// trace per antenna, with gate and marker feeds, the time base, the trigger
// and the automatic adjustment. GUI thread only.
class CDlgOTATrace : public CTraceWindow, private Ui_win_dlgotatrace, private Ui_win_otatracesettings
{
    Q_OBJECT

public:
    static const char* const _FEED_TRACEGTPCH1W_;
    static const char* const _FEED_TRACEGTPCH2W_;
    static const char* const _FEED_TRACEGTPCH3W_;
    static const char* const _FEED_TRACEREFMKRW_;
    static const char* const _FEED_TRACED1MKR_;
    static const char* const _FEED_TRACED1MKRT_;
    static const char* const _FEED_TRACED2MKR_;
    static const char* const _FEED_TRACED2MKRT_;
    static const char* const _FEED_TRACED3MKR_;
    static const char* const _FEED_TRACED3MKRT_;
    static const char* const _FEED_TRACED4MKR_;
    static const char* const _FEED_TRACED4MKRT_;

    // The chart of a new window: CWidgetTrace unless a test sets another
    // before the window is built.
    using ChartFactory = std::function<CWidgetTrace*(QWidget* pParent)>;
    static ChartFactory& chartFactory();

    explicit CDlgOTATrace(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CDlgOTATrace() override;

    // x rounded half away from zero.
    static double _round(double dValue);

public slots:
    void req_datasink_channels() override;
    void sensor_info_receive(QString sKey, QString sValue) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void setFreqGHz(double dFreq) override;

protected slots:
    void gui_settings_changed() override;
    void meas_hasdata();
    void gui_show_channels();

protected:
    Texts texts() const override;
    void hideEvent(QHideEvent* pEvent) override;
    // One result: drawn and fed, or the overrange shown.
    void showResult(const CDeviceZrmZ::TrcData& cData, double dTime);

private:
    COTATraceMeas* meas() const;
    int sourceCode() const;
    int averagingCount() const;
    void sendFeeds(double dTime);

    QWidget* m_pSettingsWidget;
    QWidget* m_pMainWindow;
};
