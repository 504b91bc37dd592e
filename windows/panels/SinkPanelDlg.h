#pragma once

#include "BaseDlg.h"
#include "CFeedRoutes.h"
#include "CPrecisionTimer.h"
#include "CSinkFeeds.h"

#include <QList>
#include <QScopedPointer>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QSettings;
class QToolButton;

// The frame of the analysis, gauge and bar-chart panels: data sinks that
// show the feeds of one source measurement, one feed per channel. The
// settings page picks the source and each channel's feed; while the panel
// runs, every value of a chosen feed goes to its channel's display, and all
// displays are repainted at most every 200 ms on the program clock. A panel
// runs apart from the main window's Start: by its own buttons, or from the
// first value that arrives with autorun checked; it stops by its button or
// when the main window reports that all measurements have stopped.
//
// The derived window builds its forms, hands the frame their controls with
// attach() and fills in the hooks below. GUI thread only.
class SinkPanelDlg : public BaseDlg
{
    Q_OBJECT

public:
    // The repaint interval; a repaint follows the first value after it.
    static const int s_iRepaintMs = 200;

    // What differs between the panels, fixed at construction.
    struct Traits
    {
        // Settings group and the prefix of the keys ("analysis" for "analysis.val.meas").
        QString sGroup;
        QString sKeyPrefix;
        // The channel name of the OFF entry, which is also written for a channel that is off.
        QString sOffName;
        // The repaint clock runs from construction; else it reads 0 until the first start.
        bool bClockFromConstruction;
    };

    // The controls of the settings form that the frame drives.
    struct Controls
    {
        QWidget* pSettingsWidget;
        QComboBox* pSource;
        QList<QComboBox*> lstChannels;
        QToolButton* pStart;
        QToolButton* pStop;
        QToolButton* pAutorun;
    };

    // The channel frames of a panel of one display per channel, each with
    // its number and name labels and the frame of its display. A panel
    // without them has no configure step and ignores the LCD preference.
    struct ChannelFrames
    {
        QList<QWidget*> lstFrames;
        QList<QLabel*> lstNumbers;
        QList<QLabel*> lstNames;
        QList<QFrame*> lstDisplays;
    };

    bool running() const { return m_bRunning; }
    const QStringList& feedNames() const { return m_cFeeds.names(); }
    // At least one channel frame's size, also while every channel is off, so
    // that a channel switched on is usable.
    QSize sizeHint() const override;

signals:
    void send_message(QString sTxt);
    void log_started();
    void log_stopped();

public slots:
    bool isRunning() override;
    bool isEnabled() override;
    bool hasMenuEntry() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool canSaveData() override;
    bool canPrint() override;
    bool canCopyToClipboard() override;
    bool canSaveToFile() override;
    bool isMeasurementWindow() override;
    bool isDataSink() override;
    bool dimGeneralSettings() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void slot_datasink_configure(QString sName) override;
    void slot_datasink_receive_data(QString sName, double dData, double dTimeStamp) override;
    void setDisableLCD(bool bDisable) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

    void gui_start();
    void gui_stop();
    void selectMeasurement(const QString& sMeas);
    // Shows the channel frames whose channel is on and labels them; then the
    // window's own step per channel. Nothing for a panel without frames.
    void configure_panel();

protected:
    SinkPanelDlg(QWidget* pParent, Qt::WindowFlags eFlags, const Traits& cTraits);

    // A plain, hidden widget to build the settings form on, inside the
    // main window's settings area when it hosts one (CSettingsHost).
    QWidget* newSettingsWidget();
    // Fills the display frame with the display, without margins.
    static void placeDisplay(QFrame* pFrame, QWidget* pDisplay);

    // Takes the forms' controls, connects them and ends the construction:
    // stopped, with Start enabled, sized to the parent.
    void attach(const Controls& cControls, const ChannelFrames& cFrames = ChannelFrames());

    // The information line of a start or a stop; none when empty.
    virtual QString runLine(bool bStart) const;
    // The window's part of configure_panel() for channel i (zero-based),
    // whose current item has the unit sUnit.
    virtual void configureChannel(int i, const QString& sUnit);
    // A value of the selected measurement after the autorun and name checks:
    // by default each channel that selects the feed takes it, then the
    // displays are repainted when the repaint interval has passed.
    virtual void routeValue(const CFeedRoutes::CRoute& cRoute, double dData);
    // Channel i (zero-based) selects the feed of a value in sUnit.
    virtual void takeValue(int i, double dData, const QString& sUnit);
    virtual void repaintDisplays();
    // The window's own keys, inside the group: before the source measurement
    // and the channels are restored (written), and after them.
    virtual void writeKeysBeforeChannels(QSettings& cSettings);
    virtual void writeKeysAfterChannels(QSettings& cSettings);
    virtual void readKeysBeforeChannels(QSettings& cSettings);
    virtual void readKeysAfterChannels(QSettings& cSettings);

    // Whole milliseconds since the last restart of the repaint clock.
    qint64 repaintElapsedMs() const;
    void restartRepaintClock();
    // True, and the clock restarts, when the repaint interval has passed.
    bool repaintDue();

    const QList<QComboBox*>& channelCombos() const { return m_cControls.lstChannels; }
    // The index of the channel combo's current item is not the OFF entry.
    static bool channelOn(const QComboBox* pCombo);

private:
    // Each feed box shows its widest entry whole; the settings page widens
    // with them beyond its own minimum, so that a narrower panel scrolls.
    void fitFeedBoxes();
    void setChoicesEnabled(bool bEnabled);
    QString key(const char* pszName) const;

    const Traits m_cTraits;
    Controls m_cControls;
    ChannelFrames m_cFrames;
    CSinkFeeds m_cFeeds;
    // Built by attach(), on the source and channel boxes.
    QScopedPointer<CFeedRoutes> m_pRoutes;
    bool m_bRunning;
    CPrecisionTimer m_cRepaintClock;
    bool m_bClockRunning;
    // The settings page's own minimum width, from its form.
    int m_iPageMinWidth = 0;
};
