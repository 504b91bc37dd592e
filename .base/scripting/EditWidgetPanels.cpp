/*
 * Turns the stored layout into live widgets inside a container. Each known type name leads through
 * a table to a factory that creates one widget with its start settings, and setupWidget then gives
 * it geometry, reference and caption. The container is the Qt parent of these widgets and thus
 * owns them. The next setupWidget call on it deletes them, so pointers to panels must not be kept
 * across calls.
 */
#include "EditWidget.h"

#include "CStyleSheetRepository.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetIQTrace.h"
#include "CWidgetTimeslot.h"
#include "CWidgetTrace.h"
#include "Tracer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Must equal the caption height used by the editor, or captions would sit elsewhere than they are
// drawn there.
constexpr int s_iCaption = 20;
constexpr int s_iAreaMargin = 5;
constexpr int s_iGraphPoints = 100;

QWidget* numericPanel(QWidget* pContainer)
{
    auto* pPanel = new CWidgetBasicNumeric(pContainer);
    pPanel->setStyleSheet(CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame"), true));
    return pPanel;
}

QWidget* tracePanel(QWidget* pContainer)
{
    auto* pPanel = new CWidgetTrace(pContainer);
    const QString asNames[3] = {QStringLiteral("???"), QString(), QString()};
    const bool abEnabled[3] = {true, false, false};
    pPanel->SetTraceName(asNames);
    pPanel->SetTraceEnable(abEnabled);
    pPanel->SetCsrEn(false, false);
    pPanel->SetInfoMeasTime(0, false);
    pPanel->SetViewMode(CWidgetTrace::TRC_NORMAL);
    pPanel->SetTStart(0.0);
    pPanel->SetTDiv(0.1);
    pPanel->SetMarkerDisplayState(false);
    pPanel->SetTrigSymEn(false);
    pPanel->SetContextEn(false);
    pPanel->SetLabelsEn(false);
    pPanel->SetZoomEn(false);
    // Each scale mode keeps its own range: linear 0 to 10 W, logarithmic -50 to 50 dB.
    pPanel->SetLinearMode(true);
    pPanel->SetYMax(10.0);
    pPanel->SetYMin(0.0);
    // Logarithmic mode is selected last and so remains the one in force, with the range that
    // follows.
    pPanel->SetLinearMode(false);
    pPanel->SetYMax(50.0);
    pPanel->SetYMin(-50.0);
    return pPanel;
}

QWidget* graphPanel(QWidget* pContainer)
{
    auto* pPanel = new CWidgetIQTrace(pContainer);
    pPanel->setAbsStartSample(1);
    pPanel->setAbsStartTime(0.0);
    pPanel->setAbsStopTime(100.0);
    pPanel->setTraceMode(CWidgetIQTrace::DSP_SERIES);
    pPanel->setXUseTime(false);
    pPanel->setSampleRate(1.0);
    pPanel->setFreqRange(0.5);
    pPanel->enMkrArea(false);
    pPanel->setLinMagMax(1.0);
    // The curve starts as 100 samples of 0.0.
    QList<double> lstZeros;
    for (int i = 0; i < s_iGraphPoints; ++i)
        lstZeros.append(0.0);
    pPanel->setAmData(lstZeros);
    return pPanel;
}

QWidget* barPanel(QWidget* pContainer)
{
    auto* pPanel = new CWidgetTimeslot(pContainer);
    pPanel->SetPeakEnable(false);
    pPanel->SetInfoMeasTime(0, false);
    pPanel->SetTimeslotWidth(1.0);
    pPanel->SetAverCnt(1);
    pPanel->SetTrigSymEn(false);
    pPanel->SetLabelsEn(false);
    pPanel->SetYMax(50.0);
    pPanel->SetYMin(-50.0);
    return pPanel;
}

QWidget* tablePanel(QWidget* pContainer)
{
    auto* pPanel = new QTableWidget(pContainer);
    pPanel->setColumnCount(2);
    pPanel->setRowCount(1);
    pPanel->horizontalHeader()->hide();
    pPanel->verticalHeader()->hide();
    return pPanel;
}

QWidget* textPanel(QWidget* pContainer)
{
    auto* pPanel = new QTextEdit(pContainer);
    pPanel->setReadOnly(true);
    return pPanel;
}

// One table row: the type name to match, the debug text and the factory. A new type needs a
// factory and a row in the table below; pType must equal the string stored in cItem::type.
struct PanelBuilder
{
    const char* pType;
    const char* pDebug;
    QWidget* (*pCreate)(QWidget*);
};

const PanelBuilder s_aBuilders[] = {
    {"Numeric", "Script: Creating new numeric entry.", numericPanel},
    {"Trace", "Script: Creating new trace panel.", tracePanel},
    {"Graph", "Script: Creating new plot panel.", graphPanel},
    {"Bar", "Script: Creating new bar graph panel.", barPanel},
    {"Table", "Script: Creating new table.", tablePanel},
    {"Text", "Script: Creating new text panel.", textPanel},
};

// The comparison is case-sensitive. The result points into the static table and must not be
// deleted; an unknown type gives nullptr.
const PanelBuilder* builderFor(const QString& sType)
{
    for (const PanelBuilder& cBuilder : s_aBuilders) {
        if (sType == QLatin1String(cBuilder.pType))
            return &cBuilder;
    }
    return nullptr;
}

} // namespace

void EditWidget::setupWidget(QWidget* pContainer)
{
    if (!pContainer)
        return;
    // The list behind children() changes while children are deleted, so the pointers are copied
    // first. A QPointer turns null when its object dies along with another one, and deleting null
    // does nothing.
    QList<QPointer<QObject>> lstOld;
    for (QObject* pChild : pContainer->children())
        lstOld.append(pChild);
    for (const QPointer<QObject>& pChild : qAsConst(lstOld))
        delete pChild.data();

    // The extent comes first: right edges of 179 and then 259 give 184 and then 264. Elements of
    // unknown type count as well, and an empty layout gives 0 by 0.
    int iWidth = 0;
    int iHeight = 0;
    for (const cItem& cElement : qAsConst(items)) {
        if (cElement.rect.right() > iWidth)
            iWidth = cElement.rect.right() + s_iAreaMargin;
        if (cElement.rect.bottom() > iHeight)
            iHeight = cElement.rect.bottom() + s_iAreaMargin;
    }
    pContainer->resize(iWidth, iHeight);

    for (const cItem& cElement : qAsConst(items)) {
        const PanelBuilder* pBuilder = builderFor(cElement.type);
        if (!pBuilder)
            continue;
        if (Tracer::isEnabled(Tracer::LevelDebug))
            Tracer::Debug(QString::fromLatin1(pBuilder->pDebug));
        QWidget* pPanel = pBuilder->pCreate(pContainer);
        pPanel->setGeometry(cElement.rect);
        // Stored as a property on the widget, so the reference can be read back from the panel
        // itself.
        pPanel->setProperty("_P_REF_", cElement.reference);
        // A child added to an already visible parent stays hidden until show() is called.
        pPanel->show();
        pPanel->repaint();
        auto* pCaption = new QLabel(cElement.comment, pContainer);
        pCaption->setGeometry(cElement.rect.left(), cElement.rect.top() - s_iCaption, cElement.rect.width(), s_iCaption);
        pCaption->show();
    }
}
