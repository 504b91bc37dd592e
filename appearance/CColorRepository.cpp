/*
 * Works out the colour of each role for screen and print, and loads and saves the user's colours.
 * The active set, the user's map, brightness and contrast are static and so shared by every
 * instance; only the print switch belongs to an object. A lookup takes the base colour from the
 * preset table or the user's map, adjusts it if asked, and may then swap it for a print colour.
 * The map holds unadjusted colours and has to be filled before single entries can be changed.
 */
#include "CColorRepository.h"

#include "ColorRoleTable.h"
#include "CUserSettings.h"
#include "SettingsFileCheck.h"
#include "Tracer.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

CColorRepository::ColorSet CColorRepository::s_eColorSet = CColorRepository::SetCopper;
// The user set, keyed by role id. It is looked up only while SetUser is active, and filled by
// initColorMap() or readColorMap().
QMap<int, QColor> CColorRepository::s_cColorMap;
int CColorRepository::s_iBrightness = 0;
double CColorRepository::s_dContrast = 0.0;

namespace {

const char* const s_pszBrightnessKey = "_brightness_";
const char* const s_pszContrastKey = "_contrast_";
const char* const s_pszColorSetKey = "_colorset_";

bool isRole(int iId)
{
    return iId >= 0 && iId < CColorRepository::s_iColorCount;
}

// QColor::name() without its three number conversions: "#rrggbb".
QString colorText(const QColor& cColor)
{
    static const char s_acHex[] = "0123456789abcdef";
    const QRgb iRgb = cColor.rgb();
    QChar acText[7] = { QLatin1Char('#') };
    // Takes four bits at a time from the top of red down: i = 0 shifts by 20, i = 5 by 0. The
    // alpha bits lie above bit 23 and are dropped.
    for (int i = 0; i < 6; ++i)
        acText[1 + i] = QLatin1Char(s_acHex[(iRgb >> (20 - 4 * i)) & 0xf]);
    return QString(acText, 7);
}

double contrastWeight(int iId)
{
    return isRole(iId) ? s_aColorRoles[iId].dWeight : 1.0;
}

bool isColorSet(int iSet)
{
    return iSet >= CColorRepository::SetStandard && iSet <= CColorRepository::SetUser;
}

// Lightens or darkens by the brightness and by the contrast times the role's
// weight: 100 keeps the colour, 200 lightens by factor 200, 0 darkens by 200.
// Worked in double so that values read unchecked from a colour file cannot
// overflow; a contrast that is no number counts as none.
QColor adjust(const QColor& cBase, double dWeight, int iBrightness, double dContrast)
{
    double dShift = std::trunc(dWeight * dContrast * 100.0);
    if (std::isnan(dShift))
        dShift = 0.0;
    // With weight 0.5, contrast 0.5 and brightness 10 the shift is 25 and iV is 135, so the colour
    // is lightened by 135. Brightness -30 without contrast gives 70, which darkens by 130.
    const int iV = int(std::clamp(double(iBrightness) + dShift + 100.0, 0.0, 200.0));
    if (iV > 100)
        return cBase.lighter(iV);
    if (iV < 100)
        return cBase.darker(200 - iV);
    return cBase;
}

} // namespace

QColor CColorRepository::GetColor(ColorId eId, bool bAdjust) const
{
    const QColor cScreen = GetScreenColor(eId, bAdjust);
    // A role with a print colour of its own ignores brightness and contrast; the others print as
    // they look on screen.
    return m_bPrintColors ? GetPrintColor(eId, cScreen) : cScreen;
}

QColor CColorRepository::GetAltWinBackgroundColor() const
{
    const QColor cWindow = m_bPrintColors ? QColor(Qt::white) : GetScreenColor(AppBackgroundWindow, true);
    // Steps towards the middle so that the two backgrounds differ: white has value 255 and is
    // darkened to about 232, while a window of value 129 or less is lightened.
    return cWindow.value() > 129 ? cWindow.darker(110) : cWindow.lighter(110);
}

QColor CColorRepository::GetScreenColor(ColorId eId, bool bAdjust)
{
    QColor cBase;
    // The user set is tested first, so aPreset is indexed only with a built-in set. A role missing
    // from the user's map shows as white.
    if (s_eColorSet == SetUser)
        cBase = s_cColorMap.value(eId, QColor(Qt::white));
    else if (isRole(eId))
        cBase = QColor(s_aColorRoles[eId].aPreset[s_eColorSet]);
    else
        cBase = QColor(s_eColorSet == SetStandard ? 0xfafafa : 0xc8c8c8);

    if (!bAdjust)
        return cBase;
    return adjust(cBase, contrastWeight(eId), s_iBrightness, s_dContrast);
}

QColor CColorRepository::GetPrintColor(ColorId eId, const QColor& cFallback)
{
    if (!isRole(eId) || s_aColorRoles[eId].iPrint == s_iPrintIsScreen)
        return cFallback;
    return QColor(s_aColorRoles[eId].iPrint);
}

void CColorRepository::SetUsrColor(ColorId eId, const QColor& cColor)
{
    // Replaces existing entries only. An id that is not in the map is ignored, so no key gets in
    // that writeColorMap() could not name.
    const auto it = s_cColorMap.find(eId);
    if (it != s_cColorMap.end())
        *it = cColor;
}

void CColorRepository::setColorSet(ColorSet eSet)
{
    // A value outside the enum leaves the active set as it was, since the set serves as an index
    // into aPreset.
    if (isColorSet(eSet))
        s_eColorSet = eSet;
}

void CColorRepository::initColorMap()
{
    // The user's own colours must not be overwritten by a copy. Call this before switching to
    // SetUser, or nothing is copied.
    if (s_eColorSet == SetUser)
        return;
    s_cColorMap.clear();
    // Copied unadjusted, because brightness and contrast are applied again at each lookup.
    for (int iId = 0; iId < s_iColorCount; ++iId)
        s_cColorMap.insert(iId, GetScreenColor(ColorId(iId), false));
}

void CColorRepository::setBrightness(int iBrightness)
{
    s_iBrightness = std::clamp(iBrightness, -100, 100);
}

void CColorRepository::setContrast(double dContrast)
{
    s_dContrast = std::clamp(dContrast, -1.0, 1.0);
}

void CColorRepository::readColorMap(QSettings& cSettings)
{
    // Emptied first: while the user set is active, missing keys read as white.
    s_cColorMap.clear();
    for (int iId = 0; iId < s_iColorCount; ++iId) {
        const QString& sName = colorRoleKey(iId);
        if (!cSettings.contains(sName)) {
            // As its text would read back: opaque, eight bits a channel.
            s_cColorMap.insert(iId, QColor(GetScreenColor(ColorId(iId), true).rgb()));
            continue;
        }
        const QString sText = cSettings.value(sName).toString();
        QColor cColor(sText);
        if (!cColor.isValid()) {
            Tracer::Warning(tr("CColorRepository::readColorMap(): \"%1\" in \"%2\" of '%3' is no colour name; "
                               "using red.")
                                .arg(sText, sName, cSettings.fileName()));
            cColor = Qt::red;
        }
        s_cColorMap.insert(iId, cColor);
    }
    s_iBrightness = cSettings.value(s_pszBrightnessKey, 0).toInt();
    s_dContrast = cSettings.value(s_pszContrastKey, 0.0).toDouble();
    const int iSet = cSettings.value(s_pszColorSetKey, 0).toInt();
    s_eColorSet = isColorSet(iSet) ? ColorSet(iSet) : SetStandard;
}

void CColorRepository::readColorMap(const QString& sPath)
{
    CUserSettings cSettings(sPath);
    // A refused file leaves the current colours untouched. A damaged one only causes a warning,
    // and reading goes on with what can be had.
    if (cSettings.isRefused())
        return;
    // Judged by its bytes: the settings library tells a damaged line only to
    // the first reader of its value, and a stray quote never.
    SettingsFileCheck::warnIfUnread(cSettings.settings(), tr("Colour file"));
    readColorMap(cSettings.settings());
}

void CColorRepository::writeColorMap(QSettings& cSettings)
{
    // Writes the user's map whichever set is active, and the set's number below, so that reading
    // restores both.
    for (auto it = s_cColorMap.cbegin(); it != s_cColorMap.cend(); ++it)
        cSettings.setValue(colorRoleKey(it.key()), colorText(it.value()));
    cSettings.setValue(s_pszBrightnessKey, s_iBrightness);
    cSettings.setValue(s_pszContrastKey, s_dContrast);
    cSettings.setValue(s_pszColorSetKey, int(s_eColorSet));
}

void CColorRepository::writeColorMap(const QString& sPath)
{
    CUserSettings cSettings(sPath, CUserSettings::EUse::Write);
    if (cSettings.isRefused()) {
        Tracer::Error(tr("The colours were not saved to \"%1\".").arg(sPath));
        return;
    }
    writeColorMap(cSettings.settings());
    QString sError;
    if (!cSettings.save(sError, false))
        Tracer::Error(tr("CColorRepository::writeColorMap(): Could not write the colour file \"%1\"; "
                         "the colours were not saved: %2")
                          .arg(sPath, sError));
}
