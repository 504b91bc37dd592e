/*
 * Holds the helpers that need no template parameter from a window: tile defaults, form set-up,
 * averaging-count arithmetic and the printout. They share no state; the one thing kept between
 * calls is a field's original tool tip, which tellLimit stores on the field itself. shownCount,
 * largestListed and isUsersField serve showChannelFields and readChannelFields, so a change in
 * what they return changes which panel values reach the records.
 */
#include "MultiWindowShared.h"

#include "CContChoices.h"
#include "CReportPage.h"
#include "CTileGridBase.h"
#include "QtNumericEdit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
#include <QMenuBar>
#include <QVariant>

#include <limits>

namespace MultiWindowShared {

namespace {

constexpr double s_dNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

void blankValues(CWidgetMulti::tMeasData& cTile)
{
    cTile.dValue = s_dNoValue;
}

void blankValues(CWidgetOTAMulti::COTAMeasData& cTile)
{
    for (double& dValue : cTile.dAntValue)
        dValue = s_dNoValue;
}

template <>
CWidgetMulti::tMeasData defaultTile()
{
    CWidgetMulti::tMeasData cTile;
    cTile.dValue = s_dNoValue;
    cTile.sUnit = QStringLiteral("dBm");
    cTile.sName = QStringLiteral("Off");
    return cTile;
}

template <>
CWidgetOTAMulti::COTAMeasData defaultTile()
{
    return CWidgetOTAMulti::COTAMeasData();
}

void buildDisplay(QWidget* pWindow, CTileGridBase* pGrid, const QString& sAccessibleName)
{
    auto* pMenuBar = new QMenuBar(pWindow);
    pGrid->setAccessibleName(sAccessibleName);
    auto* pLayout = new QGridLayout(pWindow);
    pLayout->setMenuBar(pMenuBar);
    pLayout->addWidget(pGrid, 0, 0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pGrid->configureMenuBar(pMenuBar);
}

void setNumericModes(QtNumericEdit* pDutyCycle, QtNumericEdit* pFreq, QtNumericEdit* pOffset, QtNumericEdit* pWin)
{
    pDutyCycle->setModePercent(0.001, 99.999, 10.0, 2);
    pDutyCycle->setMaxPrecision(3);
    pFreq->setModeLinVal(5e7, 6.7e10, 1e9, 3, QStringLiteral("Hz"), true);
    pOffset->setModedB(-120.0, 120.0, 1.0, 2);
    pWin->setModeTime(1e-6, 0.1, 0.001, 3);
}

int shownCount(const QString& sText)
{
    // "OFF" in any letter case counts as 1, "64" gives 64, and other text gives 0 because toInt
    // fails.
    if (sText.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return 1;
    return sText.toInt();
}

int largestListed(const QComboBox* pCounts)
{
    // Takes the last entry as the largest without comparing, so the list must be filled in
    // ascending order.
    return pCounts->count() > 0 ? pCounts->itemText(pCounts->count() - 1).toInt() : 0;
}

int largestCount(int iMaxExponent)
{
    // 10 gives 1024. An exponent of 31 or more would not fit a positive int, so it gives 0 like a
    // negative one.
    return iMaxExponent >= 0 && iMaxExponent < 31 ? 1 << iMaxExponent : 0;
}

bool isUsersField(const QWidget* pField)
{
    // Asks only up to the parent: a field still counts as the user's while the whole form around
    // it is disabled.
    return pField->isEnabledTo(pField->parentWidget());
}

void tellLimit(QWidget* pField, bool bLimited, const QString& sShown, const QString& sChosen)
{
    // The form's tip, kept with the field the first time a limit is told.
    static const char* const s_pszOwnTip = "lumetraOwnToolTip";
    // Reading toolTip() afresh on later calls would take an earlier limit line for the form's own
    // text.
    QVariant cOwn = pField->property(s_pszOwnTip);
    if (!cOwn.isValid()) {
        cOwn = pField->toolTip();
        pField->setProperty(s_pszOwnTip, cOwn);
    }
    pField->setToolTip(bLimited ? CContChoices::limitedTip(cOwn.toString(), sShown, sChosen) : cOwn.toString());
}

int stepped(int iValue, int iCount, int iStep)
{
    // With iCount 4, a step up from 3 gives 0 and a step down from 0 gives 3.
    if (iStep < 0)
        return iValue <= 0 ? iCount - 1 : iValue - 1;
    return iValue >= iCount - 1 ? 0 : iValue + 1;
}

int sParaSetNumber(const QString& sEntry)
{
    bool bOk = false;
    // "3: name" gives 3; an empty entry or text before the colon fails the conversion and gives
    // -1.
    const int iNumber = sEntry.section(QLatin1Char(':'), 0, 0).toInt(&bOk);
    return bOk ? iNumber : -1;
}

bool isOverTheAir(const QString& sType, const QString& sSerial)
{
    CDeviceVisa cDevice;
    cDevice.SetSensorType(sType);
    cDevice.SetSensorSerial(sSerial);
    return cDevice.GetOTASingleEnabled();
}

void printTiles(QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm, const QString& sTitle,
                const QImage& cPicture)
{
    CReportPage cPage(cPainter, cPagePx, cPageMm);
    cPage.header(sTitle, QCoreApplication::translate("MultiDlg", "V&K Lumetra"));
    cPage.text(2, CReportPage::Right, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    cPage.drawChart(6, cPicture);
    cPage.drawLogo();
}

} // namespace MultiWindowShared
