#pragma once

#include "BaseDlg.h"
#include "CDataLogFile.h"
#include "CFeedRoutes.h"
#include "CPrecisionTimer.h"
#include "CSinkFeeds.h"
#include "ui_win_datalog.h"
#include "ui_win_datalog_settings.h"

#include <QDateTime>
#include <QList>
#include <QScopedPointer>
#include <QStringList>
#include <QTimer>

class CWidgetLog;
class QComboBox;
class QPainter;

// The window "Data Log": a data sink that logs up to eight feeds of one source
// measurement into the log chart and, with "Log to File", into a
// ";"-separated text file of per-interval statistics. It runs apart from the
// main window's Start and Stop, with buttons of its own; a log ends after the
// capture time, by Stop, at the end of any run the main window reports, when
// the chart is cleared, or on an error. The chart's box names the log's
// source measurement (the one chosen, while no log runs) and the start of the
// last log, none before the first; the name of the window the main window
// started is not the source's. GUI thread only.
class DataLogDlg : public BaseDlg, private Ui_win_datalog, private Ui_win_datalog_settings
{
    Q_OBJECT

public:
    // The period of the check against the capture deadline.
    static const int s_iDeadlineCheckMs = 250;
    // The capture deadline lies this long past the capture time, for the last values.
    static constexpr double s_dDeadlineGrace = 1.0;

    explicit DataLogDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~DataLogDlg() override;

    // Paints the printout of the chart and the capture time on a page given
    // in device pixels and in mm; hardcopy() hands it the printer's page.
    void printReport(QPainter& cPainter, const QRect& cPagePixels, const QSizeF& cPageMm, const QSize& cChartSize);

    CWidgetLog* chart() const { return m_pLog; }
    bool logRunning() const { return bRunning; }

signals:
    void log_started();
    void log_stopped();
    void send_message(QString sTxt);

public slots:
    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    bool hasMenuEntry() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool canSaveData() override;
    bool canPrint() override;
    bool canCopyToClipboard() override;
    bool isMeasurementWindow() override;
    bool isDataSink() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void slot_datasink_configure(QString sName) override;
    void slot_datasink_receive_data(QString sName, double dData, double dTimeStamp) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void savedata(QString sSeparator) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;

    void gui_start();
    void gui_stop();
    void gui_setlogfile();
    void gui_setfilestate(int iState);
    void selectMeasurement(const QString& sMeas);
    void reset_timer();

private slots:
    // The Stop button.
    void stop_pressed();
    void check_capture_time();
    void write_backlog();

private:
    friend struct DataLogDlgTestAccess;

    // The capture time of the days and time fields, in seconds.
    double captureSeconds() const;
    // Refuses the start with sError (and sDetail when given); false.
    bool refuse(const QString& sError, const QString& sDetail = QString());
    void setupChart(double dCapture);
    // The capture time is over: the lines of every interval that ended by
    // then are written, and the log stops as by its Stop button.
    void endCapture();
    // Stops the log with the file writer's failure.
    void stopOnWriteFailure();
    void setIdleControls();
    // The chart's box names the source measurement of the log.
    void showSource(const QString& sMeas);

    QList<QComboBox*> cChannelCombos;
    bool bRunning;
    QWidget* m_pSettingsWidget;
    // The settings page's own minimum width, from its form; the feed boxes
    // widen it to show their entries.
    int m_iPageMinWidth = 0;
    CWidgetLog* m_pLog;
    QDateTime cStartTime;
    CSinkFeeds m_cFeeds;
    // Built once the channel boxes exist.
    QScopedPointer<CFeedRoutes> m_pRoutes;
    // The capture deadline on the program clock, checked periodically: a
    // capture time of up to 100 days exceeds a timer's millisecond count.
    QTimer m_cCaptureTimer;
    // The capture time on the log's time line.
    long m_lCaptureMs;
    double m_dDeadline;
    // The capture time is over; the log stops once the file's backlog is out.
    bool m_bEnding = false;
    // Writes the file's backlog while there is one.
    QTimer m_cBacklogTimer;
    CDataLogFile m_cFile;
    double dInterval;
    CPrecisionTimer m_cStopwatch;
    double dLastTime;
    double dTimeOffset;
};
