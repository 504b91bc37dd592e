#pragma once

#include "ui_QtProgressDialog.h"

#include <QDialog>
#include <QTimer>

class QtProgressWidget;

// Busy dialog for a long operation in the GUI thread: startUp() announces it,
// setValue() reports percent, shutDown() ends it. The dialog shows itself only
// when the operation's estimated total and remaining times both reach 10 ms,
// asked every 200 ms (program clock), then spins its wheel every 100 ms.
// Cancel emits canceled() and nothing else.
class QtProgressDialog : public QDialog, private Ui_QtProgressDialog
{
    Q_OBJECT

public:
    QtProgressDialog(QWidget* pParent, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~QtProgressDialog() override;

    void startUp(const QString& sText);
    void shutDown();

signals:
    void canceled();

public slots:
    // 0 to 100; other values are ignored.
    void setValue(int iVal);
    void setText(const QString& sTxt);
    void timerUpdate();
    void slot_showDialog();

private:
    QTimer m_cAnimationTimer;
    QTimer m_cShowTimer;
    quint64 m_uStartNs;
    int m_iPercent;
    int m_iShownPercent;  // last percentage written into l_percent; -1 before the first
    QtProgressWidget* m_pWheel;
};
