/*
 * Formats sensor values and builds the HTML pages of the sensor window from plain data, without
 * access to the device or to widgets. Info::page() puts the information page together, with power
 * and frequency ranges that the functions here have formatted before, and the other page functions
 * each turn one text report into a page. Text reported by the sensor is HTML-escaped before it
 * enters a page, so that angle brackets in it show as text.
 */
#include "SensorPages.h"

#include <cmath>

namespace SensorPages {

namespace {

const QString s_sTableStart = QStringLiteral("<table border=\"0\" width=\"100%\">");

// Leaves the table row open; a value cell that closes it must follow.
QString labelCell(const QString& sLabel)
{
    return QStringLiteral("<tr> <td width=\"30%\"> %1 </td> ").arg(sLabel);
}

QString valueCell(const QString& sValue)
{
    return QStringLiteral("<td width=\"70%\"> %1 </td> </tr>").arg(sValue);
}

QString row(const QString& sLabel, const QString& sValue)
{
    return labelCell(sLabel) + valueCell(sValue);
}

QString escaped(const QString& sText)
{
    return sText.toHtmlEscaped();
}

// Every occurrence of sWord in green or red.
QString coloured(QString sLine)
{
    // replace() minds case, so "Pass" stays plain. The inserted tag must contain none of these
    // words and no colon: the later replacements and the split in selfTestPassed() run over it.
    static const struct
    {
        const char* pszWord;
        const char* pszColor;
    } s_acWords[] = { { "pass", "green" }, { "PASS", "green" }, { "fail", "red" }, { "FAIL", "red" } };
    for (const auto& cWord : s_acWords) {
        const QString sWord = QLatin1String(cWord.pszWord);
        sLine.replace(sWord, QStringLiteral("<font color=\"%1\">%2</font>").arg(QLatin1String(cWord.pszColor), sWord));
    }
    return sLine;
}

} // namespace

QString powerFromWatts(double dWatts)
{
    // The negated test also catches NaN. Otherwise 0.001 W gives 10 * -3 + 30 = 0.0 dBm and 0.2 W
    // gives 23.0 dBm.
    if (!(dWatts > 0.0))
        return QStringLiteral("---");
    return QString::asprintf("%2.1f dBm", 10.0 * std::log10(dWatts) + 30.0);
}

QString powerFromDbm(const QString& sItem)
{
    bool bOk = false;
    const double dDbm = sItem.trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(dDbm))
        return QStringLiteral("---");
    return QString::asprintf("%2.1f dBm", dDbm);
}

QString frequency(double dHz)
{
    if (dHz >= 1e9)
        return QString::asprintf("%4.3f GHz", dHz / 1e9);
    return QString::asprintf("%4.3f MHz", dHz / 1e6);
}

// Each antenna has two bits: bit i when the type text does not contain "not", bit i + 4 when it
// ends in G. With "A40G", "not fitted" and no third item the result is 1 + 16 = 17.
unsigned antennaFlags(const QString asTypes[3], const bool abFound[3])
{
    unsigned uFlags = 0;
    for (int i = 0; i < 3; ++i) {
        if (!abFound[i])
            continue;
        if (!asTypes[i].contains(QLatin1String("not"), Qt::CaseInsensitive))
            uFlags |= 1u << i;
        if (asTypes[i].trimmed().endsWith(QLatin1Char('G'), Qt::CaseInsensitive))
            uFlags |= 16u << i;
    }
    return uFlags;
}

// An entry's number is the text before its colon, and text that is no number counts as 0. For
// "2:Cable" and "5:Pad", 5 stays 5, while 3 becomes 2, the first entry's number.
int SPara::validSet(const QStringList& lstSets, int iSet)
{
    auto number = [](const QString& sEntry) { return sEntry.section(QLatin1Char(':'), 0, 0).trimmed().toInt(); };
    for (const QString& sEntry : lstSets) {
        if (number(sEntry) == iSet)
            return iSet;
    }
    return lstSets.isEmpty() ? iSet : number(lstSets.first());
}

QString SPara::correctionText() const
{
    if (lstSets.isEmpty())
        return QStringLiteral("Off  (N/A)");
    QString sText = bOn ? QStringLiteral("On") : QStringLiteral("Off");
    if (bOn && iSet >= 0 && iSet < lstSets.size())
        sText += QStringLiteral("  (%1)").arg(escaped(lstSets.at(iSet)));
    return sText;
}

QString SPara::availableText() const
{
    return bChangeable ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString SPara::telegram() const
{
    // For example "1,0,2,2:Cable|5:Pad" means on, not changeable, set 2. The list is appended
    // after arg(), so a percent sign in an entry is not taken for a placeholder.
    return QStringLiteral("%1,%2,%3,").arg(bOn ? 1 : 0).arg(bChangeable ? 1 : 0).arg(iSet)
           + lstSets.join(QLatin1Char('|'));
}

QString Info::page() const
{
    // An FPGA build of fewer than four characters, such as "N/A", is left out.
    const QString sFirmware =
        sFpgaBuild.size() < 4 ? escaped(sSwBuild) : escaped(sSwBuild) + QStringLiteral(" (") + escaped(sFpgaBuild) + ")";
    QString sPage = QStringLiteral("<h2> ") + escaped(sType) + QStringLiteral(", ") + escaped(sSerial)
                    + QStringLiteral("</h2>") + QStringLiteral("<p>") + s_sTableStart;
    sPage += row(QStringLiteral("Technology"), escaped(sTechnology));
    sPage += row(QStringLiteral("Firmware"), sFirmware);
    sPage += labelCell(QStringLiteral("Power Range"))
             + QStringLiteral("<td width=\"70%\"> %1 to %2 </td> </tr>").arg(sMinPower, sMaxPower);
    sPage += labelCell(QStringLiteral("Frequency Range"))
             + QStringLiteral("<td width=\"70%\"> %1 to %2 </td> </tr>").arg(sMinFreq, sMaxFreq);
    sPage += row(QStringLiteral("Last Cal."), escaped(sCalibration));
    sPage += row(QString(), QString());
    sPage += row(QStringLiteral("S-Para Corr"), cSPara.correctionText());
    sPage += row(QStringLiteral("S-Para Available"), cSPara.availableText());
    for (const QString& sEntry : cSPara.lstSets) {
        sPage += row(QStringLiteral("Device %1").arg(escaped(sEntry.section(QLatin1Char(':'), 0, 0))),
                     escaped(sEntry.section(QLatin1Char(':'), 1, 1)));
    }
    if (bFreqSelective) {
        sPage += row(QString(), QString());
        sPage += row(QStringLiteral("FQX-K1"), bIq ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    return sPage + QStringLiteral("</table> </p> ");
}

QString infoTable(const QString& sInfo)
{
    QString sPage = QStringLiteral("<p>") + s_sTableStart;
    for (const QString& sLine : sInfo.split(QLatin1Char('\n'))) {
        // Only the first colon splits, so "Time: 12:30" keeps 12:30 as its value.
        sPage += labelCell(escaped(sLine.section(QLatin1Char(':'), 0, 0)))
                 + valueCell(escaped(sLine.section(QLatin1Char(':'), 1, 99)));
    }
    return sPage + QStringLiteral("</table> </p> ");
}

QString selfTestPassed(const QString& sReport)
{
    QString sPage = QStringLiteral("<h2>Sensor Self Test</h2>") + QStringLiteral("<p>") + s_sTableStart;
    const QString sSpaces = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    for (const QString& sLine : sReport.split(QLatin1Char('\n'))) {
        // Escaped first, as escaping afterwards would turn the colour tags into visible text.
        const QString sMarked = coloured(escaped(sLine));
        QString sLeft = sMarked.section(QLatin1Char(':'), 0, 0);
        // HTML folds tabs and runs of spaces into one space, so the indentation is rebuilt from
        // non-breaking ones; a tab counts as three.
        sLeft.replace(QLatin1Char('\t'), sSpaces).replace(QLatin1String("   "), sSpaces);
        sPage += QStringLiteral("<tr><td width=\"50%\">%1</td>").arg(sLeft)
                 + QStringLiteral("<td width=\"50%\">%1</td></tr>").arg(sMarked.section(QLatin1Char(':'), 1, 1));
    }
    return sPage + QStringLiteral("</table></p> ");
}

QString selfTestFailed(const QString& sError)
{
    return QStringLiteral("<h2> Sensor Self Test </h2>")
           + QStringLiteral("<p> The self test failed with the following error(s): </p>") + QStringLiteral("<p>")
           + escaped(sError) + QStringLiteral("</p>");
}

QString usagePage(const QString& sReport)
{
    QString sText = sReport;
    // Done before the escaping, which rewrites the arrow's angle bracket and would leave nothing
    // to match.
    sText.replace(QLatin1String("<--"), QLatin1String(" used by "));
    // read_sensor_use() takes the empty result as nothing to show and leaves the current page up.
    if (sText.isEmpty())
        return QString();
    return QStringLiteral("<h2>Legacy USB Sensors in Use</h2>")
           + QStringLiteral("<p>The following overview lists all USB power sensor that are currently in used by an "
                            "application. The list only shows the sensors opened with the legacy driver "
                            "(ZrmControl).</p>")
           + QStringLiteral("<p>%1</p>").arg(escaped(sText));
}

} // namespace SensorPages
