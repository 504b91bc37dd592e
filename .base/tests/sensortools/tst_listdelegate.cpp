// The cell delegate on a fixture model with a cell of every kind, in a tree
// and a table view: editors and their data, mouse handling, the shared picture
// cache and the delayed write of wheel turns; the tree view's spanned detail rows.
#include "CClock.h"
#include "CInstrModel.h"
#include "CListDelegate.h"
#include "CScreenshot.h"
#include "QCustomViews.h"
#include "QtNumericEdit.h"
#include "QtRichTextPushButton.h"
#include "TableEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Checks a cell delegate by calling its methods directly with hand-made options and events, on a
// model whose columns each hold another kind of cell. Fixture ties model, view and delegate
// together, and the same tests can use a tree or a table view, which matters where the delegate
// behaves differently in the two. Results are read from the model, from signal spies, from the
// record kept per delegate in CListDelegateStorage and from the global picture cache. That cache
// and the application style sheet outlive a test, so init() resets both. A column number here
// doubles as the kind stored in the cell, so the order must agree with the kinds the delegate
// knows, and ColCount must stay last.
enum Column { ColSpin, ColCombo, ColText, ColNumeric, ColButton, ColRich, ColCheck, ColLine, ColCount };

// One row with a cell of every kind, kind = column.
std::unique_ptr<QStandardItemModel> fixtureModel(int iRows = 1)
{
    auto pModel = std::make_unique<QStandardItemModel>(iRows, ColCount);
    for (int r = 0; r < iRows; ++r) {
        for (int c = 0; c < ColCount; ++c) {
            // Every cell gets an item before any value is set, since the lambda below uses item()
            // without asking for null. setItem() hands the item over to the model.
            auto* pItem = new QStandardItem;
            pItem->setData(c, CListDelegate::RoleKind);
            pModel->setItem(r, c, pItem);
        }
        // The parameter c hides the loop variable, so the calls name their column themselves.
        // Roles change their meaning with the kind: RoleMin is the lower limit of a number cell
        // but the list of entries of a combo cell, split at the bar, with an optional colour from
        // the hash sign on.
        auto set = [&](int c, const QVariant& v, int iRole) { pModel->item(r, c)->setData(v, iRole); };
        set(ColSpin, 5, Qt::EditRole);
        set(ColSpin, 0, CListDelegate::RoleMin);
        set(ColSpin, 10, CListDelegate::RoleMax);
        set(ColCombo, 1, Qt::EditRole);
        set(ColCombo, "Red#ff0000|Green", CListDelegate::RoleMin);
        set(ColText, "plain", Qt::DisplayRole);
        set(ColNumeric, 2.5, Qt::EditRole);
        set(ColNumeric, 0.0, CListDelegate::RoleMin);
        set(ColNumeric, 10.0, CListDelegate::RoleMax);
        set(ColNumeric, "V", CListDelegate::RoleSuffix);
        set(ColNumeric, 2, CListDelegate::RoleDecimals);
        set(ColButton, "Press", Qt::DisplayRole);
        set(ColRich, "<b>Rich</b>", Qt::DisplayRole);
        set(ColCheck, 0, Qt::EditRole);
        set(ColCheck, "on", CListDelegate::RoleCheckText);
        set(ColLine, "line", Qt::EditRole);
    }
    return pModel;
}

// A view of the model with the delegate installed, shown so that cells have rectangles.
template <typename TView>
struct Fixture
{
    // The model is built first and destroyed last, as the members are declared in that order, so
    // the view never outlives the model it shows.
    explicit Fixture(int iRows = 1) : pModel(fixtureModel(iRows))
    {
        cView.setModel(pModel.get());
        pDelegate = new CListDelegate(&cView);
        cView.setItemDelegate(pDelegate);
        cView.resize(900, 200);
    }
    // Column first, row second and optional, the reverse of QAbstractItemModel::index().
    QModelIndex at(int c, int r = 0) const { return pModel->index(r, c); }
    QStyleOptionViewItem option(int c, int r = 0)
    {
        QStyleOptionViewItem cOption;
        cOption.initFrom(&cView);
        cOption.rect = cView.visualRect(at(c, r));
        // A cell that is not laid out or not visible has an empty rectangle. The stand-by of 100
        // by 24 still gives the delegate an area to size an editor or a picture by.
        if (cOption.rect.isEmpty())
            cOption.rect = QRect(0, 0, 100, 24);
        return cOption;
    }
    std::unique_ptr<QStandardItemModel> pModel;
    TView cView;
    CListDelegate* pDelegate;
};

// Gives the button also as the set of pressed buttons, even for a release, where Qt itself would
// no longer list it. The position is local; the screen position of this constructor is that of the
// real cursor and says nothing about the cell.
QMouseEvent mouse(QEvent::Type eType, Qt::MouseButton eButton, const QPoint& cPos = QPoint(2, 2))
{
    return QMouseEvent(eType, cPos, eButton, eButton, Qt::NoModifier);
}

} // namespace

// Each test builds its own fixture, so model changes do not carry over. A slot ending in _data
// supplies the rows for the slot of the same name, which QtTest runs once per row.
class TestListDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editorsPerKind_data();
    void editorsPerKind();
    void comboEntriesCarryTheirColour();
    void buttonsCarryTheirCell();
    void foreignEditorIsLeftAlone();
    void releaseTogglesCheckBoxAndReportsClicks();
    void rightPressAnswersTrueWithoutEditor();
    void spinArrowsWriteBeyondLimitsInTableViewOnly();
    void cacheSharesPicturesWhileInputsHold();
    void cacheRetakesAfterAnyInputChanges_data();
    void cacheRetakesAfterAnyInputChanges();
    void styleSheetChangeEmptiesCache();
    void comboIndexBeyondListDrawsEmptyBox();
    void clearCachedEditorsByNameOnly();
    void wheelTurnsWriteOnceAfterTheLast();
    void destroyedDelegateForgetsItsRecord();
    void detailRowsSpanTheTreeView();
    void screenshot();
};

void TestListDelegate::init()
{
    // Tests count the entries of this global cache, and unnamed views share keys such as ":0:6",
    // so leftovers of an earlier test would change both the counts and the pictures found.
    g_cCachedDelegates.clear();
    qApp->setStyleSheet(QString());
}

void TestListDelegate::editorsPerKind_data()
{
    QTest::addColumn<int>("iColumn");
    QTest::addColumn<QString>("sClass");
    QTest::addColumn<QVariant>("vEdited");
    // The edited value differs from the fixture's, 7 against 5 for the spin box, so an editor that
    // writes nothing back fails. For the combo box the value is the index, not the text. Text
    // cells have no editor and buttons no value to enter, so they have no row here.
    QTest::newRow("spin") << int(ColSpin) << "TableSpin" << QVariant(7);
    QTest::newRow("combo") << int(ColCombo) << "TableCombo" << QVariant(0);
    QTest::newRow("numeric") << int(ColNumeric) << "QtNumericEdit" << QVariant(4.25);
    QTest::newRow("check box") << int(ColCheck) << "QCheckBox" << QVariant(true);
    QTest::newRow("line edit") << int(ColLine) << "QLineEdit" << QVariant("edited");
}

// The editor of each kind shows the cell's value, and what is entered goes back to the edit role.
void TestListDelegate::editorsPerKind()
{
    QFETCH(int, iColumn);
    QFETCH(QString, sClass);
    QFETCH(QVariant, vEdited);
    Fixture<QCustomTreeView> f;
    const QModelIndex cIndex = f.at(iColumn);
    // Declared after the fixture, so the editor is deleted before the view that is its parent, and
    // not twice.
    std::unique_ptr<QWidget> pEditor(f.pDelegate->createEditor(&f.cView, f.option(iColumn), cIndex));
    QVERIFY(pEditor);
    QCOMPARE(QString(pEditor->metaObject()->className()), sClass);
    // createEditor() notes the editor and its cell in the record of the delegate; the wheel test
    // later finds the open editor through it.
    QCOMPARE(CListDelegateStorage::instance(f.pDelegate)->m_pcEditor.data(), pEditor.get());
    QCOMPARE(CListDelegateStorage::instance(f.pDelegate)->m_iColumn, iColumn);

    // Kept for the way back further down. The branches below first check that creation alone has
    // loaded the cell's value and limits, then enter the new value.
    const QVariant vBefore = cIndex.data(Qt::EditRole);
    if (auto* pSpin = qobject_cast<TableSpin*>(pEditor.get())) {
        QCOMPARE(pSpin->value(), 5);
        QCOMPARE(pSpin->maximum(), 10);
        pSpin->setValue(vEdited.toInt());
    } else if (auto* pCombo = qobject_cast<TableCombo*>(pEditor.get())) {
        QCOMPARE(pCombo->currentIndex(), 1);
        pCombo->setCurrentIndex(vEdited.toInt());
    } else if (auto* pNum = qobject_cast<QtNumericEdit*>(pEditor.get())) {
        QCOMPARE(pNum->getDoubleValue(), 2.5);
        pNum->setVal(vEdited.toDouble());
    } else if (auto* pBox = qobject_cast<QCheckBox*>(pEditor.get())) {
        QVERIFY(!pBox->isChecked());
        QCOMPARE(pBox->text(), QString("on"));
        pBox->setChecked(true);
    } else if (auto* pLine = qobject_cast<QLineEdit*>(pEditor.get())) {
        QCOMPARE(pLine->text(), QString("line"));
        pLine->setText(vEdited.toString());
    }
    f.pDelegate->setModelData(pEditor.get(), f.pModel.get(), cIndex);
    QCOMPARE(cIndex.data(Qt::EditRole), vEdited);

    // setEditorData brings the model's value back into the editor.
    f.pModel->setData(cIndex, vBefore, Qt::EditRole);
    // The editor still holds the edited value while the model has the old one. Writing back after
    // setEditorData() shows which of them the editor took: for the spin box 5 becomes 7, the model
    // returns to 5, and a setEditorData() without effect would write 7 again.
    f.pDelegate->setEditorData(pEditor.get(), cIndex);
    f.pDelegate->setModelData(pEditor.get(), f.pModel.get(), cIndex);
    // The check box cell starts as the number 0 and gets a truth value from the editor. As texts
    // these would be "0" and "false", so they are compared as bool.
    if (vEdited.type() == QVariant::Bool)
        QCOMPARE(cIndex.data(Qt::EditRole).toBool(), vBefore.toBool());
    else
        QCOMPARE(cIndex.data(Qt::EditRole).toString(), vBefore.toString());
}

void TestListDelegate::comboEntriesCarryTheirColour()
{
    Fixture<QCustomTreeView> f;
    std::unique_ptr<QWidget> pEditor(f.pDelegate->createEditor(&f.cView, f.option(ColCombo), f.at(ColCombo)));
    auto* pCombo = qobject_cast<TableCombo*>(pEditor.get());
    QVERIFY(pCombo);
    QCOMPARE(pCombo->count(), 2);
    QCOMPARE(pCombo->itemText(0), QString("Red"));
    QCOMPARE(pCombo->itemText(1), QString("Green"));
    // The part from the hash sign on is cut from the text and becomes the foreground brush of the
    // entry. An entry without it has no brush at all, so the normal text colour applies.
    QCOMPARE(pCombo->itemData(0, Qt::ForegroundRole).value<QBrush>().color(), QColor("#ff0000"));
    QVERIFY(!pCombo->itemData(1, Qt::ForegroundRole).isValid());
    // Text cells have no editor, and the record says so.
    QVERIFY(!f.pDelegate->createEditor(&f.cView, f.option(ColText), f.at(ColText)));
    QVERIFY(!CListDelegateStorage::instance(f.pDelegate)->m_pcEditor);
}

void TestListDelegate::buttonsCarryTheirCell()
{
    Fixture<QCustomTableView> f(3);
    QSignalSpy cButton(f.pDelegate, &CListDelegate::button_clicked);
    // Row 2 of three, so that a button reporting a constant row 0 would be noticed. The cell
    // travels with the button in its properties p_row and p_col, and a click sends exactly these
    // as button_clicked. The rich text button passes the same cast, so it is a QPushButton too.
    for (int iColumn : { int(ColButton), int(ColRich) }) {
        std::unique_ptr<QWidget> pEditor(f.pDelegate->createEditor(&f.cView, f.option(iColumn, 2), f.at(iColumn, 2)));
        auto* pButton = qobject_cast<QPushButton*>(pEditor.get());
        QVERIFY(pButton);
        QCOMPARE(pButton->property("p_row").toInt(), 2);
        QCOMPARE(pButton->property("p_col").toInt(), iColumn);
        pButton->click();
        QCOMPARE(cButton.takeFirst(), QVariantList({ 2, iColumn }));
    }
    auto* pRich = f.pDelegate->createEditor(&f.cView, f.option(ColRich), f.at(ColRich));
    QVERIFY(qobject_cast<QtRichTextPushButton*>(pRich));
    delete pRich;
}

void TestListDelegate::foreignEditorIsLeftAlone()
{
    Fixture<QCustomTreeView> f;
    // The text is a valid number on purpose of the check: were the editor's text converted without
    // looking at its class, the spin cell would change from 5 to 9. The line edit column is left
    // out, since a QLineEdit is its proper editor.
    QLineEdit cForeign(QStringLiteral("9"));
    for (int iColumn : { int(ColSpin), int(ColCombo), int(ColNumeric), int(ColCheck) }) {
        const QVariant vBefore = f.at(iColumn).data(Qt::EditRole);
        f.pDelegate->setEditorData(&cForeign, f.at(iColumn));
        f.pDelegate->setModelData(&cForeign, f.pModel.get(), f.at(iColumn));
        QCOMPARE(f.at(iColumn).data(Qt::EditRole), vBefore);
        QCOMPARE(cForeign.text(), QString("9"));
    }
}

void TestListDelegate::releaseTogglesCheckBoxAndReportsClicks()
{
    Fixture<QCustomTreeView> f;
    QSignalSpy cClicked(f.pDelegate, &CListDelegate::clicked);
    QSignalSpy cButton(f.pDelegate, &CListDelegate::button_clicked);
    QMouseEvent cRelease = mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    // Answers false although the cell was toggled, so the view goes on with its own handling of
    // the release. Two releases take the value from 0 to 1 and back to 0.
    QVERIFY(!f.pDelegate->editorEvent(&cRelease, f.pModel.get(), f.option(ColCheck), f.at(ColCheck)));
    QCOMPARE(f.at(ColCheck).data(Qt::EditRole).toInt(), 1);
    QVERIFY(!f.pDelegate->editorEvent(&cRelease, f.pModel.get(), f.option(ColCheck), f.at(ColCheck)));
    QCOMPARE(f.at(ColCheck).data(Qt::EditRole).toInt(), 0);
    QCOMPARE(cClicked.count(), 2);
    QCOMPARE(cClicked.first().first().toModelIndex(), f.at(ColCheck));
    QCOMPARE(cButton.count(), 0);

    // A button cell sends button_clicked on release without having an editor, with row and column
    // as arguments, and clicked as well.
    for (int iColumn : { int(ColButton), int(ColRich) })
        f.pDelegate->editorEvent(&cRelease, f.pModel.get(), f.option(iColumn), f.at(iColumn));
    QCOMPARE(cButton.count(), 2);
    QCOMPARE(cButton.at(1), QVariantList({ 0, int(ColRich) }));

    // Another button, a release that is no mouse event, or no model: nothing.
    QMouseEvent cRight = mouse(QEvent::MouseButtonRelease, Qt::RightButton);
    // Has the type of a release but is no QMouseEvent and carries no button, so the delegate
    // cannot go by the type alone.
    QEvent cBare(QEvent::MouseButtonRelease);
    f.pDelegate->editorEvent(&cRight, f.pModel.get(), f.option(ColCheck), f.at(ColCheck));
    f.pDelegate->editorEvent(&cBare, f.pModel.get(), f.option(ColCheck), f.at(ColCheck));
    f.pDelegate->editorEvent(&cRelease, nullptr, f.option(ColCheck), f.at(ColCheck));
    QCOMPARE(f.at(ColCheck).data(Qt::EditRole).toInt(), 0);
    // Two releases on the check box and two on the button cells make four; the three events before
    // this add none.
    QCOMPARE(cClicked.count(), 4);
}

void TestListDelegate::rightPressAnswersTrueWithoutEditor()
{
    Fixture<QCustomTreeView> f;
    // Counted beforehand because the view has child widgets of its own. The same number afterwards
    // shows that no editor was left behind, not even a hidden one.
    const int iChildren = f.cView.findChildren<QWidget*>().size();
    for (int iColumn : { int(ColCheck), int(ColText) }) {
        QMouseEvent cPress = mouse(QEvent::MouseButtonPress, Qt::RightButton);
        // With true the view takes the event as handled and does not go on to open an editor, so a
        // right click can serve other purposes without starting an edit.
        QVERIFY(f.pDelegate->editorEvent(&cPress, f.pModel.get(), f.option(iColumn), f.at(iColumn)));
        QVERIFY(!CListDelegateStorage::instance(f.pDelegate)->m_pcEditor);
        QCOMPARE(f.cView.findChildren<QWidget*>().size(), iChildren);
    }
    QCOMPARE(f.at(ColCheck).data(Qt::EditRole).toInt(), 0);
}

void TestListDelegate::spinArrowsWriteBeyondLimitsInTableViewOnly()
{
    // The arrows of a spin box as wide and high as the cell, in view coordinates.
    auto arrows = [](QAbstractItemView& cView, const QModelIndex& cIndex) {
        // Asks the current style where the arrows are instead of using fixed pixels, as their size
        // and place vary with the style. The rectangles are relative to the spin box, so the
        // corner of the cell is added to get view coordinates.
        const QRect cCell = cView.visualRect(cIndex);
        TableSpin cSpin;
        cSpin.resize(cCell.size());
        QStyleOptionSpinBox cOption;
        cOption.initFrom(&cSpin);
        cOption.rect = cSpin.rect();
        cOption.subControls = QStyle::SC_All;
        cOption.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        QStyle* pStyle = cSpin.style();
        return qMakePair(
            pStyle->subControlRect(QStyle::CC_SpinBox, &cOption, QStyle::SC_SpinBoxUp, &cSpin).center() + cCell.topLeft(),
            pStyle->subControlRect(QStyle::CC_SpinBox, &cOption, QStyle::SC_SpinBoxDown, &cSpin).center()
                + cCell.topLeft());
    };
    Fixture<QCustomTableView> t;
    t.cView.show();
    // Cell rectangles and arrow positions rest on the layout of the view, so both views are on
    // screen before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&t.cView));
    const QModelIndex cSpin = t.at(ColSpin);
    const auto cArrows = arrows(t.cView, cSpin);
    // Starts at the upper limit of 10: the press gives 11, and below from the lower limit of 0 it
    // gives -1. The cell's limits therefore do not hold for presses on the arrows in a table view.
    t.pModel->setData(cSpin, 10, Qt::EditRole);
    QMouseEvent cUp = mouse(QEvent::MouseButtonPress, Qt::LeftButton, cArrows.first);
    QVERIFY(!t.pDelegate->editorEvent(&cUp, t.pModel.get(), t.option(ColSpin), cSpin));
    QCOMPARE(cSpin.data(Qt::EditRole).toInt(), 11);
    t.pModel->setData(cSpin, 0, Qt::EditRole);
    QMouseEvent cDown = mouse(QEvent::MouseButtonPress, Qt::LeftButton, cArrows.second);
    t.pDelegate->editorEvent(&cDown, t.pModel.get(), t.option(ColSpin), cSpin);
    QCOMPARE(cSpin.data(Qt::EditRole).toInt(), -1);
    // Off the arrows nothing changes.
    QMouseEvent cText = mouse(QEvent::MouseButtonPress, Qt::LeftButton, t.cView.visualRect(cSpin).topLeft() + QPoint(3, 3));
    t.pDelegate->editorEvent(&cText, t.pModel.get(), t.option(ColSpin), cSpin);
    QCOMPARE(cSpin.data(Qt::EditRole).toInt(), -1);

    Fixture<QCustomTreeView> v;
    v.cView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.cView));
    // The same press on the up arrow leaves 10 as it is in a tree view; a write like that of the
    // table view would give 11.
    v.pModel->setData(v.at(ColSpin), 10, Qt::EditRole);
    QMouseEvent cTreeUp = mouse(QEvent::MouseButtonPress, Qt::LeftButton, arrows(v.cView, v.at(ColSpin)).first);
    v.pDelegate->editorEvent(&cTreeUp, v.pModel.get(), v.option(ColSpin), v.at(ColSpin));
    QCOMPARE(v.at(ColSpin).data(Qt::EditRole).toInt(), 10);
}

void TestListDelegate::cacheSharesPicturesWhileInputsHold()
{
    Fixture<QCustomTreeView> a;
    Fixture<QCustomTableView> b;
    // The key is the accessible name of the view, the row and the column, joined by colons. The
    // name is empty here and the combo box is column 1, hence ":0:1".
    QCOMPARE(a.pDelegate->cachedEditorKey(a.at(ColCombo)), QString(":0:1"));
    QVERIFY(a.pDelegate->cachedEditorKey(QModelIndex()).isNull());
    QStyleOptionViewItem cOption = a.option(ColCheck);
    const QPixmap cFirst = a.pDelegate->cachedEditor(a.at(ColCheck), cOption);
    QVERIFY(!cFirst.isNull());
    QCOMPARE(cFirst.size(), cOption.rect.size());
    // Equal cache keys mean that both pixmaps share the same contents, so no second picture was
    // taken.
    QCOMPARE(a.pDelegate->cachedEditor(a.at(ColCheck), cOption).cacheKey(), cFirst.cacheKey());
    // Another unnamed view with equal cell inputs takes the same picture.
    QCOMPARE(b.pDelegate->cachedEditor(b.at(ColCheck), cOption).cacheKey(), cFirst.cacheKey());
    QVERIFY(a.pDelegate->cachedEditor(QModelIndex(), cOption).isNull());
    // Text cells are never cached pictures.
    QVERIFY(a.pDelegate->cachedEditor(a.at(ColText), cOption).isNull());
}

void TestListDelegate::cacheRetakesAfterAnyInputChanges_data()
{
    QTest::addColumn<int>("iColumn");
    QTest::addColumn<int>("iRole");
    QTest::addColumn<QVariant>("vValue");
    QTest::newRow("value") << int(ColSpin) << int(Qt::EditRole) << QVariant(6);
    QTest::newRow("display") << int(ColButton) << int(Qt::DisplayRole) << QVariant("Other");
    QTest::newRow("minimum") << int(ColSpin) << int(CListDelegate::RoleMin) << QVariant(1);
    QTest::newRow("maximum") << int(ColNumeric) << int(CListDelegate::RoleMax) << QVariant(20.0);
    // The roles -1 and -2 stand for no model role: the test reads -1 as disabling the item and any
    // lower number as widening the cell by 20 pixels.
    QTest::newRow("flags") << int(ColCheck) << -1 << QVariant();
    QTest::newRow("width") << int(ColLine) << -2 << QVariant();
}

void TestListDelegate::cacheRetakesAfterAnyInputChanges()
{
    QFETCH(int, iColumn);
    QFETCH(int, iRole);
    QFETCH(QVariant, vValue);
    Fixture<QCustomTreeView> f;
    QStyleOptionViewItem cOption = f.option(iColumn);
    // Only the number is kept for the comparison. Each row then changes one input alone, for
    // example the spin value from 5 to 6, so a failing row names the input that the cache
    // overlooks.
    const qint64 iFirst = f.pDelegate->cachedEditor(f.at(iColumn), cOption).cacheKey();
    if (iRole >= 0)
        f.pModel->setData(f.at(iColumn), vValue, iRole);
    else if (iRole == -1)
        f.pModel->itemFromIndex(f.at(iColumn))->setEnabled(false);
    else
        cOption.rect.setWidth(cOption.rect.width() + 20);
    const QPixmap cSecond = f.pDelegate->cachedEditor(f.at(iColumn), cOption);
    QVERIFY(cSecond.cacheKey() != iFirst);
    // The third call must find the second picture: a change costs one new picture, not one at each
    // paint.
    QCOMPARE(f.pDelegate->cachedEditor(f.at(iColumn), cOption).cacheKey(), cSecond.cacheKey());
}

void TestListDelegate::styleSheetChangeEmptiesCache()
{
    Fixture<QCustomTreeView> f;
    QImage cImage(200, 40, QImage::Format_ARGB32);
    QPainter cPainter(&cImage);
    // Painting the check box cell stores its picture, and the direct call adds that of the spin
    // cell, which makes two entries.
    f.pDelegate->paint(&cPainter, f.option(ColCheck), f.at(ColCheck));
    f.pDelegate->cachedEditor(f.at(ColSpin), f.option(ColSpin));
    QCOMPARE(g_cCachedDelegates.size(), 2);
    // Setting the sheet does not itself touch the cache. The next paint compares it with
    // g_sStyleSheet, drops all pictures on a difference and remembers the new sheet.
    qApp->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    // Any cell's paint empties it, a text cell's too.
    f.pDelegate->paint(&cPainter, f.option(ColText), f.at(ColText));
    // The cache is quite empty, as a text cell puts no picture of its own into it.
    QVERIFY(g_cCachedDelegates.isEmpty());
    QCOMPARE(g_sStyleSheet, qApp->styleSheet());
}

void TestListDelegate::comboIndexBeyondListDrawsEmptyBox()
{
    Fixture<QCustomTreeView> f;
    auto templateCombo = [&f]() -> QComboBox* {
        // The delegate draws its combo pictures with a plain QComboBox kept as a child of the
        // view. Editors are TableCombo and also found as QComboBox, so they are skipped.
        for (QComboBox* pCombo : f.cView.findChildren<QComboBox*>()) {
            if (!qobject_cast<TableCombo*>(pCombo))
                return pCombo;
        }
        return nullptr;
    };
    f.pDelegate->cachedEditor(f.at(ColCombo), f.option(ColCombo));
    QCOMPARE(templateCombo()->currentText(), QString("Green"));
    // The list has the entries 0 and 1, so 2 is the first index behind it and -1 lies before it.
    // In both cases there is still a picture, but of a box without entries, so the text of the
    // cell drawn before does not show through.
    for (int iIndex : { 2, -1 }) {
        f.pModel->setData(f.at(ColCombo), iIndex, Qt::EditRole);
        QVERIFY(!f.pDelegate->cachedEditor(f.at(ColCombo), f.option(ColCombo)).isNull());
        QCOMPARE(templateCombo()->count(), 0);
    }
}

void TestListDelegate::clearCachedEditorsByNameOnly()
{
    Fixture<QCustomTreeView> cNamed;
    cNamed.cView.setAccessibleName(QStringLiteral("named"));
    Fixture<QCustomTreeView> cOther;
    // Begins with the name of the first view, so clearing "named" by a bare prefix would hit this
    // one too; the match has to include the colon.
    cOther.cView.setAccessibleName(QStringLiteral("named2"));
    Fixture<QCustomTreeView> cUnnamed;
    for (auto* pFixture : { &cNamed, &cOther, &cUnnamed }) {
        for (int iColumn : { int(ColSpin), int(ColCheck) })
            pFixture->pDelegate->cachedEditor(pFixture->at(iColumn), pFixture->option(iColumn));
    }
    QVERIFY(g_cCachedDelegates.contains("named:0:0"));
    // Three views with two cells each.
    QCOMPARE(g_cCachedDelegates.size(), 6);
    // Without a name the call removes nothing, not even the view's own pictures under ":0:0" and
    // ":0:6", which other unnamed views may share.
    cUnnamed.pDelegate->clearCachedEditors();
    QCOMPARE(g_cCachedDelegates.size(), 6);
    cNamed.pDelegate->clearCachedEditors();
    // Only the two pictures of the named view are gone: six less two leaves four.
    QCOMPARE(g_cCachedDelegates.size(), 4);
    QVERIFY(!g_cCachedDelegates.contains("named:0:6"));
    QVERIFY(g_cCachedDelegates.contains("named2:0:6"));
    QVERIFY(g_cCachedDelegates.contains(":0:6"));
}

void TestListDelegate::wheelTurnsWriteOnceAfterTheLast()
{
    // Scales the program's clock for this test; it is reset at the end so that later tests run at
    // normal speed. The times measured below come from QElapsedTimer and are real ones.
    CClock::setScale(0.2);
    Fixture<QCustomTableView> f;
    f.cView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.cView));
    QSignalSpy cChanged(f.pModel.get(), &QAbstractItemModel::dataChanged);
    // numValueChanged serves as the sign that the delayed write has taken place.
    QSignalSpy cNumeric(f.pDelegate, &CListDelegate::numValueChanged);
    // The view opens the current cell's editor by itself.
    if (!CListDelegateStorage::instance(f.pDelegate)->m_pcEditor)
        f.cView.edit(f.at(ColSpin));
    auto* pSpin = qobject_cast<TableSpin*>(CListDelegateStorage::instance(f.pDelegate)->m_pcEditor.data());
    QVERIFY(pSpin);
    QElapsedTimer cTimer;
    cTimer.start();
    for (int i = 0; i < 5; ++i) {
        QWheelEvent cWheel(QPointF(5, 5), pSpin->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() calls the editor directly without running the event loop, so no timer can
        // fire between the five turns. They form one burst, each of one notch of 120.
        QApplication::sendEvent(pSpin, &cWheel);
    }
    const qint64 iLastTurnMs = cTimer.elapsed();
    // Nothing is in the model yet: the turns have changed only the editor.
    QCOMPARE(cChanged.count(), 0);
    QVERIFY(cNumeric.wait(2000));
    // The wait counts from the last turn, not the first; 90 ms is a lower bound that leaves the
    // timer a little tolerance.
    QVERIFY2(cTimer.elapsed() - iLastTurnMs >= 90, qPrintable(QString::number(cTimer.elapsed())));
    // Runs the event loop a while longer, so that a second write, say one for each turn, would
    // still be counted.
    QTest::qWait(250);
    QCOMPARE(cNumeric.count(), 1);
    QCOMPARE(cChanged.count(), 1);
    // Row, column and the new value as double, the same value that the model holds by then.
    QCOMPARE(cNumeric.first(), QVariantList({ 0, int(ColSpin), double(pSpin->value()) }));
    QCOMPARE(f.at(ColSpin).data(Qt::EditRole).toDouble(), double(pSpin->value()));
    QVERIFY(pSpin->value() != 5);
    CClock::reset();
}

void TestListDelegate::destroyedDelegateForgetsItsRecord()
{
    QCustomTreeView cView;
    auto* pDelegate = new CListDelegate(&cView);
    // Leaves a trace in the record. Records are found by the address of the delegate, so one that
    // stayed behind could pass its row 3 and its editor to a later delegate created at the same
    // address.
    CListDelegateStorage::instance(pDelegate)->m_iRow = 3;
    QVERIFY(CListDelegateStorage::s_instances.contains(pDelegate));
    delete pDelegate;
    QVERIFY(!CListDelegateStorage::s_instances.contains(pDelegate));

    // A delegate without view has no templates: no pictures, the base size hints.
    CListDelegate cBare(nullptr);
    auto pModel = fixtureModel();
    QStyleOptionViewItem cOption;
    cOption.rect = QRect(0, 0, 80, 20);
    QVERIFY(cBare.cachedEditor(pModel->index(0, ColCheck), cOption).isNull());
    // A delegate that has noted no cell yet has row -1.
    QCOMPARE(CListDelegateStorage::instance(&cBare)->m_iRow, -1);
}

void TestListDelegate::detailRowsSpanTheTreeView()
{
    CInstrModel cModel;
    QCustomTreeView cView;
    cView.setModel(&cModel);
    // The model is still empty here, so the call must cope with having no rows. Only the second
    // call, after the data has arrived, finds rows to span.
    cView.updateIndexSpan(QModelIndex());
    QList<CInstrConfig> lstEntries;
    for (int i = 0; i < 3; ++i) {
        CInstrConfig cEntry;
        cEntry.m_sName = QStringLiteral("HOST%1").arg(i);
        lstEntries << cEntry;
    }
    cModel.setDataList(lstEntries);
    cView.updateIndexSpan(QModelIndex());
    int iSpanned = 0;
    for (int r = 0; r < 3; ++r) {
        // The host row itself keeps its columns; only its children, the detail rows, run across
        // the whole width.
        QVERIFY(!cView.isFirstColumnSpanned(r, QModelIndex()));
        for (int iDetail = 0; iDetail < 4; ++iDetail)
            iSpanned += cView.isFirstColumnSpanned(iDetail, cModel.index(r, 0)) ? 1 : 0;
    }
    // Three hosts with four detail rows each give 12, so a single row that is not spanned shows in
    // the number.
    QCOMPARE(iSpanned, 12);
}

void TestListDelegate::screenshot()
{
    Fixture<QCustomTableView> f(3);
    // Makes the rows differ: row 1 shows a ticked check box and row 2 the coloured entry Red,
    // while the other rows show Green.
    f.pModel->setData(f.at(ColCheck, 1), 1, Qt::EditRole);
    f.pModel->setData(f.at(ColCombo, 2), 0, Qt::EditRole);
    // Takes the column widths from the size hints of the delegate, so these show in the picture as
    // well.
    f.cView.resizeColumnsToContents();
    f.cView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.cView));
    const QString sError = saveScreenshot(f.cView, QStringLiteral("listdelegate"));
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

// The main() made here creates the QApplication on which the views and the qApp calls in init()
// rely.
QTEST_MAIN(TestListDelegate)
#include "tst_listdelegate.moc"
