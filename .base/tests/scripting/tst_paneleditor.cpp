// The panel palette and the panel editor, offscreen: drops of hand-made drag
// data, moving and resizing with the mouse, Delete, the double-click questions
// through the text-input seam, the hover cursors, painting and the layout's
// entries in a project document.
#include "CColorRepository.h"
#include "CElementMime.h"
#include "CPanelTypes.h"
#include "CScreenshot.h"
#include "CTextInput.h"
#include "EditWidget.h"
#include "ItemList.h"
#include "PanelLayout.h"

#include <QDropEvent>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

QPixmap samplePixmap()
{
    QPixmap cPixmap(32, 32);
    cPixmap.fill(QColor(200, 40, 40));
    return cPixmap;
}

// The drag events go straight to the widget's handlers: the application
// routes them only during a drag of the desktop.
bool deliver(QObject& cWidget, QDropEvent& cEvent)
{
    // The event starts as ignored, so a true result can only come from a handler that accepted it.
    cEvent.ignore();
    // event() is public in QObject but protected in QWidget, which is why the helpers take the
    // widget as a QObject.
    cWidget.event(&cEvent);
    return cEvent.isAccepted();
}

// One drop of cData at cPos; true when the widget accepted it.
bool drop(QObject& cWidget, const QPoint& cPos, const QMimeData& cData)
{
    // Both actions are offered to the widget, but only a drop that ends as a copy counts as
    // accepted.
    QDropEvent cEvent(QPointF(cPos), Qt::CopyAction | Qt::MoveAction, &cData, Qt::NoButton, Qt::NoModifier);
    return deliver(cWidget, cEvent) && cEvent.dropAction() == Qt::CopyAction;
}

// A drag that proposes a move entering the widget; true when accepted as a copy.
bool dragEnter(QObject& cWidget, const QMimeData& cData)
{
    QDragEnterEvent cEvent(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &cData, Qt::NoButton, Qt::NoModifier);
    // With a move set here, the copy asked for below has to be set by the widget's handler.
    cEvent.setDropAction(Qt::MoveAction);
    return deliver(cWidget, cEvent) && cEvent.dropAction() == Qt::CopyAction;
}

// The same check for the event that follows while the drag stays over the widget. A handler that
// accepts the entering drag but leaves the move event alone would fail here.
bool dragMove(QObject& cWidget, const QMimeData& cData)
{
    QDragMoveEvent cEvent(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &cData, Qt::NoButton, Qt::NoModifier);
    cEvent.setDropAction(Qt::MoveAction);
    return deliver(cWidget, cEvent) && cEvent.dropAction() == Qt::CopyAction;
}

// The palette with its drag handlers reachable.
struct OpenPalette : ItemList
{
    // The handlers are protected in the base class, so the test reaches them through a derived
    // type and bypasses the refusal of drops by the viewport.
    bool enter(const QMimeData& cData)
    {
        QDragEnterEvent cEvent(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &cData, Qt::NoButton, Qt::NoModifier);
        cEvent.ignore();
        dragEnterEvent(&cEvent);
        return cEvent.isAccepted() && cEvent.dropAction() == Qt::CopyAction;
    }
    bool dropped(const QMimeData& cData)
    {
        QDropEvent cEvent(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &cData, Qt::NoButton, Qt::NoModifier);
        // Here the event starts as accepted, the reverse of enter(), so a false result shows that
        // the handler itself refused the drop.
        cEvent.accept();
        dropEvent(&cEvent);
        return cEvent.isAccepted();
    }
};

void dropElement(EditWidget& cEditor, const QPoint& cPos, const QString& sType = QStringLiteral("Numeric"))
{
    // The drop event holds only the address of the data, so the data have to live until drop() has
    // returned; pData frees them afterwards.
    std::unique_ptr<QMimeData> pData(CElementMime::encode(samplePixmap(), sType));
    // A failing QVERIFY marks the test as failed but returns only from this helper; the calling
    // test goes on with its next line.
    QVERIFY(drop(cEditor, cPos, *pData));
}

// QTest moves the desktop cursor for widgets; the editor needs the event itself.
void moveTo(QWidget& cWidget, const QPoint& cPos)
{
    // No button caused the event, but the left one is reported as held, even for the hover tests
    // that press nothing. The editor therefore has to know from an earlier press whether a drag is
    // running.
    QMouseEvent cEvent(QEvent::MouseMove, cPos, cWidget.mapToGlobal(cPos), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(&cWidget, &cEvent);
}

// A whole drag with a single move: the editor gets the full distance in one step, not as a series
// of small ones. Press and release lie at the two ends.
void dragFrom(QWidget& cWidget, const QPoint& cFrom, const QPoint& cDelta)
{
    QTest::mousePress(&cWidget, Qt::LeftButton, Qt::NoModifier, cFrom);
    moveTo(cWidget, cFrom + cDelta);
    QTest::mouseRelease(&cWidget, Qt::LeftButton, Qt::NoModifier, cFrom + cDelta);
}

QColor colour(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

// The editor with one element at (40, 120, 80, 60): right edge 119, bottom 179.
struct OneElement
{
    OneElement()
    {
        // The size leaves free area around the element, so points such as (300, 280) can serve as
        // clicks on nothing.
        cEditor.resize(400, 300);
        // The drop point is rounded down to the grid of 20: 47 becomes 40 and 133 becomes 120. The
        // new element is also selected, so tests that depend on the selection clear it first.
        dropElement(cEditor, QPoint(47, 133));
    }
    EditWidget cEditor;
};

} // namespace

// Needed for std::optional<QString> as a column type of the test table. The macro has to stand
// outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPanelEditor : public QObject
{
    Q_OBJECT

private slots:
    void paletteEntries();
    void paletteRefusesEveryDrop();
    void dropSnapsToTheGrid();
    void refusedDrops_data();
    void refusedDrops();
    void dragging_data();
    void dragging();
    void shrinkingStopsAtTheMinimum();
    void smallLoadedElementCannotMove();
    void laterElementDrawnOnTopEarlierHit();
    void releaseReportsAPressOnly();
    void deleteKey();
    void doubleClicks_data();
    void doubleClicks();
    void hoverCursors();
    void elementsInTheDocument();
    void entryRules();
    void screenshot();
};

void TestPanelEditor::paletteEntries()
{
    ItemList cPalette;
    QCOMPARE(cPalette.viewMode(), QListView::IconMode);
    QCOMPARE(cPalette.iconSize(), QSize(60, 60));
    QVERIFY(cPalette.dragEnabled());
    QVERIFY(!cPalette.acceptDrops());
    cPalette.addItem(samplePixmap(), QStringLiteral("Bar"), QStringLiteral("Add Bar Graph"));
    QCOMPARE(cPalette.count(), 1);
    const QListWidgetItem* pItem = cPalette.item(0);
    // The type name is not shown as text; it travels in the data roles checked below, the name in
    // UserRole + 1 and the image in UserRole.
    QVERIFY(pItem->text().isEmpty());
    QCOMPARE(pItem->toolTip(), QStringLiteral("Add Bar Graph"));
    QCOMPARE(pItem->data(Qt::UserRole + 1).toString(), QStringLiteral("Bar"));
    QCOMPARE(pItem->data(Qt::UserRole).value<QPixmap>().toImage(), samplePixmap().toImage());
    // The exact flag set matters: an item must be neither editable nor a target for drops.
    QCOMPARE(pItem->flags(), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
}

void TestPanelEditor::paletteRefusesEveryDrop()
{
    OpenPalette cPalette;
    cPalette.addItem(samplePixmap(), QStringLiteral("Bar"), QString());
    std::unique_ptr<QMimeData> pElement(CElementMime::encode(samplePixmap(), QStringLiteral("Text")));
    QMimeData cForeign;
    // The foreign data carry a valid type name as plain text, so a refusal shows that the format
    // decides and not the content.
    cForeign.setText(QStringLiteral("Text"));
    QVERIFY(!cPalette.viewport()->acceptDrops());
    // The palette lets a drag of its own format enter, yet the drop itself is refused below and
    // the item count stays at 1.
    QVERIFY(cPalette.enter(*pElement));
    QVERIFY(!cPalette.enter(cForeign));
    QVERIFY(!cPalette.dropped(*pElement));
    QCOMPARE(cPalette.count(), 1);
}

void TestPanelEditor::dropSnapsToTheGrid()
{
    EditWidget cEditor;
    QSignalSpy cUpdated(&cEditor, &EditWidget::config_updated);
    std::unique_ptr<QMimeData> pData(CElementMime::encode(samplePixmap(), QStringLiteral("Trace")));
    QVERIFY(dragEnter(cEditor, *pData));
    QVERIFY(dragMove(cEditor, *pData));
    QVERIFY(drop(cEditor, QPoint(47, 133), *pData));
    QCOMPARE(cUpdated.count(), 1);
    QCOMPARE(cEditor.elements().size(), 1);
    const cItem& cElement = cEditor.elements().first();
    // Both coordinates are rounded down, not to the nearest line: 133 is closer to 140 but gives
    // 120. A dropped element starts with 80 x 60.
    QCOMPARE(cElement.rect, QRect(40, 120, 80, 60));
    QCOMPARE(cElement.type, QStringLiteral("Trace"));
    QCOMPARE(cElement.reference, QStringLiteral("Ref?"));
    QCOMPARE(cElement.comment, QStringLiteral("Comment?"));
    QCOMPARE(cElement.pixmap.toImage(), samplePixmap().toImage());
    QCOMPARE(cEditor.selectedElement(), 0);
}

void TestPanelEditor::refusedDrops_data()
{
    QTest::addColumn<QString>("sFormat");
    QTest::addColumn<QByteArray>("baData");
    std::unique_ptr<QMimeData> pWhole(CElementMime::encode(samplePixmap(), QStringLiteral("Numeric")));
    const QByteArray baWhole = pWhole->data(CElementMime::format());
    QTest::newRow("foreign format") << QStringLiteral("text/plain") << QByteArray("Numeric");
    // The cut rows keep the right format name, so the damage can only be noticed when the data are
    // read at the drop.
    QTest::newRow("type name cut") << CElementMime::format() << baWhole.left(baWhole.size() - 3);
    QTest::newRow("image cut") << CElementMime::format() << baWhole.left(baWhole.size() / 2);
    QTest::newRow("empty") << CElementMime::format() << QByteArray();
}

void TestPanelEditor::refusedDrops()
{
    QFETCH(QString, sFormat);
    QFETCH(QByteArray, baData);
    EditWidget cEditor;
    QSignalSpy cUpdated(&cEditor, &EditWidget::config_updated);
    QMimeData cData;
    cData.setData(sFormat, baData);
    // Entering is decided by the format alone. The two cut rows and the empty one are let in here
    // and refused only by the drop below.
    QCOMPARE(dragEnter(cEditor, cData), sFormat == CElementMime::format());
    QVERIFY(!drop(cEditor, QPoint(47, 133), cData));
    QVERIFY(cEditor.elements().isEmpty());
    QCOMPARE(cUpdated.count(), 0);
    QCOMPARE(cEditor.selectedElement(), -1);
}

void TestPanelEditor::dragging_data()
{
    QTest::addColumn<QPoint>("cFrom");
    QTest::addColumn<QPoint>("cDelta");
    QTest::addColumn<QRect>("cExpected");
    // Distances count in whole grid steps of 20, with the rest dropped: 19 changes nothing, 20
    // adds 20 to width and height, and 39 still adds only 20.
    QTest::newRow("corner by 19") << QPoint(119, 179) << QPoint(19, 19) << QRect(40, 120, 80, 60);
    QTest::newRow("corner by 20") << QPoint(119, 179) << QPoint(20, 20) << QRect(40, 120, 100, 80);
    // The press is 2 and 1 pixels away from the corner pixel (119, 179) and still takes hold of
    // the corner.
    QTest::newRow("corner by 39") << QPoint(117, 178) << QPoint(39, 39) << QRect(40, 120, 100, 80);
    // The opposite corner stays in place: -25 counts as -20, so left goes from 40 to 20 and top
    // from 120 to 100, while the size grows to 100 x 80.
    QTest::newRow("top-left") << QPoint(42, 122) << QPoint(-20, -25) << QRect(20, 100, 100, 80);
    QTest::newRow("top-right") << QPoint(119, 121) << QPoint(20, -20) << QRect(40, 100, 100, 80);
    QTest::newRow("bottom-left") << QPoint(40, 179) << QPoint(-20, 20) << QRect(20, 120, 100, 80);
    // 45 counts as 40 and -25 as -20, which takes (40, 120) to (80, 100) with the size unchanged.
    QTest::newRow("move") << QPoint(80, 150) << QPoint(45, -25) << QRect(80, 100, 80, 60);
    // The rest is dropped towards zero for negative distances too; rounding down would have moved
    // the element by -20.
    QTest::newRow("move by -19") << QPoint(80, 150) << QPoint(-19, 0) << QRect(40, 120, 80, 60);
    // The press at y = 105 lies above the element's top edge at 120. This strip belongs to the
    // element and moves it like its inside does.
    QTest::newRow("move from the strip") << QPoint(60, 105) << QPoint(20, 40) << QRect(60, 160, 80, 60);
    // Moving is not limited to the visible area: 40 - 100 and 120 - 200 give a negative position.
    QTest::newRow("move off the area") << QPoint(80, 150) << QPoint(-100, -200) << QRect(-60, -80, 80, 60);
}

void TestPanelEditor::dragging()
{
    QFETCH(QPoint, cFrom);
    QFETCH(QPoint, cDelta);
    QFETCH(QRect, cExpected);
    OneElement cFixture;
    EditWidget& cEditor = cFixture.cEditor;
    // A press on the free area ends the selection left by the drop, so the selection checked after
    // the drag comes from the drag's own press.
    QTest::mousePress(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(300, 280));
    QCOMPARE(cEditor.selectedElement(), -1);
    QSignalSpy cUpdated(&cEditor, &EditWidget::config_updated);
    dragFrom(cEditor, cFrom, cDelta);
    QCOMPARE(cEditor.elements().first().rect, cExpected);
    QCOMPARE(cEditor.selectedElement(), 0);
    // Press, move and release together report one change, even in the rows where the rectangle
    // stays as it was.
    QCOMPARE(cUpdated.count(), 1);
    // Idle again: a move without a press changes nothing.
    moveTo(cEditor, cFrom + cDelta + QPoint(60, 60));
    QCOMPARE(cEditor.elements().first().rect, cExpected);
}

void TestPanelEditor::shrinkingStopsAtTheMinimum()
{
    OneElement cFixture;
    EditWidget& cEditor = cFixture.cEditor;
    // The last pixel inside the element: 40 + 80 - 1 and 120 + 60 - 1.
    const QPoint cCorner(119, 179);
    QTest::mousePress(&cEditor, Qt::LeftButton, Qt::NoModifier, cCorner);
    // One step in each direction leads to 60 x 40, which is the smallest size the mouse can reach.
    moveTo(cEditor, cCorner + QPoint(-20, -20));
    QCOMPARE(cEditor.elements().first().rect, QRect(40, 120, 60, 40));
    // Now the width alone would go below 60, and in the next move the height alone below 40.
    // Either one is enough to keep the rectangle as it is.
    moveTo(cEditor, cCorner + QPoint(-40, -20));
    QCOMPARE(cEditor.elements().first().rect, QRect(40, 120, 60, 40));
    moveTo(cEditor, cCorner + QPoint(-20, -40));
    QCOMPARE(cEditor.elements().first().rect, QRect(40, 120, 60, 40));
    QTest::mouseRelease(&cEditor, Qt::LeftButton, Qt::NoModifier, cCorner);
}

void TestPanelEditor::smallLoadedElementCannotMove()
{
    EditWidget cEditor;
    cEditor.resize(400, 300);
    // Loading takes an element of 40 x 30 although the mouse cannot shrink one that far.
    loadLayout(cEditor, {{QStringLiteral("Text"), QRect(100, 100, 40, 30)}});
    QCOMPARE(cEditor.elements().size(), 1);
    // The press is in the middle, so this would be a plain move by two steps. The minimum size is
    // checked for moves as well, and the element stays where it is.
    dragFrom(cEditor, QPoint(120, 115), QPoint(40, 40));
    QCOMPARE(cEditor.elements().first().rect, QRect(100, 100, 40, 30));
    // A corner drag that reaches 60 x 40 is taken.
    dragFrom(cEditor, QPoint(139, 129), QPoint(20, 20));
    QCOMPARE(cEditor.elements().first().rect, QRect(100, 100, 60, 50));
}

void TestPanelEditor::laterElementDrawnOnTopEarlierHit()
{
    EditWidget cEditor;
    cEditor.resize(300, 260);
    dropElement(cEditor, QPoint(40, 120));
    // The elements cover x 40 to 119 and 80 to 159, y 120 to 179 and 140 to 199, so they overlap
    // from (80, 140) to (119, 179).
    dropElement(cEditor, QPoint(80, 140));
    QCOMPARE(cEditor.selectedElement(), 1);
    const QImage cImage = cEditor.grab().toImage();
    // The pixel checks below tell frame from fill by colour, which proves nothing if two of these
    // colours are equal.
    QVERIFY(colour(CColorRepository::CursorLine) != colour(CColorRepository::MarkedBackground));
    QVERIFY(colour(CColorRepository::GridLines) != colour(CColorRepository::MarkedBackground));
    // The later, selected element's left frame crosses the earlier element.
    QCOMPARE(QColor(cImage.pixel(80, 160)), colour(CColorRepository::CursorLine));
    // The earlier element's right frame is hidden under the later one's fill.
    QCOMPARE(QColor(cImage.pixel(119, 145)), colour(CColorRepository::MarkedBackground));
    // The earlier frame shows outside the overlap.
    QCOMPARE(QColor(cImage.pixel(40, 130)), colour(CColorRepository::GridLines));
    // The point lies in the overlap. The click goes to the element that comes first in the list,
    // although the other one is drawn over it and was selected.
    QTest::mouseClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(100, 160));
    QCOMPARE(cEditor.selectedElement(), 0);
}

void TestPanelEditor::releaseReportsAPressOnly()
{
    OneElement cFixture;
    EditWidget& cEditor = cFixture.cEditor;
    QSignalSpy cUpdated(&cEditor, &EditWidget::config_updated);
    // A click without any movement still reports once on release, while a click on the free area
    // below only ends the selection.
    QTest::mouseClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(80, 150));
    QCOMPARE(cUpdated.count(), 1);
    QCOMPARE(cEditor.elements().first().rect, QRect(40, 120, 80, 60));
    QTest::mouseClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
    QCOMPARE(cUpdated.count(), 1);
    QCOMPARE(cEditor.selectedElement(), -1);
}

// Counts the key presses that reach the editor's parent.
class KeyCounter : public QObject
{
public:
    int iKeys = 0;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // Qt passes a key press that a widget does not accept on to its parent. A filter on the
        // parent therefore sees the keys the editor left alone.
        if (pEvent->type() == QEvent::KeyPress)
            ++iKeys;
        return QObject::eventFilter(pObject, pEvent);
    }
};

void TestPanelEditor::deleteKey()
{
    QWidget cParent;
    KeyCounter cCounter;
    cParent.installEventFilter(&cCounter);
    auto* pEditor = new EditWidget(&cParent);
    pEditor->resize(400, 300);
    dropElement(*pEditor, QPoint(20, 40), QStringLiteral("Bar"));
    dropElement(*pEditor, QPoint(200, 40), QStringLiteral("Table"));
    dropElement(*pEditor, QPoint(20, 200), QStringLiteral("Text"));
    QSignalSpy cUpdated(pEditor, &EditWidget::config_updated);

    QTest::mouseClick(pEditor, Qt::LeftButton, Qt::NoModifier, QPoint(220, 60));
    // The selecting click has reported a change of its own, which must not count for the Delete
    // below.
    cUpdated.clear();
    QTest::keyClick(pEditor, Qt::Key_Delete);
    QCOMPARE(cUpdated.count(), 1);
    QCOMPARE(pEditor->elements().size(), 2);
    QCOMPARE(pEditor->elements().at(0).type, QStringLiteral("Bar"));
    QCOMPARE(pEditor->elements().at(1).type, QStringLiteral("Text"));
    QCOMPARE(pEditor->selectedElement(), -1);
    // The editor used this key press, so it did not travel on to the parent.
    QCOMPARE(cCounter.iKeys, 0);

    // Nothing is selected after the removal, so the second Delete removes nothing, reports nothing
    // and goes on to the parent.
    QTest::keyClick(pEditor, Qt::Key_Delete);
    QCOMPARE(pEditor->elements().size(), 2);
    QCOMPARE(cUpdated.count(), 1);
    QCOMPARE(cCounter.iKeys, 1);
    // Other keys travel on as well, with an element selected.
    QTest::mouseClick(pEditor, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    QTest::keyClick(pEditor, Qt::Key_A);
    QCOMPARE(pEditor->elements().size(), 2);
    QCOMPARE(cCounter.iKeys, 2);
}

void TestPanelEditor::doubleClicks_data()
{
    QTest::addColumn<QPoint>("cAt");
    QTest::addColumn<std::optional<QString>>("cAnswer");
    QTest::addColumn<QString>("sLabel");
    QTest::addColumn<QString>("sComment");
    QTest::addColumn<QString>("sReference");
    QTest::addColumn<int>("iUpdates");
    // The element covers y 120 to 179. The strip point lies above it, and the other two lie on
    // either side of its middle at about 150.
    const QPoint cStrip(60, 105);
    const QPoint cLower(60, 165);
    const QPoint cUpper(60, 135);
    const QString sComment = QStringLiteral("Comment?");
    const QString sReference = QStringLiteral("Ref?");
    const QString sCommentLabel = QStringLiteral("New Comment:");
    const QString sReferenceLabel = QStringLiteral("New Reference:");
    // An optional without a value stands for a cancelled question, unlike an optional that holds
    // an empty text.
    const std::optional<QString> cCancel;
    // The answer is stored without its surrounding blanks. An answer that is blank altogether
    // keeps the old text and reports no change.
    QTest::newRow("strip, answer") << cStrip << std::optional<QString>(QStringLiteral("  Power  ")) << sCommentLabel
                                   << QStringLiteral("Power") << sReference << 1;
    QTest::newRow("strip, blank") << cStrip << std::optional<QString>(QStringLiteral("   ")) << sCommentLabel
                                  << sComment << sReference << 0;
    QTest::newRow("strip, cancel") << cStrip << cCancel << sCommentLabel << sComment << sReference << 0;
    QTest::newRow("lower half, answer") << cLower << std::optional<QString>(QStringLiteral("power")) << sReferenceLabel
                                        << sComment << QStringLiteral("power") << 1;
    QTest::newRow("lower half, empty") << cLower << std::optional<QString>(QString()) << sReferenceLabel << sComment
                                       << sReference << 0;
    QTest::newRow("lower half, cancel") << cLower << cCancel << sReferenceLabel << sComment << sReference << 0;
    // The upper half asks nothing. The empty label says so to the test, and the waiting answer "x"
    // must not show up in either text.
    QTest::newRow("upper half") << cUpper << std::optional<QString>(QStringLiteral("x")) << QString() << sComment
                                << sReference << 0;
}

void TestPanelEditor::doubleClicks()
{
    QFETCH(QPoint, cAt);
    QFETCH(std::optional<QString>, cAnswer);
    QFETCH(QString, sLabel);
    QFETCH(QString, sComment);
    QFETCH(QString, sReference);
    QFETCH(int, iUpdates);
    OneElement cFixture;
    EditWidget& cEditor = cFixture.cEditor;
    // Ends the selection from the drop, so the check below shows that the double-click selects the
    // element. The spy comes after this click and counts the double-click alone.
    QTest::mouseClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(300, 280));
    QSignalSpy cUpdated(&cEditor, &EditWidget::config_updated);
    CScriptedTextInput cInput;
    // The answer has to be waiting before the double-click, because the question is asked and
    // answered while that event is handled.
    cInput.push(cAnswer);
    QTest::mouseDClick(&cEditor, Qt::LeftButton, Qt::NoModifier, cAt);
    QCOMPARE(cEditor.selectedElement(), 0);
    QCOMPARE(cEditor.elements().first().comment, sComment);
    QCOMPARE(cEditor.elements().first().reference, sReference);
    QCOMPARE(cUpdated.count(), iUpdates);
    if (sLabel.isEmpty()) {
        QVERIFY(cInput.requests().isEmpty());
        return;
    }
    QCOMPARE(cInput.requests().size(), 1);
    const CTextInput::Request& cRequest = cInput.requests().first();
    QCOMPARE(cRequest.pParent.data(), &cEditor);
    QCOMPARE(cRequest.sTitle, QStringLiteral("Edit Entry"));
    QCOMPARE(cRequest.sLabel, sLabel);
    QCOMPARE(cRequest.eEcho, QLineEdit::Normal);
    // The question starts with the current text of the field it is about, so the label tells which
    // default to expect.
    QCOMPARE(cRequest.sPreset, sLabel == QStringLiteral("New Comment:") ? QStringLiteral("Comment?")
                                                                         : QStringLiteral("Ref?"));
}

void TestPanelEditor::hoverCursors()
{
    OneElement cFixture;
    EditWidget& cEditor = cFixture.cEditor;
    moveTo(cEditor, QPoint(300, 280));
    QCOMPARE(cEditor.cursor().shape(), Qt::ArrowCursor);
    // Three pixels inside the corner pixel (119, 179) already count as the corner.
    moveTo(cEditor, QPoint(116, 176));
    QCOMPARE(cEditor.cursor().shape(), Qt::SizeAllCursor);
    moveTo(cEditor, QPoint(80, 150));
    QCOMPARE(cEditor.cursor().shape(), Qt::OpenHandCursor);
    // The strip above the top edge at 120 shows the same hand as the inside, in line with the drag
    // that starts there.
    moveTo(cEditor, QPoint(80, 110));
    QCOMPARE(cEditor.cursor().shape(), Qt::OpenHandCursor);
    // A double-click outside every element ends the selection.
    QTest::mouseDClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(300, 280));
    QCOMPARE(cEditor.selectedElement(), -1);
}

void TestPanelEditor::elementsInTheDocument()
{
    EditWidget cSource;
    dropElement(cSource, QPoint(0, 20), QStringLiteral("Graph"));
    dropElement(cSource, QPoint(147, 233), QStringLiteral("Gauge"));
    CScriptedTextInput cInput;
    // The answer holds characters that XML has to escape, so the comparison at the end also checks
    // that they survive being written and read.
    cInput.push(QStringLiteral("a < b & \"c\""));
    // The second element was dropped at (147, 233) and sits at (140, 220). This point is 10 pixels
    // above it, in the strip that asks for the comment.
    QTest::mouseDClick(&cSource, Qt::LeftButton, Qt::NoModifier, QPoint(150, 210));
    QDomDocument cDocument;
    QDomElement ePanel = cDocument.createElement(QStringLiteral("Panel"));
    cDocument.appendChild(ePanel);
    cSource.saveElements(cDocument, ePanel);

    const QDomElement eFirst = ePanel.firstChildElement();
    QCOMPARE(eFirst.tagName(), QStringLiteral("Entry"));
    QCOMPARE(eFirst.attributes().count(), 7);
    QCOMPARE(eFirst.attribute(QStringLiteral("Type")), QStringLiteral("Graph"));
    QCOMPARE(eFirst.attribute(QStringLiteral("Ref")), QStringLiteral("Ref?"));
    QCOMPARE(eFirst.attribute(QStringLiteral("Rx")), QStringLiteral("0"));
    QCOMPARE(eFirst.attribute(QStringLiteral("Ry")), QStringLiteral("20"));
    QCOMPARE(eFirst.attribute(QStringLiteral("Rw")), QStringLiteral("80"));
    QCOMPARE(eFirst.attribute(QStringLiteral("Rh")), QStringLiteral("60"));

    EditWidget cTarget;
    // The target already holds an element; two elements after loading show that the old one was
    // replaced and not kept beside the loaded ones.
    dropElement(cTarget, QPoint(300, 300));
    QSignalSpy cUpdated(&cTarget, &EditWidget::config_updated);
    // The document goes through its text form and is parsed again, since handing over the tree in
    // memory would not test how the attributes are written.
    const QDomDocument cRead = [&cDocument] {
        QDomDocument cCopy;
        cCopy.setContent(cDocument.toString(1));
        return cCopy;
    }();
    QDomElement eRead = cRead.documentElement();
    cTarget.loadElements(eRead);
    // Loading is not a change by the user: it reports nothing and leaves no element selected.
    QCOMPARE(cUpdated.count(), 0);
    QCOMPARE(cTarget.selectedElement(), -1);
    QCOMPARE(cTarget.elements().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const cItem& cWritten = cSource.elements().at(i);
        const cItem& cLoaded = cTarget.elements().at(i);
        QCOMPARE(cLoaded.type, cWritten.type);
        QCOMPARE(cLoaded.rect, cWritten.rect);
        QCOMPARE(cLoaded.reference, cWritten.reference);
        QCOMPARE(cLoaded.comment, cWritten.comment);
    }
    QCOMPARE(cTarget.elements().at(1).comment, QStringLiteral("a < b & \"c\""));
}

void TestPanelEditor::entryRules()
{
    QDomDocument cDocument;
    QVERIFY(cDocument.setContent(QStringLiteral(
        "<Panel>"
        "<Entry Type=\"Numeric\" Ref=\"p\" Comm=\"c\" Rx=\"0\" Ry=\"0\" Rw=\"20\" Rh=\"20\"/>"
        "<Entry Type=\"Numeric\" Rx=\"0\" Ry=\"0\" Rw=\"19\" Rh=\"60\"/>"
        "<Entry Type=\"Numeric\" Rx=\"0\" Ry=\"0\" Rw=\"80\" Rh=\"19\"/>"
        "<Entry Type=\"Numeric\" Rx=\"-1\" Ry=\"0\" Rw=\"80\" Rh=\"60\"/>"
        "<Entry Type=\"Numeric\" Rx=\"0\" Ry=\"-1\" Rw=\"80\" Rh=\"60\"/>"
        "<Entry Type=\"\" Rx=\"0\" Ry=\"0\" Rw=\"80\" Rh=\"60\"/>"
        "<Entry Rx=\"0\" Ry=\"0\" Rw=\"80\" Rh=\"60\"/>"
        "<Entry Type=\"Gauge\" Rx=\"7\" Ry=\"3\" Rw=\"80\" Rh=\"60\"/>"
        "text between"
        "<Other Type=\"Text\" Rx=\"20\" Ry=\"40\" Rw=\"80\" Rh=\"60\"/>"
        "<Entry Type=\"Bar\" Rx=\"x\" Ry=\"40\" Rw=\"80\" Rh=\"60\"/>"
        "</Panel>")));
    EditWidget cEditor;
    QDomElement ePanel = cDocument.documentElement();
    cEditor.loadElements(ePanel);
    const QList<cItem>& lstItems = cEditor.elements();
    // Four of the ten entries are taken. A width or height of 19, a negative position, and an
    // empty or absent type each drop an entry, while 20 x 20 at (0, 0) is just accepted.
    QCOMPARE(lstItems.size(), 4);
    QCOMPARE(lstItems.at(0).rect, QRect(0, 0, 20, 20));
    QCOMPARE(lstItems.at(0).reference, QStringLiteral("p"));
    QCOMPARE(lstItems.at(0).comment, QStringLiteral("c"));
    QVERIFY(!lstItems.at(0).pixmap.isNull());
    QCOMPARE(lstItems.at(1).type, QStringLiteral("Gauge"));
    // A type without an image of its own is still loaded; only its pixmap stays null.
    QVERIFY(lstItems.at(1).pixmap.isNull());
    // This entry has the tag Other: the attributes decide, not the tag name. The absent Ref gives
    // an empty reference and not the "Ref?" of a dropped element.
    QCOMPARE(lstItems.at(2).type, QStringLiteral("Text"));
    QVERIFY(!lstItems.at(2).pixmap.isNull());
    QVERIFY(lstItems.at(2).reference.isEmpty());
    // The position "x" is no number and is read as 0, which passes the check for negative values.
    QCOMPARE(lstItems.at(3).rect, QRect(0, 40, 80, 60));
    // Every palette type has its image.
    for (const CPanelTypes::Type& cType : CPanelTypes::all())
        QVERIFY2(!CPanelTypes::pixmap(QLatin1String(cType.pName)).isNull(), cType.pPixmap);
}

void TestPanelEditor::screenshot()
{
    EditWidget cEditor;
    cEditor.resize(440, 300);
    QList<LayoutEntry> lstEntries;
    int i = 0;
    for (const CPanelTypes::Type& cType : CPanelTypes::all()) {
        // Three elements per row, 140 apart across and 120 down. For example, i = 4 gives column 1
        // and row 1, so the element starts at (160, 160).
        lstEntries.append({QLatin1String(cType.pName), QRect(20 + (i % 3) * 140, 40 + (i / 3) * 120, 120, 80)});
        ++i;
    }
    loadLayout(cEditor, lstEntries);
    // The point lies in the second element, which starts at (160, 40) and is 120 x 80, so the
    // picture shows one selected element among the others.
    QTest::mouseClick(&cEditor, Qt::LeftButton, Qt::NoModifier, QPoint(200, 80));
    QCOMPARE(cEditor.selectedElement(), 1);
    cEditor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cEditor));
    // An empty text means the picture was saved; otherwise the text becomes the message of the
    // failed check.
    const QString sProblem = saveScreenshot(cEditor.grab().toImage(), QStringLiteral("panel_editor"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// The widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestPanelEditor)
#include "tst_paneleditor.moc"
