/*
 * Checks the VISA connection record and the model that shows a list of such records. The record
 * tests cover the resource string for each interface and the storage of the fields under numbered
 * settings keys. The model tests cover its two levels, entries with four columns and four detail
 * rows below each, through indexes, flags, data, editing, headers and resets. Most model tests
 * fill a fresh model from twoEntries(), so the values there are the expected values further down
 * and have to change together with them.
 */
#include "CInstrModel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// The VISA sensor record and the two-level table model of the list of VISA connections.
class TestInstrModel : public QObject
{
    Q_OBJECT

private slots:
    void resourceString_data();
    void resourceString();
    void settings_roundTripWithIndex3();
    void settings_missingKeysAndNoSettings();
    void shapeAndParents();
    void indexOutOfShape_data();
    void indexOutOfShape();
    void flags();
    void data_topLevel();
    void data_detailRows();
    void setData_data();
    void setData();
    void setData_withoutChange();
    void headerData();
    void setDataList_resetsOnce();

private:
    static QList<CInstrConfig> twoEntries();
};

// Entry 0 is an enabled LAN sensor with its text fields filled, entry 1 a disabled one on the
// other interface with its name, firmware, user name, options and comment left at their defaults.
// Tests use entry 1 wherever they need a sensor that starts disabled or has no resource string.
QList<CInstrConfig> TestInstrModel::twoEntries()
{
    CInstrConfig cLan;
    cLan.m_sName = "ZRM18SN-100001";
    cLan.m_bEnabled = true;
    cLan.m_sType = "ZRM18SN";
    cLan.m_sSerial = "100001";
    cLan.m_sFirmware = "1.02";
    cLan.m_sUserName = "bench 3";
    cLan.m_sOptions = "K1,K2";
    cLan.m_sComment = "Manually Added";
    CInstrConfig cOther;
    cOther.m_iInterface = CInstrConfig::InterfaceOther;
    cOther.m_sType = "???";
    cOther.m_sSerial = "000000";
    return {cLan, cOther};
}

void TestInstrModel::resourceString_data()
{
    QTest::addColumn<int>("iInterface");
    QTest::addColumn<int>("iUsbId");
    QTest::addColumn<QString>("sResource");
    // LAN resources are built from the name, USB ones from the serial number, and the USB id
    // appears as lower-case hexadecimal without padding: 2748 becomes 0xabc and 0 becomes 0x0.
    // Other interface numbers, known or not, give an empty string.
    QTest::newRow("LAN") << 0 << 0 << "TCPIP::HOST-1::INSTR";
    QTest::newRow("USB id 0") << 1 << 0 << "USB::0x1D7E::0x0::100001::INSTR";
    QTest::newRow("USB id 2748") << 1 << 2748 << "USB::0x1D7E::0xabc::100001::INSTR";
    QTest::newRow("other") << 2 << 2748 << "";
    QTest::newRow("unknown number") << 7 << 0 << "";
}

void TestInstrModel::resourceString()
{
    QFETCH(int, iInterface);
    QFETCH(int, iUsbId);
    QFETCH(QString, sResource);
    CInstrConfig cEntry;
    cEntry.m_sName = "HOST-1";
    cEntry.m_sSerial = "100001";
    cEntry.m_iInterface = iInterface;
    cEntry.m_iUsbId = quint16(iUsbId);
    QCOMPARE(cEntry.getResourceString(), sResource);
}

void TestInstrModel::settings_roundTripWithIndex3()
{
    const QString sFile = QDir::temp().filePath("tst_instrmodel-roundtrip.ini");
    // Keys left by an aborted earlier run would change the key count checked below.
    QFile::remove(sFile);
    CInstrConfig cWritten = twoEntries().first();
    cWritten.m_iInterface = CInstrConfig::InterfaceUsbTmc;
    cWritten.m_iUsbId = 2748;
    {
        // The inner block destroys the writing object, which flushes its changes to the file
        // before a second object reads them.
        QSettings cSettings(sFile, QSettings::IniFormat);
        cSettings.beginGroup("SensorManagement");
        QVERIFY(cWritten.writeSettings(&cSettings, 3));
    }
    QSettings cSettings(sFile, QSettings::IniFormat);
    cSettings.beginGroup("SensorManagement");
    // One key for each of the ten fields compared below; a field added to writeSettings() changes
    // this number.
    QCOMPARE(cSettings.childKeys().size(), 10);
    // The index is appended to the key name, so entry 3 uses usbid3. The id is stored in decimal,
    // unlike in the resource string, and the enabled state as 1.
    QCOMPARE(cSettings.value("smgm.val.usbid3").toString(), QString("2748"));
    QCOMPARE(cSettings.value("smgm.stat.en3").toString(), QString("1"));
    CInstrConfig cRead;
    QVERIFY(cRead.readSettings(&cSettings, 3));
    QCOMPARE(cRead.m_sName, cWritten.m_sName);
    QCOMPARE(cRead.m_bEnabled, true);
    QCOMPARE(cRead.m_iInterface, 1);
    QCOMPARE(cRead.m_iUsbId, quint16(2748));
    QCOMPARE(cRead.m_sSerial, cWritten.m_sSerial);
    QCOMPARE(cRead.m_sType, cWritten.m_sType);
    QCOMPARE(cRead.m_sFirmware, cWritten.m_sFirmware);
    QCOMPARE(cRead.m_sUserName, cWritten.m_sUserName);
    QCOMPARE(cRead.m_sOptions, cWritten.m_sOptions);
    QCOMPARE(cRead.m_sComment, cWritten.m_sComment);
    QCOMPARE(cRead.getResourceString(), QString("USB::0x1D7E::0xabc::100001::INSTR"));
    QFile::remove(sFile);
}

void TestInstrModel::settings_missingKeysAndNoSettings()
{
    const QString sFile = QDir::temp().filePath("tst_instrmodel-missing.ini");
    QFile::remove(sFile);
    QSettings cSettings(sFile, QSettings::IniFormat);
    // Written without a group, while the round trip opens one first: the record uses whatever
    // group the caller has selected.
    cSettings.setValue("smgm.val.name0", "ONLY-NAME");
    // Starts from a filled record, so the checks prove that a missing key resets its field instead
    // of leaving the old value.
    CInstrConfig cRead = twoEntries().first();
    QVERIFY(cRead.readSettings(&cSettings, 0));
    QCOMPARE(cRead.m_sName, QString("ONLY-NAME"));
    QCOMPARE(cRead.m_bEnabled, false);
    QCOMPARE(cRead.m_iInterface, 0);
    QCOMPARE(cRead.m_iUsbId, quint16(0));
    QVERIFY(cRead.m_sSerial.isEmpty() && cRead.m_sComment.isEmpty() && cRead.m_sOptions.isEmpty());

    // Without a settings object both directions report failure.
    QVERIFY(!cRead.readSettings(nullptr, 0));
    QVERIFY(!cRead.writeSettings(nullptr, 0));
    QFile::remove(sFile);
}

void TestInstrModel::shapeAndParents()
{
    CInstrModel cModel(nullptr);
    // An empty model still has its four columns; only the row count follows the list.
    QCOMPARE(cModel.rowCount(), 0);
    QCOMPARE(cModel.columnCount(), 4);
    cModel.setDataList(twoEntries());
    QCOMPARE(cModel.rowCount(), 2);

    const QModelIndex cTop = cModel.index(1, 0);
    QVERIFY(cTop.isValid());
    // The internal id tells the levels apart. It is 0 for an entry, and for a detail row it is the
    // entry's row plus one, so details of entry 1 carry 2, and those of entry 0 cannot be mistaken
    // for top-level indexes.
    QCOMPARE(cTop.internalId(), quintptr(0));
    QVERIFY(!cModel.parent(cTop).isValid());
    QCOMPARE(cModel.rowCount(cTop), 4);
    QCOMPARE(cModel.columnCount(cTop), 1);
    // Only column 0 has children, as Qt's views expect of a tree model.
    for (int iColumn = 1; iColumn < 4; ++iColumn)
        QCOMPARE(cModel.rowCount(cModel.index(1, iColumn)), 0);

    const QModelIndex cDetail = cModel.index(3, 0, cTop);
    QVERIFY(cDetail.isValid());
    QCOMPARE(cDetail.internalId(), quintptr(2));
    QCOMPARE(cModel.parent(cDetail), cModel.index(1, 0));
    QCOMPARE(cModel.rowCount(cDetail), 0);
    QCOMPARE(cModel.columnCount(cDetail), 1);
    // A detail of column 1 still belongs to the entry's column 0.
    QCOMPARE(cModel.parent(cModel.index(0, 1, cTop)), cModel.index(1, 0));
    // Top-level indexes are not bounded by the list; data() checks the row.
    QVERIFY(cModel.index(5, 0).isValid());
    // Neither level asks a view to merge cells.
    QCOMPARE(cModel.span(cDetail), QSize(1, 1));
    QCOMPARE(cModel.span(cTop), QSize(1, 1));
}

void TestInstrModel::indexOutOfShape_data()
{
    QTest::addColumn<int>("iRow");
    QTest::addColumn<int>("iColumn");
    QTest::addColumn<int>("iParentLevel"); // 0 root, 1 top-level entry, 2 detail row
    // Each row breaks one limit: negative positions at the root, a fifth detail row, a third
    // detail column, and a third level. Detail column 1 is not listed, because the model does
    // create an index for it.
    QTest::newRow("negative row") << -1 << 0 << 0;
    QTest::newRow("negative column") << 0 << -1 << 0;
    QTest::newRow("detail row 4") << 4 << 0 << 1;
    QTest::newRow("detail column 2") << 0 << 2 << 1;
    QTest::newRow("child of a detail") << 0 << 0 << 2;
}

void TestInstrModel::indexOutOfShape()
{
    QFETCH(int, iRow);
    QFETCH(int, iColumn);
    QFETCH(int, iParentLevel);
    CInstrModel cModel(nullptr);
    cModel.setDataList(twoEntries());
    QModelIndex cParent;
    // Descends one level per step, so level 2 ends on the first detail row of entry 0.
    if (iParentLevel >= 1)
        cParent = cModel.index(0, 0);
    if (iParentLevel == 2)
        cParent = cModel.index(0, 0, cParent);
    QVERIFY(!cModel.index(iRow, iColumn, cParent).isValid());
}

void TestInstrModel::flags()
{
    CInstrModel cModel(nullptr);
    cModel.setDataList(twoEntries());
    // Only the enabled column can be edited, and no cell is selectable. Positions beyond the
    // columns or the list, detail rows and the invalid index get no flags at all, even where
    // index() itself hands out a valid index.
    QCOMPARE(cModel.flags(cModel.index(0, 0)), Qt::ItemIsEnabled);
    QCOMPARE(cModel.flags(cModel.index(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QCOMPARE(cModel.flags(cModel.index(1, 2)), Qt::ItemIsEnabled);
    QCOMPARE(cModel.flags(cModel.index(1, 3)), Qt::ItemIsEnabled);
    QCOMPARE(cModel.flags(cModel.index(0, 4)), Qt::NoItemFlags);
    QCOMPARE(cModel.flags(cModel.index(2, 0)), Qt::NoItemFlags);
    QCOMPARE(cModel.flags(cModel.index(1, 0, cModel.index(0, 0))), Qt::NoItemFlags);
    QCOMPARE(cModel.flags(QModelIndex()), Qt::NoItemFlags);
}

void TestInstrModel::data_topLevel()
{
    CInstrModel cModel(nullptr);
    QList<CInstrConfig> cList = twoEntries();
    // A copy of the LAN entry switched to USB becomes row 2, so the three interface numbers all
    // occur in the list.
    cList.append(cList.first());
    cList.last().m_iInterface = CInstrConfig::InterfaceUsbTmc;
    cModel.setDataList(cList);

    QCOMPARE(cModel.data(cModel.index(0, 0)), QVariant("ZRM18SN, 100001"));
    // The enabled column shows an empty but valid text; its state is available through the edit
    // role, checked below.
    QCOMPARE(cModel.data(cModel.index(0, 1)), QVariant(QString()));
    QCOMPARE(cModel.data(cModel.index(0, 2)), QVariant("VXI-11"));
    QCOMPARE(cModel.data(cModel.index(2, 2)), QVariant("USB-TMC"));
    QCOMPARE(cModel.data(cModel.index(1, 2)), QVariant("USB-TMC")); // interface 2
    QCOMPARE(cModel.data(cModel.index(0, 3)), QVariant("Manually Added"));

    // The user role gives the editor kind for each column; the enabled column is the one that
    // differs.
    const int aKinds[4] = {2, 6, 2, 2};
    for (int iColumn = 0; iColumn < 4; ++iColumn)
        QCOMPARE(cModel.data(cModel.index(0, iColumn), Qt::UserRole), QVariant(aKinds[iColumn]));

    QCOMPARE(cModel.data(cModel.index(0, 1), Qt::EditRole), QVariant(true));
    QCOMPARE(cModel.data(cModel.index(1, 1), Qt::EditRole), QVariant(false));
    QVERIFY(!cModel.data(cModel.index(0, 0), Qt::EditRole).isValid());
    for (int iRole : {int(Qt::CheckStateRole), int(Qt::ToolTipRole), int(Qt::FontRole),
                      int(Qt::TextAlignmentRole), int(Qt::ForegroundRole)})
        QVERIFY2(!cModel.data(cModel.index(0, 1), iRole).isValid(), qPrintable(QString::number(iRole)));
    // Column 4 and row 3 lie just past the end. index() accepts them, so data() has to do the
    // bounds check, for the user role too.
    QVERIFY(!cModel.data(cModel.index(0, 4)).isValid());
    QVERIFY(!cModel.data(cModel.index(0, 4), Qt::UserRole).isValid());
    QVERIFY(!cModel.data(cModel.index(3, 0)).isValid());
    QVERIFY(!cModel.data(cModel.index(3, 1), Qt::UserRole).isValid());
}

void TestInstrModel::data_detailRows()
{
    CInstrModel cModel(nullptr);
    cModel.setDataList(twoEntries());
    const QModelIndex cFirst = cModel.index(0, 0);
    // Label and value share one string with a tab between them, so a detail row needs just one
    // column.
    QCOMPARE(cModel.data(cModel.index(0, 0, cFirst)), QVariant("User Name\tbench 3"));
    QCOMPARE(cModel.data(cModel.index(1, 0, cFirst)), QVariant("Resource\tTCPIP::ZRM18SN-100001::INSTR"));
    QCOMPARE(cModel.data(cModel.index(2, 0, cFirst)), QVariant("Options\tK1,K2"));
    QCOMPARE(cModel.data(cModel.index(3, 0, cFirst)), QVariant("Firmware\t1.02"));
    // Interface 2: the resource row shows only its label.
    QCOMPARE(cModel.data(cModel.index(1, 0, cModel.index(1, 0))), QVariant("Resource\t"));
    QCOMPARE(cModel.data(cModel.index(1, 0, cFirst), Qt::UserRole), QVariant(2));
    QVERIFY(!cModel.data(cModel.index(1, 0, cFirst), Qt::EditRole).isValid());
    QVERIFY(!cModel.data(cModel.index(1, 1, cFirst)).isValid());

    // A detail index whose entry has gone: an empty text, still editor kind 2.
    const QModelIndex cStale = cModel.index(2, 0, cModel.index(1, 0));
    // Shortening the list to one entry leaves cStale with internal id 2, which refers to row 1,
    // now past the end. A plain QModelIndex keeps its numbers through a reset, so data() has to
    // check them against the list.
    cModel.setDataList(twoEntries().mid(0, 1));
    QCOMPARE(cModel.data(cStale), QVariant(QString()));
    QCOMPARE(cModel.data(cStale, Qt::UserRole), QVariant(2));
}

void TestInstrModel::setData_data()
{
    QTest::addColumn<QVariant>("cValue");
    QTest::addColumn<bool>("bEnabled");
    // The value counts as an integer and anything but 0 enables. The row x shows the difference
    // from QVariant::toBool(), which would turn that text into true, while the integer conversion
    // gives 0.
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << true;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("text 7") << QVariant("7") << true;
    QTest::newRow("x") << QVariant("x") << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("false") << QVariant(false) << false;
}

// The entry starts disabled (row 1); only a change emits dataChanged.
void TestInstrModel::setData()
{
    QFETCH(QVariant, cValue);
    QFETCH(bool, bEnabled);
    CInstrModel cModel(nullptr);
    cModel.setDataList(twoEntries());
    QSignalSpy cChanged(&cModel, &QAbstractItemModel::dataChanged);
    const QModelIndex cCell = cModel.index(1, 1);

    // The result is true even when the value equals the present state; whether something changed
    // shows only in the signal count.
    QVERIFY(cModel.setData(cCell, cValue, Qt::EditRole));
    QCOMPARE(cModel.m_cDataList.at(1).m_bEnabled, bEnabled);
    QCOMPARE(cChanged.count(), bEnabled ? 1 : 0);
    if (bEnabled) {
        QCOMPARE(cChanged.first().at(0).toModelIndex(), cCell);
        QCOMPARE(cChanged.first().at(1).toModelIndex(), cCell);
        // An empty role list tells views that any role may have changed, so they refresh the whole
        // cell.
        QVERIFY(cChanged.first().at(2).value<QVector<int>>().isEmpty());
    }
    // The same value again: true, no signal.
    QVERIFY(cModel.setData(cCell, cValue, Qt::EditRole));
    QCOMPARE(cChanged.count(), bEnabled ? 1 : 0);
}

// Detail rows, other columns and other roles answer true and change nothing; a row
// beyond the list answers false.
void TestInstrModel::setData_withoutChange()
{
    CInstrModel cModel(nullptr);
    cModel.setDataList(twoEntries());
    QSignalSpy cChanged(&cModel, &QAbstractItemModel::dataChanged);
    // The value 1 would enable the entry if the column were not checked; column 1 is left out here
    // because it would do so.
    for (int iColumn : {0, 2, 3})
        QVERIFY(cModel.setData(cModel.index(1, iColumn), 1, Qt::EditRole));
    QVERIFY(cModel.setData(cModel.index(1, 1), 1, Qt::DisplayRole));
    QVERIFY(cModel.setData(cModel.index(1, 1), 1, Qt::CheckStateRole));
    QVERIFY(cModel.setData(cModel.index(0, 0, cModel.index(1, 0)), 1, Qt::EditRole));
    // Row 2 is the first one past the two entries.
    QVERIFY(!cModel.setData(cModel.index(2, 1), 1, Qt::EditRole));
    QCOMPARE(cChanged.count(), 0);
    QCOMPARE(cModel.m_cDataList.at(1).m_bEnabled, false);
    QCOMPARE(cModel.m_cDataList.at(1).m_sComment, QString());
}

void TestInstrModel::headerData()
{
    CInstrModel cModel(nullptr);
    // The enabled column has two blanks as its title, so its meaning is given only by the tool
    // tip.
    const QStringList cTexts{"Sensor", "  ", "Interface", "Comment"};
    const QStringList cTips{"Host name or device name", "Instrument is enabled", "Interface", "Optional comment"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(cModel.headerData(i, Qt::Horizontal), QVariant(cTexts.at(i)));
        QCOMPARE(cModel.headerData(i, Qt::Horizontal, Qt::ToolTipRole), QVariant(cTips.at(i)));
        QVERIFY(!cModel.headerData(i, Qt::Vertical).isValid());
        QVERIFY(!cModel.headerData(i, Qt::Horizontal, Qt::FontRole).isValid());
    }
    // Sections on both sides of the valid range 0 to 3 give an invalid value.
    QVERIFY(!cModel.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!cModel.headerData(-1, Qt::Horizontal).isValid());
}

void TestInstrModel::setDataList_resetsOnce()
{
    CInstrModel cModel(nullptr);
    QSignalSpy cAbout(&cModel, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy cReset(&cModel, &QAbstractItemModel::modelReset);
    cModel.setDataList(twoEntries());
    // Both signals are counted, since views need the announcement before the list changes as well
    // as the reset after it.
    QCOMPARE(cAbout.count(), 1);
    QCOMPARE(cReset.count(), 1);
    // The model's own list handed back: no copy, still one reset.
    cModel.setDataList(cModel.m_cDataList);
    // Two rows afterwards show that handing the list to itself did not empty it.
    QCOMPARE(cReset.count(), 2);
    QCOMPARE(cModel.rowCount(), 2);
    // Resets the views without a new list, for callers that have changed m_cDataList directly.
    cModel.resetData();
    QCOMPARE(cReset.count(), 3);
    cModel.setDataList({});
    QCOMPARE(cReset.count(), 4);
    QCOMPARE(cModel.rowCount(), 0);
}

// The model needs no widgets, so the test runs without a display. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestInstrModel)
#include "tst_instrmodel.moc"
