#pragma once

#include "AnalysisDlg.h"
#include "BarChartDlg.h"
#include "GaugeDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QSettings>
#include <QStringList>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Drives the three panels as the main window and the operator do: feed
// announcements, the source and channel choices, values and the settings
// file.
namespace PanelFixture {

// The continuous-average feeds that the tests announce, in this order.
inline const QStringList& feeds()
{
    static const QStringList s_lstFeeds = {"Continuous:Pav:W", "Continuous:Ppk:W", "Continuous:Average:1"};
    return s_lstFeeds;
}

enum EPanel { PANEL_ANALYSIS, PANEL_GAUGE, PANEL_BARCHART };

inline std::unique_ptr<SinkPanelDlg> makePanel(EPanel ePanel, QWidget* pParent = nullptr)
{
    switch (ePanel) {
    case PANEL_ANALYSIS:
        return std::unique_ptr<SinkPanelDlg>(new AnalysisDlg(pParent));
    case PANEL_GAUGE:
        return std::unique_ptr<SinkPanelDlg>(new GaugeDlg(pParent));
    case PANEL_BARCHART:
        break;
    }
    return std::unique_ptr<SinkPanelDlg>(new BarChartDlg(pParent));
}

inline int channelCount(EPanel ePanel)
{
    return ePanel == PANEL_BARCHART ? BarChartDlg::s_iChannels : 4;
}

template <typename T>
T* control(QObject& cWindow, const QString& sName)
{
    T* pChild = cWindow.findChild<T*>(sName);
    if (!pChild)
        qFatal("no control %s", qPrintable(sName));
    return pChild;
}

inline QComboBox* source(QObject& cWindow)
{
    return control<QComboBox>(cWindow, QStringLiteral("cb_measurement"));
}

// Channel 1 to N.
inline QComboBox* channel(QObject& cWindow, int iChannel)
{
    return control<QComboBox>(cWindow, QStringLiteral("cb_ch_%1").arg(iChannel));
}

inline QToolButton* button(QObject& cWindow, const char* pszName)
{
    return control<QToolButton>(cWindow, QLatin1String(pszName));
}

inline void announce(SinkPanelDlg& cPanel, const QStringList& lstFeeds = feeds())
{
    for (const QString& sFeed : lstFeeds)
        cPanel.slot_datasink_configure(sFeed);
}

// Announces the feeds, selects the first source anew with all of them known
// and puts channel k (1 to N) on the item of lstItems[k - 1] (0 is OFF).
inline void choose(SinkPanelDlg& cPanel, const QList<int>& lstItems, const QStringList& lstFeeds = feeds())
{
    announce(cPanel, lstFeeds);
    cPanel.selectMeasurement(source(cPanel)->currentText());
    for (int k = 0; k < lstItems.size(); ++k)
        channel(cPanel, k + 1)->setCurrentIndex(lstItems[k]);
}

inline QStringList texts(const QComboBox* pCombo, int iRole = Qt::DisplayRole)
{
    QStringList lstTexts;
    for (int i = 0; i < pCombo->count(); ++i)
        lstTexts << pCombo->itemData(i, iRole).toString();
    return lstTexts;
}

// Counts the paint events of the widgets it watches.
class CPaintCounter : public QObject
{
public:
    void watch(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int take()
    {
        QCoreApplication::processEvents();
        const int n = m_iPaints;
        m_iPaints = 0;
        return n;
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_iPaints;
        return false;
    }

private:
    int m_iPaints = 0;
};

// A settings file sName.ini in the folder sDir, emptied first.
inline std::unique_ptr<QSettings> settingsFile(const QString& sDir, const QString& sName)
{
    const QString sFile = sDir + QLatin1Char('/') + sName + QStringLiteral(".ini");
    QFile::remove(sFile);
    return std::unique_ptr<QSettings>(new QSettings(sFile, QSettings::IniFormat));
}

} // namespace PanelFixture
