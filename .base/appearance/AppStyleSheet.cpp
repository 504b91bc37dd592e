#include "CStyleSheetRepository.h"

#include "AppStyleSheetRules.h"
#include "CColorRepository.h"
#include "ColorRoleTable.h"

#include <QHash>

// Outside any namespace, as Q_INIT_RESOURCE requires. The images live in a
// static library, so nothing would pull them into a program by itself.
static void initStyleSheetImages()
{
    Q_INIT_RESOURCE(QtRepositories_images);
}

namespace {

using SheetValues = QHash<QString, QString>;

QString rgbComponents(const QColor& cColor)
{
    return QString("%1,%2,%3").arg(cColor.red()).arg(cColor.green()).arg(cColor.blue());
}

// The values of the marks, from the colours of this moment.
SheetValues sheetValues()
{
    const CColorRepository cColors;
    SheetValues cValues;
    for (int iId = CColorRepository::AppBackgroundWindow; iId <= CColorRepository::AppBorderSel; ++iId)
        cValues.insert(colorRoleKey(iId),
                       cColors.GetColor(CColorRepository::ColorId(iId), true).name());

    const QColor cAltWin = cColors.GetAltWinBackgroundColor();
    cValues.insert("AltWin", cAltWin.name());
    cValues.insert("AltWin:rgb", rgbComponents(cAltWin));
    cValues.insert("App.Selection:rgb", rgbComponents(cColors.GetColor(CColorRepository::AppSelection, true)));
    // Dark images on a light window, light images on a dark one.
    const int iWindowValue = cColors.GetColor(CColorRepository::AppBackgroundWindow, true).value();
    cValues.insert("icon", iWindowValue > 129 ? "b" : "w");
    return cValues;
}

// The value of one mark: a named value, or "Sn" for n pixels scaled for the screen.
QString markValue(const QString& sMark, const SheetValues& cValues)
{
    const auto it = cValues.find(sMark);
    if (it != cValues.end())
        return *it;
    bool bNumber = false;
    const int iPixels = sMark.startsWith('S') ? sMark.mid(1).toInt(&bNumber) : 0;
    if (bNumber)
        return QString::number(CStyleSheetRepository::rescale(iPixels));
    return "$(" + sMark + ")";
}

QString fillRule(const char* pszRule, const SheetValues& cValues)
{
    const QString sRule = QString::fromLatin1(pszRule);
    QString sFilled;
    int iFrom = 0;
    for (int iMark = sRule.indexOf("$("); iMark >= 0; iMark = sRule.indexOf("$(", iFrom)) {
        const int iEnd = sRule.indexOf(')', iMark);
        if (iEnd < 0)
            break;
        sFilled += sRule.midRef(iFrom, iMark - iFrom);
        sFilled += markValue(sRule.mid(iMark + 2, iEnd - iMark - 2), cValues);
        iFrom = iEnd + 1;
    }
    sFilled += sRule.midRef(iFrom);
    return sFilled;
}

} // namespace

QString CStyleSheetRepository::createAppStylesheet()
{
    static const bool s_bImages = (initStyleSheetImages(), true);
    Q_UNUSED(s_bImages);

    const SheetValues cValues = sheetValues();
    QString sSheet;
    for (int iRule = 0; iRule < s_iAppStyleSheetRuleCount; ++iRule) {
        sSheet += fillRule(s_pszAppStyleSheetRules[iRule], cValues);
        sSheet += ' ';
    }
    return sSheet;
}
