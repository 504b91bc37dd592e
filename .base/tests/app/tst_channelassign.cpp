/*
 * Tests the dialog that shows the sensor table as a tree, with one row per used entry and its
 * alias as a child. Changes run both ways: the table's signals make the dialog rebuild the tree,
 * while edits and deletions in the tree are written back to the table. A rebuild after an edit is
 * deferred, so tests poll for it, and they fetch items from the tree anew instead of keeping
 * pointers. Each test builds its own table and dialog, and message boxes are answered from a
 * script.
 */
#include "CMessageBoxes.h"
#include "CSensorDb.h"
#include "ChannelAssignDlg.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QImage iconImage(const QIcon& cIcon)
{
    // Both sides of a comparison are brought to the same pixel format, because images that differ
    // in format do not compare equal.
    return cIcon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString& sPath)
{
    return QImage(sPath).convertToFormat(QImage::Format_ARGB32);
}

// Type, serial, host and alias of one entry.
QStringList texts(CSensorDb& cDb, int iIndex)
{
    // The entry comes back through these reference arguments. A deleted entry reads as empty
    // strings, which the delete tests rely on.
    QString sType, sSerial, sHost, sAlias;
    bool bActive = false;
    cDb.GetSensorDbEntry(iIndex, sType, sSerial, sHost, sAlias, bActive);
    return {sType, sSerial, sHost, sAlias};
}

// The index is the slot in the table, not the row in the tree. The two differ as soon as a slot
// before the entry is free.
QString alias(CSensorDb& cDb, int iIndex) { return texts(cDb, iIndex)[3]; }
QString type(CSensorDb& cDb, int iIndex) { return texts(cDb, iIndex)[0]; }

// Three sensors: one found by the latest scan, one not, one on the network.
void fillTable(CSensorDb& cDb)
{
    // Slot 1 is left free on purpose of the checks below: tree rows 0, 1 and 2 then stand for
    // slots 0, 2 and 3, and a new sensor has a gap to fill.
    cDb.SetSensorDbEntry(0, "ZRM-Z00", "000123", "", "Bench left", true);
    cDb.SetSensorDbEntry(2, "ZRM-Z01", "000456", "", "<name>", false);
    cDb.SetSensorDbEntry(3, "ZRM-S10", "100001", "zrm-lab", "Antenna", true);
}

} // namespace

class TestChannelAssign : public QObject
{
    Q_OBJECT

    QTreeWidget* tree(ChannelAssignDlg& cDlg) { return cDlg.findChild<QTreeWidget*>("lv_sensors"); }
    void clickDelete(ChannelAssignDlg& cDlg)
    {
        // The click is handled before this returns, including any question it raises, so the
        // answer must be scripted beforehand.
        QTest::mouseClick(cDlg.findChild<QPushButton*>("pb_delete"), Qt::LeftButton);
    }

private slots:
    void windowAnswers()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        // The questions are put through the base class, the way code that knows just BaseDlg would
        // ask them.
        BaseDlg& cBase = cDlg;
        QCOMPARE(cBase.getMyName(), QString("Channel Assignment"));
        QCOMPARE(cDlg.windowTitle(), QString("Channel Assignment"));
        QVERIFY(cBase.hasMenuEntry());
        const bool aFalse[] = {cBase.isRunning(), cBase.isEnabled(), cBase.isMeasurementWindow(),
                               cBase.isDataSink(), cBase.hasSettings(), cBase.hasToolbarButton(),
                               cBase.canSaveData(), cBase.canPrint(), cBase.canCopyToClipboard(),
                               cBase.canSaveToFile(), cBase.dimGeneralSettings()};
        for (bool b : aFalse)
            QVERIFY(!b);
        QVERIFY(!cBase.getSettingsWidget());
        QVERIFY(cBase.getIcon().isNull());
        QVERIFY(cBase.setSensor("ZRM-Z00", "1", ""));
        // Signals are looked up by their signature text, so a changed name or argument type gives
        // -1 and fails here, although the code would still compile.
        for (const char* pSignal : {"send_message(QString)", "datasink_init()", "datasink_configure(QString)",
                                    "datasink_send_data(QString,double,double)"})
            QVERIFY2(cDlg.metaObject()->indexOfSignal(pSignal) >= 0, pSignal);
        QVERIFY(tree(cDlg)->isHeaderHidden());
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 0);

        QWidget cParent;
        cParent.resize(640, 480);
        // With a parent, the dialog takes over the parent's size.
        ChannelAssignDlg cSized(&cParent, Qt::WindowFlags(), &cDb);
        QCOMPARE(cSized.size(), QSize(640, 480));
    }

    void treeFromTable()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        // The table is filled after the dialog exists, so the rows can appear only if the dialog
        // follows the table's changes.
        fillTable(cDb);
        QTreeWidget* pTree = tree(cDlg);
        QCOMPARE(pTree->topLevelItemCount(), 3);
        const struct {
            const char* pText;
            const char* pAlias;
            const char* pIcon;
        } aRows[] = {
            {"ZRM-Z00  000123", "Bench left", ":/new/prefix1/sensor_available.png"},
            {"ZRM-Z01  000456", "<name>", ":/new/prefix1/sensor_notavailable.png"},
            {"ZRM-S10  100001", "Antenna", ":/new/prefix1/sensor_available.png"},
        };
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* pSensor = pTree->topLevelItem(i);
            QCOMPARE(pSensor->text(0), QString(aRows[i].pText));
            QCOMPARE(iconImage(pSensor->icon(0)), resourceImage(aRows[i].pIcon));
            // The sensor row is fixed and just its alias child can be edited, so an edit cannot
            // alter the type or serial that identify the entry.
            QVERIFY(!(pSensor->flags() & Qt::ItemIsEditable));
            QVERIFY(!pSensor->isExpanded());
            QCOMPARE(pSensor->childCount(), 1);
            QCOMPARE(pSensor->child(0)->text(0), QString(aRows[i].pAlias));
            QVERIFY(pSensor->child(0)->flags() & Qt::ItemIsEditable);
        }

        // The tree follows the table, whoever changes it.
        cDb.DeactivateAllSensorsInDb();
        QCOMPARE(iconImage(tree(cDlg)->topLevelItem(0)->icon(0)),
                 resourceImage(":/new/prefix1/sensor_notavailable.png"));
    }

    void aliasEdit_data()
    {
        QTest::addColumn<QString>("sEdit");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<QString>("sAnnounced");
        // An alias is cut to 12 characters, so the 20 letters end at L, both in the table and in
        // the signal.
        QTest::newRow("20 characters") << "ABCDEFGHIJKLMNOPQRST" << "ABCDEFGHIJKL" << "ABCDEFGHIJKL";
        // An empty edit is stored as the placeholder <name>, but the signal carries the empty
        // text. Listeners therefore cannot expect the announced alias to equal the stored one.
        QTest::newRow("empty") << "" << "<name>" << "";
        QTest::newRow("short") << "Coupler" << "Coupler" << "Coupler";
    }
    void aliasEdit()
    {
        QFETCH(QString, sEdit);
        QFETCH(QString, sStored);
        QFETCH(QString, sAnnounced);
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        fillTable(cDb);
        // The spy starts after the table is filled, so the single signal expected below stems from
        // the edit alone.
        QSignalSpy cAlias(&cDb, &CSensorDb::updateAlias);

        // Setting the text raises the same item-changed notification as typing into the row. Row 1
        // is slot 2 of the table.
        tree(cDlg)->topLevelItem(1)->child(0)->setText(0, sEdit);
        QCOMPARE(alias(cDb, 2), sStored);
        QCOMPARE(cAlias.size(), 1);
        QCOMPARE(cAlias[0], QVariantList({"ZRM-Z01", "000456", "", sAnnounced}));
        // The rebuild runs once the edit notification has returned.
        QTRY_COMPARE(tree(cDlg)->topLevelItem(1)->child(0)->text(0), sStored);
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 3);
        QCOMPARE(alias(cDb, 0), QString("Bench left"));
    }

    void deleteAsksAndForgets()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        fillTable(cDb);
        CScriptedMessageBoxes cBoxes;

        // Nothing is selected yet, so the button must do nothing, not even ask.
        clickDelete(cDlg);
        QCOMPARE(cBoxes.requests().size(), 0);

        // The alias child is selected, not the sensor row. The question must still name the sensor
        // it belongs to.
        tree(cDlg)->setCurrentItem(tree(cDlg)->topLevelItem(2)->child(0));
        cBoxes.push(QMessageBox::No);
        clickDelete(cDlg);
        QCOMPARE(cBoxes.requests().size(), 1);
        const CMessageBoxes::Request cRequest = cBoxes.requests().first();
        QCOMPARE(cRequest.eKind, CMessageBoxes::Question);
        QCOMPARE(cRequest.sTitle, QString("Delete Entry"));
        QCOMPARE(cRequest.sText,
                 QString("Do you want to delete\nthe following entry from the list?\n\nZRM-S10  100001\n"));
        QCOMPARE(cRequest.eButtons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(cRequest.eDefault, QMessageBox::No);
        // After No the entry must still be in its slot.
        QCOMPARE(type(cDb, 3), QString("ZRM-S10"));

        tree(cDlg)->setCurrentItem(tree(cDlg)->topLevelItem(2)->child(0));
        cBoxes.push(QMessageBox::Yes);
        clickDelete(cDlg);
        QCOMPARE(type(cDb, 3), QString());
        QCOMPARE(alias(cDb, 3), QString());
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 2);
        // A forgotten entry is free again for the next new sensor.
        QVERIFY(cDb.AddSensorToDb("ZRM-S10", "100001", "zrm-lab", true));
        // The sensor returns in slot 1, the first free one, and not in its old slot 3. Its alias
        // starts again as <name>, so the deleted alias is not remembered.
        QCOMPARE(type(cDb, 1), QString("ZRM-S10"));
        QCOMPARE(alias(cDb, 1), QString("<name>"));
    }

    void firstOfTwoEqualEntriesActs()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        cDb.SetSensorDbEntry(0, "ZRM-Z00", "1", "", "first", false);
        cDb.SetSensorDbEntry(1, "ZRM-Z00", "1", "", "second", false);
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 2);

        // Both rows carry the same type, serial and host, so nothing tells them apart. The edit of
        // row 1 lands in slot 0, the first match.
        tree(cDlg)->topLevelItem(1)->child(0)->setText(0, "renamed");
        QCOMPARE(alias(cDb, 0), QString("renamed"));
        QCOMPARE(alias(cDb, 1), QString("second"));

        // Until the deferred rebuild has run, the tree still shows the new text in row 1. The
        // deletion below should start from the rebuilt tree.
        QTRY_COMPARE(tree(cDlg)->topLevelItem(0)->child(0)->text(0), QString("renamed"));
        CScriptedMessageBoxes cBoxes;
        cBoxes.push(QMessageBox::Yes);
        tree(cDlg)->setCurrentItem(tree(cDlg)->topLevelItem(1));
        clickDelete(cDlg);
        // Deleting by row 1 likewise empties slot 0 and leaves the second entry alone.
        QCOMPARE(type(cDb, 0), QString());
        QCOMPARE(alias(cDb, 1), QString("second"));
    }

    void readSettingsRebuilds()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        // With the table's signals blocked, the dialog does not learn of the new entry and the
        // tree stays empty. That way the row seen later can come only from readSettings().
        QSignalBlocker cBlock(&cDb);
        cDb.SetSensorDbEntry(0, "ZRM-Z00", "1", "", "<name>", false);
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 0);
        QSettings cSettings(QDir::homePath() + "/unused.ini", QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
        QCOMPARE(tree(cDlg)->topLevelItemCount(), 1);
        // Reading must not write anything into the settings.
        QVERIFY(cSettings.allKeys().isEmpty());
    }

    void screenshot()
    {
        CSensorDb cDb;
        ChannelAssignDlg cDlg(nullptr, Qt::WindowFlags(), &cDb);
        fillTable(cDb);
        // Sensor rows start collapsed, so the aliases would be missing from the picture without
        // this.
        tree(cDlg)->expandAll();
        cDlg.resize(420, 260);
        QCOMPARE(saveScreenshot(cDlg, QStringLiteral("channel_assignment")), QString());
    }
};

// Widgets need a full QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TestChannelAssign)
#include "tst_channelassign.moc"
