// The script's messages: output lines, feeds and panel values.
#include "TerminalDlg.h"

#include "CColorRepository.h"
#include "CMeasScripting.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetIQTrace.h"
#include "CWidgetTimeslot.h"
#include "CWidgetTrace.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

namespace {

// The most values a bar panel accepts; dispatchPanels reports a longer list as an error.
constexpr int s_iMaxBars = 16;
// Fills the two further data arrays of a trace panel, for which a script message has no values.
constexpr double s_dTiny = 1e-32;

// Every character that rich text could take for markup, and the blanks and
// underscores that the time stamp's fill relies on, as entities.
QString escaped(QString sText)
{
    // The ampersand must go first: done later, it would hit the entities made by the other lines,
    // and "<" would show as "&lt;".
    sText.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    sText.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    sText.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    sText.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    sText.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    sText.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    sText.replace(QLatin1Char('_'), QLatin1String("&#95;"));
    return sText;
}

// Milliseconds in six places, filled with underscores (blanks once the line is done).
QString timeStamp(double dTime)
{
    // A negative time means none; six underscores keep the text in its column.
    if (dTime < 0.0)
        return QStringLiteral("______");
    // 0.0123 s gives 12 and so "____12". Six is the least width: from 1000 s on the number has
    // seven digits and pushes the text along.
    return QStringLiteral("%1").arg(int(dTime * 1000.0), 6, 10, QLatin1Char('_'));
}

QString colouredLine(CColorRepository::ColorId eId, int iLine, const QString& sText, double dTime)
{
    const QString sColour = CColorRepository().GetColor(eId, true).name();
    // One arg() call fills all four places in a single pass, so a "%1" inside the script's text
    // stays as it is.
    return QStringLiteral("<b><font color=\"%1\">Line %2: %3 %4</font></b>")
        .arg(sColour, QString::number(iLine), timeStamp(dTime), escaped(sText));
}

// A part that is no number counts as 0: "1,,x" gives 1, 0, 0. An empty string still has one empty
// part and gives a single 0, so the list is never empty.
QList<double> values(const QString& sData)
{
    QList<double> lstValues;
    for (const QString& sPart : sData.split(QLatin1Char(',')))
        lstValues.append(sPart.toDouble());
    return lstValues;
}

// Looks at direct children only, and several panels may carry the same reference. No match gives
// an empty list, so a loop over it does nothing.
template <typename T>
QList<T*> targets(QWidget* pArea, const QString& sReference)
{
    QList<T*> lstTargets;
    for (QObject* pChild : pArea->children()) {
        T* pPanel = qobject_cast<T*>(pChild);
        if (pPanel && pPanel->property("_P_REF_").toString() == sReference)
            lstTargets.append(pPanel);
    }
    return lstTargets;
}

} // namespace

void TerminalDlg::addLine(const QString& sLine)
{
    QString sShown = sLine;
    // Turns the stamp's fill into blanks that rich text does not collapse: "____12" shows as four
    // blanks and 12. It runs over the whole line, markup included, so script text must have passed
    // escaped(), where its own underscores became entities.
    sShown.replace(QLatin1Char('_'), QLatin1String("&nbsp;"));
    te_output->append(sShown);
}

void TerminalDlg::addNotice(const QString& sText)
{
    const QString sColour = CColorRepository().GetColor(CColorRepository::PeakTrace, true).name();
    addLine(QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(sColour, escaped(sText)));
}

void TerminalDlg::add_log_text(int /*iLine*/, QString sText, double dTime)
{
    // append() guesses from the content whether a line is rich text. The empty bold tag makes it
    // so; otherwise the entities of an ordinary line could appear literally.
    addLine(QStringLiteral("<b></b>%1 %2").arg(timeStamp(dTime), escaped(sText)));
}

void TerminalDlg::add_log_err(int iLine, QString sText, double dTime)
{
    addLine(colouredLine(CColorRepository::PeakTrace, iLine, sText, dTime));
}

void TerminalDlg::add_log_status(int iLine, QString sText, double dTime)
{
    addLine(colouredLine(CColorRepository::RandomTrace, iLine, sText, dTime));
}

void TerminalDlg::meas_hasdata()
{
    CTermData cData;
    int iCount = 0;
    // Each call of the lambda takes one message, and false tells the drain that the script has no
    // more for now. A message may carry a text, a feed value and a panel value at once, so these
    // are handled one after the other, not as alternatives.
    m_cDrain.batch([&] {
        if (!m_pScript->getData(cData, iCount))
            return false;
        if (!cData.sMsg.isEmpty()) {
            if (cData.bError)
                add_log_err(cData.iLine, cData.sMsg, cData.dTime);
            else if (cData.bStatus)
                add_log_status(cData.iLine, cData.sMsg, cData.dTime);
            else
                add_log_text(cData.iLine, cData.sMsg, cData.dTime);
        }
        // The range check keeps feedName within the channels 1 to 8 that it is defined for.
        if ((cData.iType & TERM_SINK) && cData.iChannel >= 1 && cData.iChannel <= s_iFeeds)
            emit datasink_send_data(feedName(cData.iChannel), cData.dValue, cData.dTime);
        dispatchPanels(cData);
        return true;
    });
}

// A message serves one kind of panel: the bits are tested in a fixed order and the first one set
// wins, numeric before all others.
void TerminalDlg::dispatchPanels(const CTermData& cData)
{
    if (cData.iType & TERM_NUMERIC) {
        const QList<CWidgetBasicNumeric*> lstPanels = targets<CWidgetBasicNumeric>(m_pPanelArea, cData.sChannel);
        // Only a numeric message reports a missing panel, at the script line that sent it; the
        // other kinds are dropped quietly. It also fills just the first match, where the others
        // fill every panel with that reference.
        if (lstPanels.isEmpty()) {
            add_log_err(cData.iLine, tr("Numeric target panel '%1' not found.").arg(cData.sChannel), cData.dTime);
            return;
        }
        lstPanels.first()->setValid(true);
        lstPanels.first()->SetValue(cData.dValue, cData.sUnit);
        lstPanels.first()->repaint();
        return;
    }
    if (!(cData.iType & (TERM_TRACE | TERM_TIMESERIES | TERM_BARS | TERM_TABLE | TERM_TEXTFIELD))
        || cData.sChannel.isEmpty())
        return;
    const QList<double> lstValues = values(cData.sData);
    const int n = lstValues.size();
    if (cData.iType & TERM_TRACE) {
        const QString asNames[3] = {cData.sChannel, QString(), QString()};
        // SetTraceData takes pointers to contiguous values, hence vectors instead of the list.
        const std::vector<double> vAverage(lstValues.begin(), lstValues.end());
        const std::vector<double> vTiny(size_t(n), s_dTiny);
        for (CWidgetTrace* pTrace : targets<CWidgetTrace>(m_pPanelArea, cData.sChannel)) {
            pTrace->SetTraceName(asNames);
            pTrace->SetTraceData(n, vAverage.data(), vTiny.data(), vTiny.data());
            pTrace->repaint();
        }
    } else if (cData.iType & TERM_TIMESERIES) {
        for (CWidgetIQTrace* pGraph : targets<CWidgetIQTrace>(m_pPanelArea, cData.sChannel)) {
            pGraph->setLinMagAutoY(true);
            // The number of values serves as the stop time, so the axis counts values.
            pGraph->setAbsStopTime(n);
            pGraph->setAmData(lstValues);
            pGraph->repaint();
        }
    } else if (cData.iType & TERM_BARS) {
        for (CWidgetTimeslot* pBars : targets<CWidgetTimeslot>(m_pPanelArea, cData.sChannel)) {
            // Tested inside the loop so that the error appears only if such a panel exists, and
            // the break reports it once however many there are. 16 values are shown, 17 are
            // refused.
            if (n > s_iMaxBars) {
                add_log_err(cData.iLine, tr("Too many points in array. Maximum is %1.").arg(s_iMaxBars), cData.dTime);
                break;
            }
            CDeviceZrmZ::TslData tSlots;
            tSlots.iSlots = n;
            tSlots.cAvg = lstValues;
            // A script sends one series, so peak and average show the same bars.
            tSlots.cPeak = lstValues;
            pBars->SetTimeslotData(tSlots);
            pBars->repaint();
        }
    } else if (cData.iType & TERM_TABLE) {
        for (QTableWidget* pTable : targets<QTableWidget>(m_pPanelArea, cData.sChannel)) {
            // Removes the items of the message before, so that a shorter list leaves no old rows.
            // The table owns the new items and deletes them.
            pTable->clear();
            pTable->setColumnCount(2);
            pTable->setRowCount(n);
            for (int i = 0; i < n; ++i) {
                pTable->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
                // The shortest text that reads back as the same value.
                const QString sValue = QString::number(lstValues.at(i), 'g', QLocale::FloatingPointShortest);
                pTable->setItem(i, 1, new QTableWidgetItem(sValue));
            }
            pTable->horizontalHeader()->setStretchLastSection(true);
        }
    } else {
        for (QTextEdit* pText : targets<QTextEdit>(m_pPanelArea, cData.sChannel)) {
            // Script and instrument texts are shown as they are, never as markup.
            pText->clear();
            pText->setPlainText(cData.sData);
        }
    }
}
