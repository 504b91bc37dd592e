#pragma once

#include "ui_DlgCorrections.h"

#include <QWidget>

// The corrections of single-channel measurements: the source gamma (a user
// setting) and the sensor's S-parameter correction (the state that the
// sensor reports in its "spara" telegram, changeable only where the sensor
// allows). User changes are broadcast at once; states set from outside are
// only shown and reach the receivers with the next runCorrectionsUpdate().
// GUI thread only.
class CDlgCorrections : public QWidget, private Ui_DlgCorrections
{
    Q_OBJECT

public:
    explicit CDlgCorrections(QWidget* pParent = nullptr);
    ~CDlgCorrections() override;

    void setGammaState(bool bState, double dMag, double dPhase);
    bool getGammaState();
    double getGammaMag();
    double getGammaPhase();
    void setSParaState(int iDev, bool bCanChange, bool bEnabled);
    // Enabling rule; with false every control is disabled.
    void setDimState(bool bOn);
    // Emits gamma_changed, then spara_changed, with the current state.
    void runCorrectionsUpdate();

signals:
    void spara_changed(int iIndex, bool bEnables);
    void gamma_changed(bool bState, double dMag, double dPhase);

public slots:
    void sensor_info_receive(QString sKey, QString sValue);

private slots:
    void slotGammaChanged();
    void slotSParaChanged();

private:
    void connectGamma(bool bConnect);
    void connectSPara(bool bConnect);
    void connectProfile(bool bConnect);
    // Index of the current profile entry; 0 with none.
    int currentProfileIndex() const;

    int m_iSParaDevice;
    bool m_bSParaChangeable;
};
