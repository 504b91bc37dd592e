#pragma once

#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QStyledItemDelegate>
#include <QVariant>

class CSpinEventHandler;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QtNumericEdit;
class QtRichTextPushButton;

// One cached cell picture and the cell state it was taken from.
struct CCache
{
    int m_iKind = -1;
    QPixmap m_cPixmap;
    QRect m_cRect;
    QVariant m_vEdit;
    QVariant m_vDisplay;
    QVariant m_vUser1;
    QVariant m_vUser2;
    int m_iFlags = 0;
};

// The picture cache of every delegate, keyed "<view's accessible name>:<row>:<column>",
// the style sheet under which its pictures were taken, and the mutex over both.
extern QHash<QString, CCache> g_cCachedDelegates;
extern QString g_sStyleSheet;
extern QMutex g_cMutex;

class CListDelegate;

// Per delegate: the cell and the widget of the editor it created last.
class CListDelegateStorage
{
public:
    // The delegate's record, created with -1, -1 and no editor on the first request.
    static CListDelegateStorage* instance(const CListDelegate* pDelegate);
    // Forgets the delegate's record; a later delegate at the same address starts afresh.
    static void release(const CListDelegate* pDelegate);

    int m_iColumn = -1;
    int m_iRow = -1;
    QPointer<QWidget> m_pcEditor;

    static QHash<const CListDelegate*, QSharedPointer<CListDelegateStorage>> s_instances;
};

// A cell delegate for views whose model names an editor kind for every cell
// under Qt::UserRole. Widget kinds are drawn as pictures of real widgets set up
// like the cell (taken from hidden templates and cached until the cell's
// values, flags or rectangle change) and edited with the matching widget:
//   0 spin box, 1 combo box, 2 plain text (the standard delegate), 3 numeric
//   field, 4 push button, 5 rich-text push button, 6 check box, 7 line edit.
// Roles: EditRole the value; UserRole + 1 the minimum, or for a combo box the
// entries "text[#rrggbb]|..."; + 2 the maximum; + 3 the unit suffix, + 4 the
// decimals and + 5 (1) scientific notation of the numeric field; + 8 the check
// box's text; DisplayRole the text or HTML of a button.
//
// Built with its view as parent, after the view has its model. GUI thread only.
class CListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Kind {
        KindSpin = 0,
        KindCombo = 1,
        KindText = 2,
        KindNumeric = 3,
        KindButton = 4,
        KindRichButton = 5,
        KindCheckBox = 6,
        KindLineEdit = 7
    };
    enum Role {
        RoleKind = Qt::UserRole,
        RoleMin = Qt::UserRole + 1,
        RoleMax = Qt::UserRole + 2,
        RoleSuffix = Qt::UserRole + 3,
        RoleDecimals = Qt::UserRole + 4,
        RoleScientific = Qt::UserRole + 5,
        RoleCheckText = Qt::UserRole + 8
    };

    explicit CListDelegate(QWidget* pView);
    ~CListDelegate() override;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override;
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The cell's picture, from the cache or newly taken; null without templates.
    QPixmap cachedEditor(const QModelIndex& index, const QStyleOptionViewItem& option) const;
    QString cachedEditorKey(const QModelIndex& index) const;
    void invalidateCachedEditor(const QModelIndex& index) const;

signals:
    void button_clicked(int iRow, int iColumn);
    void clicked(const QModelIndex& index);
    void numValueChanged(int row, int col, double Val);

public slots:
    // Drops the cached pictures of this delegate's view; none for a view without accessible name.
    void clearCachedEditors();

private slots:
    void commitAndCloseEditor();
    void updateNumEditData();
    void slot_button_clicked();
    void restoreViewFocus();

private:
    static bool isWidgetKind(int iKind);
    bool hasTemplates() const;
    // Sets up the template of the kind like the cell; null for other kinds.
    QWidget* prepareTemplate(int iKind, const QModelIndex& index, const QStyleOptionViewItem& option) const;
    // Whether a left press at cPos on the view's kind-0 cell hits an arrow: +1 up, -1 down, 0 none.
    int spinArrowAt(const QModelIndex& index, const QPoint& cPos) const;

    QWidget* m_pcView;
    QAbstractItemModel* m_pcModel = nullptr;
    CSpinEventHandler* m_pcSpinHandler;
    QPushButton* m_pcTmplButton = nullptr;
    QtRichTextPushButton* m_pcTmplRichButton = nullptr;
    QSpinBox* m_pcTmplSpin = nullptr;
    QComboBox* m_pcTmplCombo = nullptr;
    QtNumericEdit* m_pcTmplNumEdit = nullptr;
    QLineEdit* m_pcTmplLineEdit = nullptr;
    QCheckBox* m_pcTmplCheckBox = nullptr;
};
