// The About box: the program's version and build, the rights notice, the
// maker's addresses and the versions of the libraries in use.
#include "MainDlg.h"

#include "CDeviceZrmZ.h"
#include "CMessageBoxes.h"
#include "CUserSettings.h"
#include "VisaDevice.h"

#include <QDate>
#include <QLocale>
#include <QPixmap>

namespace {

const char* const s_pszRightsNotice =
    "Copyright &copy; Valdmark. All rights reserved. This software and its documentation are protected by "
    "copyright; use is subject to the licence terms delivered with it.";
const char* const s_pszWebAddress = "https://www.example.com/";
const char* const s_pszSupportAddress = "support@example.com";
const char* const s_pszLegalAddress = "https://www.example.com/legal/";

QString link(const QString& sTarget, const QString& sText)
{
    // The two-argument arg() fills both places in one pass, so a percent sequence inside sTarget
    // is not taken for a place marker.
    return QStringLiteral("<a style=\"color:#50A0F0\" href=\"%1\">%2</a>").arg(sTarget, sText);
}

// Writes three cells, the first one blank as an indent; the table's heading spans the same three
// columns. The parts are joined with + rather than arg(), so a percent sign in a value, such as a
// file path, stays as it is.
QString row(const QString& sName, const QString& sValue)
{
    return QStringLiteral("<tr><td> </td><td>") + sName + QStringLiteral(" </td> <td>") + sValue
           + QStringLiteral("</td></tr>");
}

// The build date as day.month.year.
QString buildDate()
{
    // The compiler pads a one-digit day with a second space: "Mar  5 2024" becomes "Mar 5 2024"
    // through simplified(), fits the pattern and ends as 5.3.2024. The C locale is needed because
    // the month names are English on every system.
    const QDate cDate = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return cDate.toString(QStringLiteral("d.M.yyyy"));
}

} // namespace

QString MainDlg::aboutText()
{
    QString sLibrary, sDriver;
    CDeviceZrmZ::GetDriverVersionNumbers(sLibrary, sDriver);
    const QString sSettings = CUserSettings::userFile(QStringLiteral("settings"));
    QString sText = QStringLiteral(" <h2>V&K<sup>&reg;</sup>Lumetra</h2>");
    // The three macros must be string literals, since QStringLiteral accepts nothing else.
    sText += QStringLiteral("<h3>V %1, %2   Build: %3 Rev: %4</h3>")
                 .arg(QStringLiteral(LUMETRA_VERSION), buildDate(), QStringLiteral(LUMETRA_BUILD_NUMBER),
                      QStringLiteral(LUMETRA_REVISION));
    sText += QStringLiteral("<hr><p>") + tr(s_pszRightsNotice) + QStringLiteral("</p>");
    sText += link(QLatin1String(s_pszWebAddress), QLatin1String(s_pszWebAddress));
    sText += QStringLiteral("<p>For customer support please contact:<br>")
             + link(QStringLiteral("mailto:") + QLatin1String(s_pszSupportAddress), QLatin1String(s_pszSupportAddress))
             + QStringLiteral("</p>");
    sText += QStringLiteral("<p>For legal information please refer to:<br>")
             + link(QLatin1String(s_pszLegalAddress), QLatin1String(s_pszLegalAddress)) + QStringLiteral("</p> <br><br>");
    sText += QStringLiteral("<table border=\"0\"><tr><td colspan=\"3\"><b>Additional Information</b></td>");
    sText += row(QStringLiteral("libzrm"), QStringLiteral("V ") + sLibrary);
    sText += row(QStringLiteral("VXI PnP"), sDriver);
    // qVersion() names the Qt library loaded at run time, which can differ from the one compiled
    // against.
    sText += row(QStringLiteral("Qt"), QLatin1String(qVersion()));
    // Reads static data, so a VisaDevice must have been built before; gui_about sees to that.
    sText += row(QStringLiteral("VISA"), VisaDevice::s_cVisaFileInfo.m_sProductName + QStringLiteral(", ")
                                             + VisaDevice::s_cVisaFileInfo.m_sProductVersion);
    sText += row(QStringLiteral("Settings"), sSettings);
    sText += row(QStringLiteral("64 Bit"), QStringLiteral("Yes"));
    sText += QStringLiteral("</table>");
    return sText;
}

void MainDlg::gui_about()
{
    // The first VISA access object loads the library and reads its version.
    VisaDevice cVisa;
    CMessageBoxes::about(this, aboutText(), QPixmap(QStringLiteral(":new/prefix1/VK_Logo.png")));
}
