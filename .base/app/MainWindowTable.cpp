// The main window's table of windows. Each window's row names its class, its
// gate and its factory; a row without factory is left out. The factories
// build inside the host they are given, with no window flags, and return null
// when the allocation fails.
#include "MainDlg.h"

#include "AnalysisDlg.h"
#include "BarChartDlg.h"
#include "CDlgFQXAclr.h"
#include "CDlgFQXAnalyzer.h"
#include "CDlgFQXSpectrum.h"
#include "CDlgOTATrace.h"
#include "ChannelAssignDlg.h"
#include "ContAvDlg.h"
#include "DataLogDlg.h"
#include "DlgLanSensCfg.h"
#include "DlgVisaConnections.h"
#include "FirmwareFlashDlg.h"
#include "GaugeDlg.h"
#include "MonitorDlg.h"
#include "MultiDlg.h"
#include "OTASingleDlg.h"
#include "OTAMultiDlg.h"
#include "SensorDlg.h"
#include "StatisticsDlg.h"
#include "TerminalDlg.h"
#include "TimeslotDlg.h"
#include "TraceDlg.h"

#include <new>

// Static functions only, so no object of it is needed. The factories share one signature, which
// lets each of them fill the last column of a row. They come in two kinds: the named ones also
// store the new window in a typed member of MainDlg, while plain returns it as a BaseDlg only. A
// window whose own methods the main window must call needs a factory of the first kind.
class CMainWindowTable
{
public:
    // Hands the window the addresses of two members of cMain, the sensor table and the list of
    // VISA sensors. Both must therefore exist for as long as the window uses them.
    static BaseDlg* sensor(MainDlg& cMain, QWidget* pHost)
    {
        // The nothrow form covers the memory of the window object itself: if that cannot be had,
        // the constructor is not run and the member becomes null along with the returned pointer.
        // An exception thrown inside the constructor still passes through.
        cMain.m_pSensorDlg =
            new (std::nothrow) SensorDlg(pHost, Qt::WindowFlags(), &cMain.m_cSensorDb, &cMain.m_lstVisaSensors);
        return cMain.m_pSensorDlg;
    }

    // Gets the same m_cSensorDb as the sensor window, so both work on one table rather than on
    // copies of it.
    static BaseDlg* channelAssign(MainDlg& cMain, QWidget* pHost)
    {
        cMain.m_pChannelAssignDlg = new (std::nothrow) ChannelAssignDlg(pHost, Qt::WindowFlags(), &cMain.m_cSensorDb);
        return cMain.m_pChannelAssignDlg;
    }

    // Works on the same m_lstVisaSensors that the sensor window receives, so both see one list.
    static BaseDlg* visaConnections(MainDlg& cMain, QWidget* pHost)
    {
        cMain.m_pVisaConnDlg = new (std::nothrow) DlgVisaConnections(pHost, Qt::WindowFlags(), &cMain.m_lstVisaSensors);
        return cMain.m_pVisaConnDlg;
    }

    // Needs no data of the main window, but the typed pointer is stored, which is why plain would
    // not do.
    static BaseDlg* lanSensorConfig(MainDlg& cMain, QWidget* pHost)
    {
        cMain.m_pLanSensCfgDlg = new (std::nothrow) DlgLanSensCfg(pHost, Qt::WindowFlags());
        return cMain.m_pLanSensCfgDlg;
    }

    // The member is assigned when the factory runs. The row of this window has a gate, so code
    // that uses the member must allow for a window that was not built.
    static BaseDlg* firmware(MainDlg& cMain, QWidget* pHost)
    {
        cMain.m_pFirmwareDlg = new (std::nothrow) FirmwareFlashDlg(pHost, Qt::WindowFlags());
        return cMain.m_pFirmwareDlg;
    }

    // As with the firmware window, the row is gated, so the member is not set in every program
    // run.
    static BaseDlg* dataLog(MainDlg& cMain, QWidget* pHost)
    {
        cMain.m_pDataLogDlg = new (std::nothrow) DataLogDlg(pHost, Qt::WindowFlags());
        return cMain.m_pDataLogDlg;
    }

    // The windows that the main window reaches only through the base class.
    template <typename TWindow>
    static BaseDlg* plain(MainDlg&, QWidget* pHost)
    {
        // The main window parameter has no name because it is not used; it is there so that the
        // signature fits the table. TWindow must derive from BaseDlg and take a parent and window
        // flags, or the row that names it does not compile.
        return new (std::nothrow) TWindow(pHost, Qt::WindowFlags());
    }

    // Builds the list afresh at each call; windowTable calls it once and keeps the result.
    static QList<MainDlg::CWindowRow> rows()
    {
        // The fields are filled by position, so their order must follow CWindowRow and its gate.
        // An empty gate, as in the first five rows, sets no condition. Rows with equal gates
        // belong together: the three with "OTA" carry the same pair of strings, and so do the
        // three with "--NO-FQX". The firmware row alone sets the third gate field, and its switch
        // reads "--WITH-" where the others read "--NO-". The compiler does not compare the class
        // name in quotes with the factory beside it, so both must be changed together.
        return {
            {"SensorDlg", {}, &CMainWindowTable::sensor},
            {"ChannelAssignDlg", {}, &CMainWindowTable::channelAssign},
            {"DlgVisaConnections", {}, &CMainWindowTable::visaConnections},
            {"DlgLanSensCfg", {}, &CMainWindowTable::lanSensorConfig},
            {"ContAvDlg", {}, &CMainWindowTable::plain<ContAvDlg>},
            {"TraceDlg", {nullptr, "--NO-TRACE"}, &CMainWindowTable::plain<TraceDlg>},
            {"StatisticsDlg", {"STAT", "--NO-STATISTICS"}, &CMainWindowTable::plain<StatisticsDlg>},
            {"TimeslotDlg", {"TSL", "--NO-TIMESLOT"}, &CMainWindowTable::plain<TimeslotDlg>},
            {"MultiDlg", {"MULT", "--NO-MULTI"}, &CMainWindowTable::plain<MultiDlg>},
            {"OTASingleDlg", {"OTA", "--NO-OTA"}, &CMainWindowTable::plain<OTASingleDlg>},
            {"CDlgOTATrace", {"OTA", "--NO-OTA"}, &CMainWindowTable::plain<CDlgOTATrace>},
            {"OTAMultiDlg", {"OTA", "--NO-OTA"}, &CMainWindowTable::plain<OTAMultiDlg>},
            {"CDlgFQXSpectrum", {nullptr, "--NO-FQX"}, &CMainWindowTable::plain<CDlgFQXSpectrum>},
            {"CDlgFQXAclr", {nullptr, "--NO-FQX"}, &CMainWindowTable::plain<CDlgFQXAclr>},
            {"CDlgFQXAnalyzer", {nullptr, "--NO-FQX"}, &CMainWindowTable::plain<CDlgFQXAnalyzer>},
            {"FirmwareFlashDlg", {nullptr, "--WITH-FWUPDATE", true}, &CMainWindowTable::firmware},
            {"TerminalDlg", {"SCR", "--NO-SCRIPTING"}, &CMainWindowTable::plain<TerminalDlg>},
            {"DataLogDlg", {nullptr, "--NO-DATALOG"}, &CMainWindowTable::dataLog},
            {"AnalysisDlg", {nullptr, "--NO-ANALYSIS"}, &CMainWindowTable::plain<AnalysisDlg>},
            {"GaugeDlg", {nullptr, "--NO-GAUGES"}, &CMainWindowTable::plain<GaugeDlg>},
            {"BarChartDlg", {nullptr, "--NO-BARCHART"}, &CMainWindowTable::plain<BarChartDlg>},
            {"MonitorDlg", {nullptr, "--NO-MONITOR"}, &CMainWindowTable::plain<MonitorDlg>},
        };
    }
};

QList<MainDlg::CWindowRow>& MainDlg::windowTable()
{
    // Built at the first call and kept until the program ends, so it does not depend on the order
    // in which global objects are set up. The list is returned by a reference that is not const:
    // whatever one caller changes in it is seen by the callers after it.
    static QList<CWindowRow> s_lstRows = CMainWindowTable::rows();
    return s_lstRows;
}
