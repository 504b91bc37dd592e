/*
 * Draws table and tree cells as pictures of real widgets and edits them with live ones. Painting
 * looks a cell up in a shared picture cache and, on a miss, dresses one hidden template widget
 * like the cell and grabs it. Editing goes from createEditor through commitAndCloseEditor to
 * setModelData, which drops the cell's picture and writes the model. The model's dataChanged then
 * leads to restoreViewFocus, which consults the record of the editor created last. Cache and style
 * sheet text are shared by the delegates under one mutex.
 */
#include "CListDelegate.h"

#include "QCustomViews.h"
#include "QtNumericEdit.h"
#include "QtRichTextPushButton.h"
#include "TableEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSpinBox>

QHash<QString, CCache> g_cCachedDelegates;
QString g_sStyleSheet;
// Not recursive: code that holds it must not call cachedEditor, invalidateCachedEditor or
// clearCachedEditors, which lock it themselves.
QMutex g_cMutex;

// The hash holds pointers rather than the records themselves, so an address handed out by
// instance() stays valid when another delegate's entry makes the hash grow.
QHash<const CListDelegate*, QSharedPointer<CListDelegateStorage>> CListDelegateStorage::s_instances;

namespace {

// One combo entry "text#colour#...": the text and the colour digits (may be empty).
struct ComboEntry
{
    QString sText;
    QString sColor;
};

// Splits at '#': "Hot#ff0000" gives the text "Hot" and the colour "ff0000", while "Off" gives
// "Off" and an empty colour. Fields after the second are ignored.
ComboEntry comboEntry(const QString& sPart)
{
    return { sPart.section(QLatin1Char('#'), 0, 0), sPart.section(QLatin1Char('#'), 1, 1) };
}

// "Off|On#00ff00" gives two parts, and a part's position is the value stored under EditRole. An
// empty string still gives one empty part, so the list is not empty.
QStringList comboParts(const QModelIndex& index)
{
    return index.data(CListDelegate::RoleMin).toString().split(QLatin1Char('|'));
}

// A cell without a kind reads as 0 through toInt() and so counts as KindSpin; plain cells have to
// state KindText.
int kindOf(const QModelIndex& index)
{
    return index.data(CListDelegate::RoleKind).toInt();
}

// Null for a null widget and for views of other classes. The delegate then has no model to follow
// and does not reopen editors.
QAbstractItemView* itemView(QWidget* pView)
{
    if (auto* pTable = qobject_cast<QCustomTableView*>(pView))
        return pTable;
    return qobject_cast<QCustomTreeView*>(pView);
}

// Shared by the live editor and the hidden template, so that the picture and the widget replacing
// it show the same number format.
void setUpNumericEdit(QtNumericEdit& cEdit, const QModelIndex& index)
{
    cEdit.setModeLinVal(index.data(CListDelegate::RoleMin).toDouble(), index.data(CListDelegate::RoleMax).toDouble(),
                        index.data(Qt::EditRole).toDouble(), index.data(CListDelegate::RoleDecimals).toInt(),
                        index.data(CListDelegate::RoleSuffix).toString(), true);
    cEdit.setScientific(index.data(CListDelegate::RoleScientific).toInt() == 1);
}

void setUpSpin(QSpinBox& cSpin, const QModelIndex& index)
{
    // The range must come first because QSpinBox clamps a value to the range in force. With the
    // default range 0 to 99, a value of 150 in a cell that allows 0 to 200 would end up as 99.
    cSpin.setRange(index.data(CListDelegate::RoleMin).toInt(), index.data(CListDelegate::RoleMax).toInt());
    cSpin.setValue(index.data(Qt::EditRole).toInt());
}

void setUpCheckBox(QCheckBox& cBox, const QModelIndex& index)
{
    cBox.setChecked(index.data(Qt::EditRole).toInt() != 0);
    cBox.setText(index.data(CListDelegate::RoleCheckText).toString());
}

// The pictures hold pixmaps, which must go before the application does.
void clearPictureCache()
{
    QMutexLocker cLock(&g_cMutex);
    g_cCachedDelegates.clear();
}

} // namespace

CListDelegateStorage* CListDelegateStorage::instance(const CListDelegate* pDelegate)
{
    // operator[] inserts a null pointer for an unknown delegate, which the next lines replace
    // through the same reference.
    QSharedPointer<CListDelegateStorage>& pRecord = s_instances[pDelegate];
    if (!pRecord)
        pRecord.reset(new CListDelegateStorage);
    return pRecord.data();
}

void CListDelegateStorage::release(const CListDelegate* pDelegate)
{
    s_instances.remove(pDelegate);
}

CListDelegate::CListDelegate(QWidget* pView)
    : QStyledItemDelegate(pView), m_pcView(pView), m_pcSpinHandler(new CSpinEventHandler)
{
    // The static initialiser registers the clean-up once per process, however many delegates are
    // built.
    static const bool s_bPostRoutine = [] {
        qAddPostRoutine(clearPictureCache);
        return true;
    }();
    Q_UNUSED(s_bPostRoutine);

    // The model is looked up once, here. A model set on the view later is neither listened to nor
    // written by the members that use m_pcModel.
    if (QAbstractItemView* pItemView = itemView(pView))
        m_pcModel = pItemView->model();
    if (m_pcModel)
        connect(m_pcModel, &QAbstractItemModel::dataChanged, this, &CListDelegate::restoreViewFocus);
    if (!pView)
        return;
    // One template per widget kind serves all cells of the view. They are children of the view,
    // which owns and deletes them; without a view they stay null and hasTemplates() reports false.
    m_pcTmplButton = new QPushButton(QStringLiteral("?"), pView);
    m_pcTmplRichButton = new QtRichTextPushButton(pView);
    m_pcTmplSpin = new QSpinBox(pView);
    m_pcTmplCombo = new QComboBox(pView);
    m_pcTmplNumEdit = new QtNumericEdit(pView);
    m_pcTmplLineEdit = new QLineEdit(pView);
    m_pcTmplCheckBox = new QCheckBox(pView);
    for (QWidget* pTemplate : std::initializer_list<QWidget*> { m_pcTmplButton, m_pcTmplRichButton, m_pcTmplSpin,
                                                               m_pcTmplCombo, m_pcTmplNumEdit, m_pcTmplLineEdit,
                                                               m_pcTmplCheckBox })
        pTemplate->hide();
    pView->setMouseTracking(true);
}

// The handler was created without a parent, so it is deleted here. The record is keyed by this
// object's address and has to go with it.
CListDelegate::~CListDelegate()
{
    clearCachedEditors();
    delete m_pcSpinHandler;
    CListDelegateStorage::release(this);
}

// True for 0, 1 and 3 to 7. Kind 2 and numbers outside the range are left to the standard
// delegate.
bool CListDelegate::isWidgetKind(int iKind)
{
    return iKind >= KindSpin && iKind <= KindLineEdit && iKind != KindText;
}

// Guards the template pointers before cachedEditor and sizeHint dereference them.
bool CListDelegate::hasTemplates() const
{
    return m_pcTmplButton && m_pcTmplRichButton && m_pcTmplSpin && m_pcTmplCombo && m_pcTmplNumEdit
           && m_pcTmplLineEdit && m_pcTmplCheckBox;
}

// Builds the live widget for the cell's kind, loads the cell's value and only then connects the
// signals that finish the edit. KindText yields no editor, so such cells cannot be edited in
// place; unknown kinds get the standard editor.
QWidget* CListDelegate::createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QWidget* pEditor = nullptr;
    const int iKind = kindOf(index);
    switch (iKind) {
    case KindSpin:
    case KindNumeric: {
        if (iKind == KindSpin) {
            auto* pSpin = new TableSpin(pParent);
            setUpSpin(*pSpin, index);
            pEditor = pSpin;
            connect(pSpin, &QAbstractSpinBox::editingFinished, this, &CListDelegate::commitAndCloseEditor);
        } else {
            auto* pEdit = new QtNumericEdit(pParent);
            setUpNumericEdit(*pEdit, index);
            pEditor = pEdit;
            connect(pEdit, &QLineEdit::editingFinished, this, &CListDelegate::commitAndCloseEditor);
        }
        pEditor->setFocusPolicy(Qt::WheelFocus);
        pEditor->setFocus(Qt::OtherFocusReason);
        // The handler is shared by the numeric editors of this delegate and its signal names no
        // editor, so updateNumEditData finds the widget through the record stored at the end.
        // commitAndCloseEditor undoes this connection.
        connect(m_pcSpinHandler, &CSpinEventHandler::update, this, &CListDelegate::updateNumEditData);
        pEditor->installEventFilter(m_pcSpinHandler);
        break;
    }
    case KindCombo: {
        auto* pCombo = new TableCombo(pParent);
        pCombo->setFont(option.font);
        // Parented to the combo box so that the list and its items are destroyed together with the
        // editor.
        auto* pList = new QStandardItemModel(0, 1, pCombo);
        for (const QString& sPart : comboParts(index)) {
            const ComboEntry cEntry = comboEntry(sPart);
            auto* pItem = new QStandardItem(cEntry.sText);
            if (!cEntry.sColor.isEmpty())
                pItem->setForeground(QBrush(QColor(QLatin1Char('#') + cEntry.sColor)));
            pList->appendRow(pItem);
        }
        pCombo->setModel(pList);
        pCombo->setCurrentIndex(index.data(Qt::EditRole).toInt());
        // Connected after the list and the current entry are set. Earlier, that set-up would
        // itself change the index and close the editor before the user had chosen anything.
        connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CListDelegate::commitAndCloseEditor);
        pEditor = pCombo;
        break;
    }
    case KindText:
        break;
    case KindButton:
    case KindRichButton: {
        QPushButton* pButton;
        if (iKind == KindButton) {
            pButton = new QPushButton(index.data(Qt::DisplayRole).toString(), pParent);
        } else {
            auto* pRich = new QtRichTextPushButton(pParent);
            pRich->setHtml(index.data(Qt::DisplayRole).toString());
            pButton = pRich;
        }
        // The clicked signal carries no cell, so the button takes its row and column along for
        // slot_button_clicked to read back.
        pButton->setProperty("p_row", index.row());
        pButton->setProperty("p_col", index.column());
        connect(pButton, &QPushButton::clicked, this, &CListDelegate::slot_button_clicked);
        pEditor = pButton;
        break;
    }
    case KindCheckBox: {
        auto* pBox = new QCheckBox(pParent);
        setUpCheckBox(*pBox, index);
        pBox->setFocusPolicy(Qt::WheelFocus);
        pBox->setFocus(Qt::OtherFocusReason);
        // Connected after setUpCheckBox, since ticking the box during set-up would otherwise
        // commit and close it at once.
        connect(pBox, &QCheckBox::stateChanged, this, &CListDelegate::commitAndCloseEditor);
        pEditor = pBox;
        break;
    }
    case KindLineEdit: {
        auto* pLine = new QLineEdit(index.data(Qt::EditRole).toString(), pParent);
        pLine->setFocus(Qt::OtherFocusReason);
        connect(pLine, &QLineEdit::editingFinished, this, &CListDelegate::commitAndCloseEditor);
        pEditor = pLine;
        break;
    }
    default:
        pEditor = QStyledItemDelegate::createEditor(pParent, option, index);
        break;
    }
    // Remembers the cell and the widget for updateNumEditData and restoreViewFocus. This also
    // happens when no editor was made, so the record then holds a null widget.
    CListDelegateStorage* pRecord = CListDelegateStorage::instance(this);
    pRecord->m_iColumn = index.column();
    pRecord->m_iRow = index.row();
    pRecord->m_pcEditor = pEditor;
    return pEditor;
}

// Reloads an open editor from the model. The casts skip a widget that does not match the cell's
// present kind, and button kinds have no value to load.
void CListDelegate::setEditorData(QWidget* pEditor, const QModelIndex& index) const
{
    switch (kindOf(index)) {
    case KindSpin:
        if (auto* pSpin = qobject_cast<TableSpin*>(pEditor))
            pSpin->setValue(index.data(Qt::EditRole).toInt());
        break;
    case KindCombo:
        if (auto* pCombo = qobject_cast<TableCombo*>(pEditor))
            pCombo->setCurrentIndex(index.data(Qt::EditRole).toInt());
        break;
    case KindNumeric:
        if (auto* pEdit = qobject_cast<QtNumericEdit*>(pEditor))
            pEdit->setVal(index.data(Qt::EditRole).toDouble());
        break;
    case KindCheckBox:
        if (auto* pBox = qobject_cast<QCheckBox*>(pEditor))
            setUpCheckBox(*pBox, index);
        break;
    case KindLineEdit:
        if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
            pLine->setText(index.data(Qt::EditRole).toString());
        break;
    case KindText:
    case KindButton:
    case KindRichButton:
        break;
    default:
        QStyledItemDelegate::setEditorData(pEditor, index);
        break;
    }
}

// Collects the editor's value by kind and writes it under EditRole. Buttons and plain text store
// nothing; unknown kinds go to the standard delegate.
void CListDelegate::setModelData(QWidget* pEditor, QAbstractItemModel* pModel, const QModelIndex& index) const
{
    QVariant vValue;
    switch (kindOf(index)) {
    case KindSpin:
        if (auto* pSpin = qobject_cast<TableSpin*>(pEditor)) {
            // Turns text still being typed into the value before it is read; otherwise value()
            // could return the number from before the typing.
            pSpin->interpretText();
            vValue = pSpin->value();
        }
        break;
    case KindCombo:
        if (auto* pCombo = qobject_cast<TableCombo*>(pEditor))
            vValue = pCombo->currentIndex();
        break;
    case KindNumeric:
        if (auto* pEdit = qobject_cast<QtNumericEdit*>(pEditor))
            vValue = pEdit->getDoubleValue();
        break;
    case KindCheckBox:
        if (auto* pBox = qobject_cast<QCheckBox*>(pEditor))
            vValue = pBox->isChecked();
        break;
    case KindLineEdit:
        if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
            vValue = pLine->text();
        break;
    case KindText:
    case KindButton:
    case KindRichButton:
        return;
    default:
        QStyledItemDelegate::setModelData(pEditor, pModel, index);
        return;
    }
    // Still invalid when the editor's class did not match the kind; the model then keeps its
    // value.
    if (!vValue.isValid())
        return;
    // Dropped before the write, because setData may trigger a repaint that should find no old
    // picture.
    invalidateCachedEditor(index);
    pModel->setData(index, vValue, Qt::EditRole);
}

void CListDelegate::updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    invalidateCachedEditor(index);
    pEditor->setGeometry(option.rect);
    // A combo box opens its list as soon as it is placed, so one edit action leads straight to the
    // choices. The geometry is set first because the popup is positioned from it.
    if (auto* pCombo = qobject_cast<TableCombo*>(pEditor)) {
        pCombo->skipEvent();
        pCombo->showPopup();
    }
}

// Asks the style where the arrows of a spin box of the cell's size would lie, since the cell shows
// only a picture. The caller must have checked that the view is one itemView() accepts, as the
// result is used without a test.
int CListDelegate::spinArrowAt(const QModelIndex& index, const QPoint& cPos) const
{
    QAbstractItemView* pView = itemView(m_pcView);
    const QRect cCell = pView->visualRect(index);
    TableSpin cSpin;
    cSpin.resize(cCell.size());
    QStyleOptionSpinBox cOption;
    cOption.initFrom(&cSpin);
    cOption.rect = cSpin.rect();
    cOption.subControls = QStyle::SC_All;
    cOption.buttonSymbols = cSpin.buttonSymbols();
    cOption.frame = cSpin.hasFrame();
    cOption.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    // Moves the press from view to cell coordinates: a press at (175, 45) in a cell whose corner
    // is (100, 40) becomes (75, 5), comparable with the style's rectangles.
    const QPoint cAt = cPos - cCell.topLeft();
    QStyle* pStyle = cSpin.style();
    if (pStyle->subControlRect(QStyle::CC_SpinBox, &cOption, QStyle::SC_SpinBoxUp, &cSpin).contains(cAt))
        return 1;
    if (pStyle->subControlRect(QStyle::CC_SpinBox, &cOption, QStyle::SC_SpinBoxDown, &cSpin).contains(cAt))
        return -1;
    return 0;
}

// Handles the mouse on cells that show a picture and thus have no widget to receive it. Releases
// act as clicks, right presses go to a temporary editor and left presses may hit a spin arrow.
// Returning false lets the view carry on with its own handling.
bool CListDelegate::editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    Q_UNUSED(option);
    if (!pModel || !index.isValid() || !pEvent || !index.model())
        return false;
    const int iKind = kindOf(index);
    auto* pMouse = dynamic_cast<QMouseEvent*>(pEvent);
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        if (!pMouse || pMouse->button() != Qt::LeftButton)
            return false;
        if (iKind == KindButton || iKind == KindRichButton)
            emit button_clicked(index.row(), index.column());
        // Toggles without opening an editor: 0 becomes 1, and a non-zero value, even 5, becomes 0.
        if (iKind == KindCheckBox)
            pModel->setData(index, index.data(Qt::EditRole).toInt() == 0 ? 1 : 0, Qt::EditRole);
        emit clicked(index);
        return false;
    }
    if (pEvent->type() != QEvent::MouseButtonPress || !pMouse)
        return false;
    if (pMouse->button() == Qt::RightButton) {
        // The cell has no live widget to show a context menu, so an editor is built just to
        // receive the event. It is deleted once sendEvent returns, which also resets the guarded
        // pointer in the record.
        QWidget* pEditor = createEditor(m_pcView, QStyleOptionViewItem(), index);
        if (pEditor) {
            QContextMenuEvent cMenu(QContextMenuEvent::Mouse, pMouse->localPos().toPoint());
            QCoreApplication::sendEvent(pEditor, &cMenu);
            pMouse->accept();
            delete pEditor;
        }
        return true;
    }
    // The table view test also guarantees spinArrowAt a usable view. A press on the up arrow of a
    // cell holding 7 writes 8, one on the down arrow writes 6.
    if (pMouse->button() == Qt::LeftButton && iKind == KindSpin && qobject_cast<QCustomTableView*>(m_pcView)
        && m_pcModel) {
        const int iStep = spinArrowAt(index, pMouse->localPos().toPoint());
        if (iStep != 0)
            m_pcModel->setData(index, index.data(Qt::EditRole).toInt() + iStep, Qt::EditRole);
    }
    return false;
}

void CListDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || !pPainter || !index.model())
        return;
    {
        // Pictures taken under another application style sheet would look out of place, so a
        // change empties the whole cache. The block ends before cachedEditor is called, which
        // locks the same mutex; holding it longer would deadlock.
        QMutexLocker cLock(&g_cMutex);
        const QString sStyleSheet = qApp->styleSheet();
        if (sStyleSheet != g_sStyleSheet) {
            g_sStyleSheet = sStyleSheet;
            g_cCachedDelegates.clear();
        }
    }
    if (!isWidgetKind(kindOf(index))) {
        QStyledItemDelegate::paint(pPainter, option, index);
        return;
    }
    pPainter->drawPixmap(option.rect.topLeft(), cachedEditor(index, option));
    if (option.state & QStyle::State_MouseOver) {
        const QPalette::ColorGroup eGroup = (option.state & QStyle::State_Enabled)
                                                ? ((option.state & QStyle::State_Active) ? QPalette::Active
                                                                                         : QPalette::Inactive)
                                                : QPalette::Disabled;
        QColor cHover = option.palette.color(eGroup, QPalette::Highlight);
        // 100 of 255 keeps the highlight translucent, so the picture beneath stays readable.
        cHover.setAlpha(100);
        pPainter->fillRect(option.rect, cHover);
        pPainter->setPen(option.palette.color(eGroup, QPalette::Text));
    }
}

// Overwrites the shared template with the cell's content, so the result must be used before the
// next call for the same kind.
QWidget* CListDelegate::prepareTemplate(int iKind, const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    QWidget* pTemplate = nullptr;
    switch (iKind) {
    case KindSpin:
        setUpSpin(*m_pcTmplSpin, index);
        pTemplate = m_pcTmplSpin;
        break;
    case KindCombo: {
        m_pcTmplCombo->clear();
        const QStringList lstParts = comboParts(index);
        const int iCurrent = index.data(Qt::EditRole).toInt();
        // A value outside the list, such as 3 with two entries, leaves the box empty.
        if (iCurrent >= 0 && iCurrent < lstParts.size()) {
            const ComboEntry cEntry = comboEntry(lstParts.at(iCurrent));
            // Starting from the application's sheet each time keeps the colour of the entry drawn
            // before from carrying over. For "Hot#ff0000" the rule "QComboBox { color: #ff0000; }"
            // is appended.
            QString sStyle = qApp->styleSheet();
            if (!cEntry.sColor.isEmpty())
                sStyle += QStringLiteral("QComboBox { color: #%1; }").arg(cEntry.sColor);
            m_pcTmplCombo->setStyleSheet(sStyle);
            m_pcTmplCombo->addItem(cEntry.sText);
            m_pcTmplCombo->setCurrentIndex(0);
        }
        pTemplate = m_pcTmplCombo;
        break;
    }
    case KindNumeric:
        setUpNumericEdit(*m_pcTmplNumEdit, index);
        pTemplate = m_pcTmplNumEdit;
        break;
    case KindButton:
        m_pcTmplButton->setText(index.data(Qt::DisplayRole).toString());
        pTemplate = m_pcTmplButton;
        break;
    case KindRichButton:
        m_pcTmplRichButton->setHtml(index.data(Qt::DisplayRole).toString());
        pTemplate = m_pcTmplRichButton;
        break;
    case KindCheckBox:
        setUpCheckBox(*m_pcTmplCheckBox, index);
        pTemplate = m_pcTmplCheckBox;
        break;
    case KindLineEdit:
        m_pcTmplLineEdit->setText(index.data(Qt::EditRole).toString());
        pTemplate = m_pcTmplLineEdit;
        break;
    default:
        return nullptr;
    }
    pTemplate->setGeometry(option.rect);
    // The enabled look comes from the item flags, which is why the cache compares them too.
    pTemplate->setEnabled(index.flags() & Qt::ItemIsEnabled);
    return pTemplate;
}

// Returns the stored picture only if the state kept with it equals the cell's present state;
// otherwise it renders a new one and replaces the entry.
QPixmap CListDelegate::cachedEditor(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    if (!index.isValid() || !hasTemplates())
        return QPixmap();
    const QString sKey = cachedEditorKey(index);
    const int iKind = kindOf(index);
    const QVariant vEdit = index.data(Qt::EditRole);
    const QVariant vDisplay = index.data(Qt::DisplayRole);
    const QVariant vUser1 = index.data(RoleMin);
    const QVariant vUser2 = index.data(RoleMax);
    const int iFlags = int(index.flags());

    // Held through the rendering below. On a miss prepareTemplate reads the model under this lock,
    // so a model's data() must not call anything that takes g_cMutex.
    QMutexLocker cLock(&g_cMutex);
    const auto it = g_cCachedDelegates.constFind(sKey);
    // The whole rectangle is compared, position included: a cell scrolled from y 40 to y 20 gets a
    // new picture even at the same size.
    if (it != g_cCachedDelegates.constEnd() && it->m_iKind == iKind && it->m_vEdit == vEdit
        && it->m_vDisplay == vDisplay && it->m_vUser1 == vUser1 && it->m_vUser2 == vUser2 && it->m_iFlags == iFlags
        && it->m_cRect == option.rect)
        return it->m_cPixmap;

    CCache cEntry;
    if (QWidget* pTemplate = prepareTemplate(iKind, index, option))
        cEntry.m_cPixmap = pTemplate->grab();
    cEntry.m_iKind = iKind;
    cEntry.m_cRect = option.rect;
    cEntry.m_vEdit = vEdit;
    cEntry.m_vDisplay = vDisplay;
    cEntry.m_vUser1 = vUser1;
    cEntry.m_vUser2 = vUser2;
    cEntry.m_iFlags = iFlags;
    g_cCachedDelegates.insert(sKey, cEntry);
    return cEntry.m_cPixmap;
}

// Row 3, column 1 of a view named "grid" gives "grid:3:1". Views with equal or empty names share
// keys, and the state comparison in cachedEditor then decides whether a picture fits.
QString CListDelegate::cachedEditorKey(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    const QString sName = m_pcView ? m_pcView->accessibleName() : QString();
    return QStringLiteral("%1:%2:%3").arg(sName).arg(index.row()).arg(index.column());
}

void CListDelegate::invalidateCachedEditor(const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QString sKey = cachedEditorKey(index);
    QMutexLocker cLock(&g_cMutex);
    g_cCachedDelegates.remove(sKey);
}

// Compares the whole part before the first colon, so clearing "grid" leaves "grid2:0:0" alone.
void CListDelegate::clearCachedEditors()
{
    if (!m_pcView || m_pcView->accessibleName().isEmpty())
        return;
    const QString sName = m_pcView->accessibleName();
    QMutexLocker cLock(&g_cMutex);
    for (auto it = g_cCachedDelegates.begin(); it != g_cCachedDelegates.end();) {
        if (it.key().section(QLatin1Char(':'), 0, 0) == sName)
            it = g_cCachedDelegates.erase(it);
        else
            ++it;
    }
}

// Combo boxes and buttons report their template's current size, which prepareTemplate sets to the
// rectangle of the cell it rendered last. Other kinds use the standard hint.
QSize CListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return QSize();
    if (hasTemplates()) {
        switch (kindOf(index)) {
        case KindCombo:
            return m_pcTmplCombo->size();
        case KindButton:
            return m_pcTmplButton->size();
        case KindRichButton:
            return m_pcTmplRichButton->size();
        default:
            break;
        }
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

// Common end of an edit, reached from the editors' own signals; sender() tells which widget is
// done, so a direct call does nothing. The view answers commitData by calling setModelData, and so
// must get it before closeEditor lets the widget go.
void CListDelegate::commitAndCloseEditor()
{
    auto* pEditor = qobject_cast<QWidget*>(sender());
    if (!pEditor)
        return;
    // Stops live updates first, so that updateNumEditData does not write to the model while the
    // editor closes. This removes all connections between the two; createEditor makes a new one
    // for the next numeric editor.
    disconnect(m_pcSpinHandler, &CSpinEventHandler::update, this, &CListDelegate::updateNumEditData);
    emit commitData(pEditor);
    emit closeEditor(pEditor, QAbstractItemDelegate::NoHint);
}

// Writes the number to the model while the editor stays open. The guarded pointer is null once the
// widget is gone, both casts then fail and nothing is written.
void CListDelegate::updateNumEditData()
{
    const CListDelegateStorage* pRecord = CListDelegateStorage::instance(this);
    QWidget* pEditor = pRecord->m_pcEditor;
    double dValue;
    if (auto* pEdit = qobject_cast<QtNumericEdit*>(pEditor))
        dValue = pEdit->getDoubleValue();
    else if (auto* pSpin = qobject_cast<TableSpin*>(pEditor))
        dValue = pSpin->value();
    else
        return;
    if (!m_pcModel)
        return;
    const QModelIndex cIndex = m_pcModel->index(pRecord->m_iRow, pRecord->m_iColumn);
    if (!cIndex.isValid())
        return;
    m_pcModel->setData(cIndex, dValue, Qt::EditRole);
    // Sent after the write, so a receiver that reads the model sees the outcome of setData.
    emit numValueChanged(pRecord->m_iRow, pRecord->m_iColumn, dValue);
}

void CListDelegate::slot_button_clicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton)
        return;
    emit button_clicked(pButton->property("p_row").toInt(), pButton->property("p_col").toInt());
}

// Runs on each dataChanged of the model, whichever cell changed, but acts on the cell edited last.
// Before the first edit the record holds -1, -1, which gives no valid index.
void CListDelegate::restoreViewFocus()
{
    QAbstractItemView* pView = itemView(m_pcView);
    if (!m_pcModel || !pView)
        return;
    const CListDelegateStorage* pRecord = CListDelegateStorage::instance(this);
    const QModelIndex cIndex = m_pcModel->index(pRecord->m_iRow, pRecord->m_iColumn);
    if (!cIndex.isValid())
        return;
    const int iKind = kindOf(cIndex);
    // Only the two numeric kinds are scrolled back into view and reopened, so that stepping
    // through values can go on after a change.
    if (iKind != KindSpin && iKind != KindNumeric)
        return;
    pView->scrollTo(cIndex, QAbstractItemView::EnsureVisible);
    // An editor still open on the cell keeps the focus by itself.
    if (!pRecord->m_pcEditor)
        pView->edit(cIndex);
}
