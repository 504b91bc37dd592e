#pragma once

#include "CMarkerTypes.h"

#include <QDialog>
#include <QMetaType>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QtNumericEdit;

// What both marker dialogs do: fill the controls from the dialog's own copy
// of the marker record, take each user change into it and send the whole
// record. The dialogs differ only in their form, whose controls they hand
// over by object name.
class CMarkerDialog : public QDialog, public CMarkerTypes
{
    Q_OBJECT

public:
    // Copies the record when given (null keeps the own copy) and refills the
    // controls from the copy; emits nothing.
    void updateConfig(const CMarkerSettings *pSettings);

signals:
    // Connected by name this reads settingsChanged(CMarkerTypes::CMarkerSettings).
    void settingsChanged(CMarkerTypes::CMarkerSettings tSettings);

public slots:
    void applySettings(double dValue);
    void applySettings(int iValue);
    void applySettingsRelMode(int iIndex);

protected:
    explicit CMarkerDialog(QWidget *pParent);
    ~CMarkerDialog() override;

    // Takes the controls of a built form and connects them.
    template <typename TForm>
    void bindForm(TForm &cForm)
    {
        m_pRefEnable = cForm.cb_rmkren;
        m_pRefTrace = cForm.cb_rmkrtrace;
        m_pRefMode = cForm.cb_rmkrmode;
        m_pRefLabel = cForm.l_rmtxt;
        m_pRefValue = cForm.le_rmkrval;
        const Delta acDelta[4] = {
            {cForm.cb_dmkren_1, cForm.cb_dmkrrelation_1, cForm.cb_dmkrtrace_1, cForm.cb_dmkrmode_1,
             cForm.l_dmtxt_1, cForm.le_dmkrval_1, cForm.l_dmxttxt_1, cForm.le_dmkrxtval_1},
            {cForm.cb_dmkren_2, cForm.cb_dmkrrelation_2, cForm.cb_dmkrtrace_2, cForm.cb_dmkrmode_2,
             cForm.l_dmtxt_2, cForm.le_dmkrval_2, cForm.l_dmxttxt_2, cForm.le_dmkrxtval_2},
            {cForm.cb_dmkren_3, cForm.cb_dmkrrelation_3, cForm.cb_dmkrtrace_3, cForm.cb_dmkrmode_3,
             cForm.l_dmtxt_3, cForm.le_dmkrval_3, cForm.l_dmxttxt_3, cForm.le_dmkrxtval_3},
            {cForm.cb_dmkren_4, cForm.cb_dmkrrelation_4, cForm.cb_dmkrtrace_4, cForm.cb_dmkrmode_4,
             cForm.l_dmtxt_4, cForm.le_dmkrval_4, cForm.l_dmxttxt_4, cForm.le_dmkrxtval_4}};
        for (int k = 0; k < 4; ++k)
            m_acDelta[k] = acDelta[k];
        connectControls(cForm.pb_close);
    }

    bool m_bUpdating; // set while updateConfig fills the controls
    std::unique_ptr<CMarkerSettings> m_pSettings;

private:
    struct Delta
    {
        QCheckBox *pEnable;
        QComboBox *pRelation;
        QComboBox *pTrace;
        QComboBox *pMode;
        QLabel *pValueLabel;
        QtNumericEdit *pValue;
        QLabel *pExclLabel;
        QtNumericEdit *pExcl;
    };

    void connectControls(QPushButton *pClose);

    QCheckBox *m_pRefEnable = nullptr;
    QComboBox *m_pRefTrace = nullptr;
    QComboBox *m_pRefMode = nullptr;
    QLabel *m_pRefLabel = nullptr;
    QtNumericEdit *m_pRefValue = nullptr;
    Delta m_acDelta[4] = {};
};

Q_DECLARE_METATYPE(CMarkerTypes::CMarkerSettings)
