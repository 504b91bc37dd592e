// Painting the cells of a 64 x 4 table of check boxes, spin boxes, combo boxes
// and numeric fields whose pictures are cached, time per cell, beside the
// standard delegate painting the same cells as text.
#include "CListDelegate.h"
#include "QCustomViews.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int s_iRows = 64;
constexpr int s_iColumns = 4;

std::unique_ptr<QStandardItemModel> tableModel()
{
    // The sized model starts without items, so item() returns null and a new item is made for each
    // cell; setItem hands its ownership to the model.
    auto pModel = std::make_unique<QStandardItemModel>(s_iRows, s_iColumns);
    for (int r = 0; r < s_iRows; ++r) {
        const int aKinds[s_iColumns] = { CListDelegate::KindCheckBox, CListDelegate::KindSpin,
                                         CListDelegate::KindCombo, CListDelegate::KindNumeric };
        for (int c = 0; c < s_iColumns; ++c) {
            QStandardItem* pItem = pModel->item(r, c) ? pModel->item(r, c) : new QStandardItem;
            pItem->setData(aKinds[c], CListDelegate::RoleKind);
            // Values run 0, 1, 2 down the rows, so the 256 cells hold only 12 different pairs of
            // column and value. The combo column keeps a text of three parts in RoleMin, where the
            // others keep the number 0.
            pItem->setData(r % 3, Qt::EditRole);
            pItem->setData(c == 2 ? QVariant(QStringLiteral("Red#ff0000|Green|Blue")) : QVariant(0),
                           CListDelegate::RoleMin);
            pItem->setData(100, CListDelegate::RoleMax);
            pModel->setItem(r, c, pItem);
        }
    }
    return pModel;
}

template <typename TPaint>
void paintTable(benchmark::State& cState, QTableView& cView, TPaint fPaint)
{
    QImage cImage(600, 32, QImage::Format_ARGB32);
    QPainter cPainter(&cImage);
    QAbstractItemModel* pModel = cView.model();
    for (auto _ : cState) {
        for (int r = 0; r < s_iRows; ++r) {
            for (int c = 0; c < s_iColumns; ++c) {
                QStyleOptionViewItem cOption;
                cOption.initFrom(&cView);
                // The four cells end at x = 480, inside the 600 pixel image. All rows paint over
                // the same strip, so a 32 pixel height is enough.
                cOption.rect = QRect(c * 120, 0, 120, 24);
                fPaint(&cPainter, cOption, pModel->index(r, c));
            }
        }
    }
    // kInvert turns the rate into time per cell: an iteration of 512 us over 256 cells gives 2 us.
    cState.counters["per_cell"] = benchmark::Counter(double(cState.iterations()) * s_iRows * s_iColumns,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CachedCells(benchmark::State& cState)
{
    auto pModel = tableModel();
    QCustomTableView cView;
    cView.setModel(pModel.get());
    // One delegate serves all iterations, so what it keeps from one pass is there for the next.
    CListDelegate cDelegate(&cView);
    paintTable(cState, cView, [&cDelegate](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
        cDelegate.paint(p, o, i);
    });
}

void BM_StandardDelegate(benchmark::State& cState)
{
    auto pModel = tableModel();
    QCustomTableView cView;
    cView.setModel(pModel.get());
    // QStandardItem stores the edit value as the display value too, so this delegate has a number
    // to draw as text.
    QStyledItemDelegate cDelegate;
    paintTable(cState, cView, [&cDelegate](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
        cDelegate.paint(p, o, i);
    });
}

} // namespace

BENCHMARK(BM_CachedCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardDelegate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication is constructed, which reads it; a value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
