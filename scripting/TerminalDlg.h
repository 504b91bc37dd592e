#pragma once

#include "BaseDlg.h"
#include "CFileStamp.h"
#include "CResultDrain.h"
#include "CTermData.h"
#include "ui_win_terminal.h"

#include <QHash>
#include <QStringList>

class CMeasScripting;
class QSettings;

// The window "Script Based" of the scripting terminal: the user writes a
// script, lays out its display panels and runs it in the script thread; the
// thread's messages become output lines, panel values and the eight feeds
// "Script:Ch1:1" to "Script:Ch8:1". Script projects (XML) and plain scripts
// are loaded and saved here, and a project is kept beside every settings
// file. GUI thread only.
class TerminalDlg : public BaseDlg, private Ui_win_terminal
{
    Q_OBJECT

public:
    static const char* const _FEED_CH1_;
    static const char* const _FEED_CH2_;
    static const char* const _FEED_CH3_;
    static const char* const _FEED_CH4_;
    static const char* const _FEED_CH5_;
    static const char* const _FEED_CH6_;
    static const char* const _FEED_CH7_;
    static const char* const _FEED_CH8_;
    static constexpr int s_iFeeds = 8;
    // The feed name of channel 1 to 8.
    static QString feedName(int iChannel);
    static constexpr int s_iMaxLines = 512;
    static constexpr int s_iMaxHistory = 65;
    static constexpr qint64 s_iMaxPlainBytes = 10240;
    static constexpr qint64 s_iMaxProjectBytes = 102400;
    // The position of the first character in sText that a project's XML
    // cannot carry (a zero, U+FFFE, U+FFFF, half of a surrogate pair); -1
    // when there is none.
    static int firstUncarried(const QString& sText);
    // The error for such a character at iPos of sText.
    static bool uncarriedError(const QString& sText, int iPos);

    explicit TerminalDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~TerminalDlg() override;

    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    QPixmap getIcon() override;
    bool hasMenuEntry() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;

    void setEditFont(int iPointSize);
    static QString defaultFolder();
    // The project kept beside a settings or project file.
    static QString automaticProject(const QString& sSettingsFile);
    // The user agreed that the automatic project sProject, as it stands
    // now, be written over, though this session may not have read it.
    void replaceAgreed(const QString& sProject);
    // What the last writeSettings said in the log of the automatic project
    // that the user must read (a failure, or the script kept in a new file
    // and why), for a caller whose message log is closed already.
    const QStringList& saveNotices() const { return m_lstSaveNotices; }

    void add_log_text(int iLine, QString sText, double dTime);
    void add_log_err(int iLine, QString sText, double dTime);
    void add_log_status(int iLine, QString sText, double dTime);

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(const QString& sName);
    void datasink_send_data(const QString& sName, double dValue, double dTime);

public slots:
    void req_datasink_channels() override;
    void start_req() override;
    void start() override;
    void stop() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

    void meas_started();
    void meas_finished();
    void meas_hasdata();
    void slot_resetload();
    void slot_load(QString sName);
    void slot_load() { slot_load(QString()); }
    void slot_saveas(QString sName);
    void slot_saveas() { slot_saveas(QString()); }
    void slot_save();
    void slot_readonly(int iState);
    void config_updated();
    void font_minus();
    void font_plus();
    void slot_undo();
    void slot_redo();
    void script_changed();

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    void addLine(const QString& sLine);
    void dispatchPanels(const CTermData& cData);
    // Puts a text into the editor without recording an undo step.
    void setScriptText(const QString& sText);
    // Takes back the editor's last edit, which made the script too long.
    void takeBackEdit();
    void restoreText(QStringList& lstFrom, QStringList& lstTo, QPushButton* pFromButton, QPushButton* pToButton);
    // slot_load; false when nothing was loaded.
    bool load(QString sName);
    static int lineCount(const QString& sText);
    // Reads a plain script or a project into the editor; false when it is refused.
    bool readScript(const QString& sName);
    bool loadPlain(QByteArray baBytes);
    bool loadProject(const QByteArray& baBytes);
    QByteArray projectBytes();
    // Saves the script or project into sName (see CSafeFile), with bUserOnly
    // set readable by the user alone; false, with the error in the log and
    // in sSaid, when it was not saved.
    bool saveTo(const QString& sName, bool bUserOnly, QString& sSaid);
    // Why the automatic project sPath is not to be saved over; empty when it may be.
    QString whyKept(const QString& sPath) const;
    // Saves a script changed since the automatic project sProject was loaded
    // or refused into a new file beside it, named by the time; false when
    // there was nothing to keep.
    bool keepBeside(const QString& sProject);
    // Logs sText, an error or a warning, and keeps it among the save's notices.
    void sayOnSave(const QString& sText, bool bError);
    void showFile();
    // A line of the output pane that is the window's own, not the script's.
    void addNotice(const QString& sText);

    QWidget* m_pPanelArea;
    bool m_bRunning = false;
    QString m_sFileName;
    QStringList m_lstUndo;
    QStringList m_lstRedo;
    QString m_sLastText;
    CMeasScripting* m_pScript;
    CResultDrain m_cDrain{this, [this] { meas_hasdata(); }};
    QString m_sFolder;
    // Projects kept beside a settings file whose load was refused: the
    // automatic save leaves them as they are.
    QStringList m_lstKeptProjects;
    // The project that the window held when an automatic project was loaded
    // or refused, or that it saved beside one last: a script changed since
    // that the automatic save cannot put into its project is kept beside it.
    QHash<QString, QByteArray> m_hashStartProjects;
    // The files that links to automatic projects led to when they loaded.
    QHash<QString, QString> m_hashLinkTargets;
    // Why the project loaded last would not be written back as it was
    // found; empty when it would.
    QString m_sUnlikeSaved;
    // The automatic projects as they were read, last written or agreed to
    // be replaced: one changed on disk since, or one with none, is not
    // saved over.
    QHash<QString, CFileStamp> m_hashStamps;
    QStringList m_lstSaveNotices;
    static bool s_bHideWarned;
};
