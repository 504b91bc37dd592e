/*
 * Moves a file name between the text field and a settings record owned by the caller.
 * updateConfig() loads the field, apply() stores it, and choosing a file changes only the field
 * until then.
 */
#include "CDlgMonitorFile.h"

#include "CFileDialogs.h"

#include <QDir>

CDlgMonitorFile::CDlgMonitorFile(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags), m_pSettings(nullptr)
{
    setupUi(this);
    connect(pb_ok, &QPushButton::clicked, this, &CDlgMonitorFile::ok);
    connect(pb_apply, &QPushButton::clicked, this, &CDlgMonitorFile::apply);
    connect(pb_cancel, &QPushButton::clicked, this, &CDlgMonitorFile::cancel);
    connect(pb_selectfile, &QToolButton::clicked, this, &CDlgMonitorFile::selectfile);
}

void CDlgMonitorFile::SetSettingsDataStruct(FileSettings* pSettings)
{
    // The pointer is kept, not the record, so the record must outlive its use here. With null,
    // loading and applying do nothing.
    m_pSettings = pSettings;
}

void CDlgMonitorFile::updateConfig()
{
    if (m_pSettings)
        le_filename->setText(m_pSettings->sFileName);
}

void CDlgMonitorFile::selectfile()
{
    const QString sFile = CFileDialogs::getOpenFileName(nullptr, tr("Select Log File"), QDir::homePath(), QString());
    if (!sFile.isEmpty())
        le_filename->setText(sFile);
}

void CDlgMonitorFile::apply()
{
    if (!m_pSettings)
        return;
    m_pSettings->sFileName = le_filename->text();
    emit settingsChanged();
}

void CDlgMonitorFile::ok()
{
    // Stored and announced before accept(), so whoever reacts to the dialog closing finds the new
    // name in place.
    apply();
    accept();
}

void CDlgMonitorFile::cancel()
{
    updateConfig();
    reject();
}
