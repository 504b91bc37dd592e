#pragma once

#include "ui_DlgMonitorFile.h"

#include <QDialog>
#include <QString>

// The modeless dialog "Limit Monitor File Settings": edits the name of the
// limit monitor's event file in place. Apply and OK store the field exactly
// as typed and announce it with settingsChanged(); Cancel puts the stored name
// back. GUI thread only.
class CDlgMonitorFile : public QDialog, private Ui_DlgMonitorFile
{
    Q_OBJECT

public:
    struct FileSettings
    {
        // A relative name is taken relative to the current directory.
        QString sFileName;
    };

    explicit CDlgMonitorFile(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

    void SetSettingsDataStruct(FileSettings* pSettings);

signals:
    void settingsChanged();

public slots:
    void updateConfig();
    void selectfile();
    void apply();
    void ok();
    void cancel();

private:
    FileSettings* m_pSettings;
};
