/*
 * Gives tests a concrete BaseDlg by answering its overrides with constants and exposing its stored
 * settings through const getters. Setters called on the base end in gui_settings_changed, which
 * only counts here, so a test can compare both the stored values and the number of apply requests.
 */
#pragma once

#include "BaseDlg.h"

#include <QLabel>
#include <QVBoxLayout>

// The smallest hosted window: a label, the base's defaults everywhere else,
// and a count of gui_settings_changed calls.
class CTestWindow : public BaseDlg
{
    Q_OBJECT

public:
    explicit CTestWindow(QWidget* pParent = nullptr) : BaseDlg(pParent)
    {
        auto* pLayout = new QVBoxLayout(this);
        m_pLabel = new QLabel("Test window", this);
        pLayout->addWidget(m_pLabel);
    }

    bool isRunning() override { return false; }
    bool isEnabled() override { return true; }
    QString getMyName() override { return "Test"; }
    void wait_for_stop_and_terminate(int) override {}

    // These getters read inherited members, so the fields must stay accessible to derived classes.
    double offset() const { return m_dOffset; }
    double freq() const { return m_dFreq; }
    bool sParaEnable() const { return m_bSParaEnable; }
    int sParaDevice() const { return m_iSParaDevice; }
    bool gammaEnable() const { return m_bGammaEnable; }
    double gammaMag() const { return m_dGammaMag; }
    double gammaPhase() const { return m_dGammaPhase; }
    CFqxSettings* fqxSettings() const { return m_pFqxSettings; }

    QLabel* m_pLabel;
    int m_iSettingsChanged = 0;

protected slots:
    void gui_settings_changed() override { ++m_iSettingsChanged; }
};
