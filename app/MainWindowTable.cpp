// The main window's table of windows. Each window's row names its class, its
// gate and its factory; a row without factory is left out. The factories
// build with the main window as parent and no window flags, and return null
// when the allocation fails.
#include "MainDlg.h"

#include "ChannelAssignDlg.h"
#include "ContAvDlg.h"
#include "DataLogDlg.h"
#include "MonitorDlg.h"
#include "MultiDlg.h"
#include "OTASingleDlg.h"
#include "OTAMultiDlg.h"
#include "SensorDlg.h"
#include "StatisticsDlg.h"
#include "TerminalDlg.h"

#include <new>

// Holds no state of its own. rows() stores the addresses of the factories, so no window is built
// until whoever reads the table calls a factory with a main window.
class CMainWindowTable
{
public:
    static BaseDlg* sensor(MainDlg& cMain)
    {
        // The dialog receives the addresses of the main window's sensor database and sensor list,
        // not copies, so both must stay alive as long as it uses them. The typed member is set
        // before the pointer is returned as its base class, and it becomes null when the
        // allocation fails.
        cMain.m_pSensorDlg =
            new (std::nothrow) SensorDlg(&cMain, Qt::WindowFlags(), &cMain.m_cSensorDb, &cMain.m_lstVisaSensors);
        return cMain.m_pSensorDlg;
    }

    static BaseDlg* channelAssign(MainDlg& cMain)
    {
        cMain.m_pChannelAssignDlg = new (std::nothrow) ChannelAssignDlg(&cMain, Qt::WindowFlags(), &cMain.m_cSensorDb);
        return cMain.m_pChannelAssignDlg;
    }

    static BaseDlg* dataLog(MainDlg& cMain)
    {
        cMain.m_pDataLogDlg = new (std::nothrow) DataLogDlg(&cMain, Qt::WindowFlags());
        return cMain.m_pDataLogDlg;
    }

    // The windows that the main window reaches only through the base class.
    template <typename TWindow>
    static BaseDlg* plain(MainDlg& cMain)
    {
        // TWindow must derive from BaseDlg and take a parent and window flags. No typed member is
        // set here, so the returned pointer is all that the caller gets.
        return new (std::nothrow) TWindow(&cMain, Qt::WindowFlags());
    }

    static QList<MainDlg::CWindowRow> rows()
    {
        // The braces after the class name are the gate: {} sets nothing, and nullptr leaves out
        // its first string. Rows with the same pair, such as the three with "OTA" and "--NO-OTA",
        // have equal gates.
        return {
            {"SensorDlg", {}, &CMainWindowTable::sensor},
            {"ChannelAssignDlg", {}, &CMainWindowTable::channelAssign},
            {"DlgVisaConnections", {}, {}},
            {"DlgLanSensCfg", {}, {}},
            {"ContAvDlg", {}, &CMainWindowTable::plain<ContAvDlg>},
            {"TraceDlg", {nullptr, "--NO-TRACE"}, {}},
            {"StatisticsDlg", {"STAT", "--NO-STATISTICS"}, &CMainWindowTable::plain<StatisticsDlg>},
            {"TimeslotDlg", {"TSL", "--NO-TIMESLOT"}, {}},
            {"MultiDlg", {"MULT", "--NO-MULTI"}, &CMainWindowTable::plain<MultiDlg>},
            {"OTASingleDlg", {"OTA", "--NO-OTA"}, &CMainWindowTable::plain<OTASingleDlg>},
            {"CDlgOTATrace", {"OTA", "--NO-OTA"}, {}},
            {"OTAMultiDlg", {"OTA", "--NO-OTA"}, &CMainWindowTable::plain<OTAMultiDlg>},
            {"CDlgFQXSpectrum", {nullptr, "--NO-FQX"}, {}},
            {"CDlgFQXAclr", {nullptr, "--NO-FQX"}, {}},
            {"CDlgFQXAnalyzer", {nullptr, "--NO-FQX"}, {}},
            {"FirmwareFlashDlg", {nullptr, "--WITH-FWUPDATE", true}, {}},
            {"TerminalDlg", {"SCR", "--NO-SCRIPTING"}, &CMainWindowTable::plain<TerminalDlg>},
            {"DataLogDlg", {nullptr, "--NO-DATALOG"}, &CMainWindowTable::dataLog},
            {"AnalysisDlg", {nullptr, "--NO-ANALYSIS"}, {}},
            {"GaugeDlg", {nullptr, "--NO-GAUGES"}, {}},
            {"BarChartDlg", {nullptr, "--NO-BARCHART"}, {}},
            {"MonitorDlg", {nullptr, "--NO-MONITOR"}, &CMainWindowTable::plain<MonitorDlg>},
        };
    }
};

QList<MainDlg::CWindowRow>& MainDlg::windowTable()
{
    // Built once, on the first call. Callers get a reference to this one list, so a change made
    // through it is seen by later callers.
    static QList<CWindowRow> s_lstRows = CMainWindowTable::rows();
    return s_lstRows;
}
