/*
 * Checks how the LAN search for instruments builds its RPC calls, reads the replies and turns
 * answers into names, without opening a socket. Calls are compared byte for byte with words
 * written out by hand, and replies are put together by the helpers of RpcBytes.h, then cut, split
 * or altered before they are parsed. Most tests take their cases from a _data function, where a
 * row holds the input and the expected result. Message ids tie the parts together: a scan object
 * numbers its calls in sequence, and a reply is accepted only under the id it is checked against.
 */
#include "InstrIdentity.h"
#include "QtInstrumentScan.h"
#include "RpcBytes.h"
#include "VxiRpc.h"

#include <QtTest>

// The messages, reply checks and naming rules of the LAN search, on bytes alone.
class TestVxiRpc : public QObject
{
    Q_OBJECT

private slots:
    void builders_byteForByte();
    void deviceWrite_padsText_data();
    void deviceWrite_padsText();
    void xid_wrapsAfter1999();
    void replies_data();
    void replies();
    void readData_data();
    void readData();
    void recordReader_data();
    void recordReader();
    void idn_data();
    void idn();
    void naming_data();
    void naming();
};

void TestVxiRpc::builders_byteForByte()
{
    // One scan object builds all five messages, so the order of the calls matters: the ids run
    // from 1001 to 1005. Each builder must also replace what cMsg held before, as the sizes show.
    QtInstrumentScan cScan;
    QByteArray cMsg;
    cScan.createRpcPmapGetPortMsg(cMsg);
    // The port mapper call travels over UDP and therefore starts directly with its id. The calls
    // after it go over TCP and have a record mark in front.
    QCOMPARE(cMsg, rpcWords({1001, 0, 2, 100000, 2, 3, 0, 0, 0, 0, 395183, 1, 6, 0}));

    cScan.createRpcVxiCreateLnkMsg(cMsg);
    // The mark is the high bit for the last fragment plus the number of bytes that follow it: 68 -
    // 4 = 64, hence 0x80000040. The name "inst0" has length 5 and is filled up with three zeros to
    // a multiple of four.
    QCOMPARE(cMsg.size(), 68);
    QCOMPARE(cMsg, rpcWords({0x80000040, 1002, 0, 2, 395183, 1, 10, 0, 0, 0, 0, 0, 0, 2000, 5})
                       + QByteArray("inst0\0\0\0", 8));

    // The builder appends a line feed, so the five characters of "*IDN?" are sent with length 6
    // and two zeros of padding. The link id 7 is the first word after the RPC header.
    cScan.createRpcVxiDevWriteMsg(7, cMsg, QStringLiteral("*IDN?"));
    QCOMPARE(cMsg.size(), 72);
    QCOMPARE(cMsg, rpcWords({0x80000044, 1003, 0, 2, 395183, 1, 11, 0, 0, 0, 0, 7, 2000, 2000, 8, 6})
                       + QByteArray("*IDN?\n\0\0", 8));

    cScan.createRpcVxiDevReadMsg(7, cMsg);
    QCOMPARE(cMsg, rpcWords({0x80000040, 1004, 0, 2, 395183, 1, 12, 0, 0, 0, 0, 7, 1024, 2000, 0, 0, 0}));

    cScan.createRpcVxiDestrLnkMsg(7, cMsg);
    QCOMPARE(cMsg, rpcWords({0x8000002C, 1005, 0, 2, 395183, 1, 23, 0, 0, 0, 0, 7}));
}

void TestVxiRpc::deviceWrite_padsText_data()
{
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QByteArray>("cData");
    // The text gains a line feed before its length is taken: "ab" gives 3 bytes and one zero of
    // padding. The literal is split after \x03 because "a" and "b" are hex digits and would be
    // read as part of the escape.
    QTest::newRow("2 characters") << "ab" << QByteArray("\0\0\0\x03" "ab\n\0", 8);
    // Seven characters and the line feed fill eight bytes exactly, so no padding may follow.
    QTest::newRow("7 characters") << "abcdefg" << QByteArray("\0\0\0\x08" "abcdefg\n", 12);
    // The length counts bytes, not characters: this one character takes two bytes, which makes 3
    // with the line feed.
    QTest::newRow("UTF-8") << QString::fromUtf8("\xc2\xb5") << QByteArray("\0\0\0\x03" "\xc2\xb5\n\0", 8);
}

void TestVxiRpc::deviceWrite_padsText()
{
    QFETCH(QString, sText);
    QFETCH(QByteArray, cData);
    const QByteArray cMsg = VxiRpc::deviceWriteCall(1001, 3, sText);
    // Fifteen words come before the text's length: the mark, ten words of header and four
    // arguments, which makes 60 bytes.
    QCOMPARE(cMsg.mid(60), cData);
    QCOMPARE(rpcWord(cMsg, 0), 0x80000000u + quint32(cMsg.size() - 4));
    QCOMPARE(cMsg.size() % 4, 0);
}

void TestVxiRpc::xid_wrapsAfter1999()
{
    QCOMPARE(VxiRpc::nextXid(1000), 1001u);
    QCOMPARE(VxiRpc::nextXid(1998), 1999u);
    // The ids stay within 1000 to 1999, so the last one is followed by 1000.
    QCOMPARE(VxiRpc::nextXid(1999), 1000u);

    QtInstrumentScan cScan;
    QByteArray cMsg;
    // A new scan gives its first message the id 1001, so 999 messages end at exactly 1999 and the
    // next two show the step back to 1000. The id is read at byte offset 4, behind the mark.
    for (int i = 0; i < 999; ++i)
        cScan.createRpcVxiDevReadMsg(1, cMsg);
    QCOMPARE(rpcWord(cMsg, 4), 1999u);
    cScan.createRpcVxiDevReadMsg(1, cMsg);
    QCOMPARE(rpcWord(cMsg, 4), 1000u);
    cScan.createRpcVxiDevReadMsg(1, cMsg);
    QCOMPARE(rpcWord(cMsg, 4), 1001u);
}

// Every reply in both framings: on UDP the GETPORT reply (header, port), on TCP the
// same header in a record with the create_link result (error, link 9, abort port,
// size). iBytes cuts both messages short (1000: whole).
void TestVxiRpc::replies_data()
{
    QTest::addColumn<QByteArray>("cHeader");
    QTest::addColumn<quint32>("uPort");
    QTest::addColumn<quint32>("uError");
    QTest::addColumn<int>("iBytes");
    QTest::addColumn<bool>("bUdpAccepted");
    QTest::addColumn<bool>("bTcpAccepted");

    const QByteArray cGood = rpcReplyHeader(1001);
    QTest::newRow("good") << cGood << 5555u << 0u << 1000 << true << true;
    QTest::newRow("other id") << rpcReplyHeader(1002) << 5555u << 0u << 1000 << false << false;
    QTest::newRow("reply status 1") << rpcReplyHeader(1001, 1) << 5555u << 0u << 1000 << false << false;
    QTest::newRow("accept status 1") << rpcReplyHeader(1001, 0, 1) << 5555u << 0u << 1000 << false << false;
    QTest::newRow("accept status 4") << rpcReplyHeader(1001, 0, 4) << 5555u << 0u << 1000 << false << false;
    // The port has no part in the TCP reply, so the same row stays good there.
    QTest::newRow("port 0") << cGood << 0u << 0u << 1000 << false << true;
    QTest::newRow("VXI-11 error") << cGood << 5555u << 4u << 1000 << true << false;
    // The UDP reply is complete at 24 + 4 = 28 bytes, so up to 27 its port is cut. The TCP reply
    // spends 28 bytes on mark and header alone and has no result yet.
    for (int iSize = 0; iSize <= 27; ++iSize)
        QTest::addRow("%d bytes", iSize) << cGood << 5555u << 0u << iSize << false << false;
    QTest::newRow("28 bytes: port, but no link id") << cGood << 5555u << 0u << 28 << true << false;
    // The TCP reply is 4 + 24 + 16 = 44 bytes long. The link id has arrived in full by byte 43,
    // but the reply is refused because its last word is not complete.
    QTest::newRow("43 bytes: size word cut") << cGood << 5555u << 0u << 43 << true << false;
}

void TestVxiRpc::replies()
{
    QFETCH(QByteArray, cHeader);
    QFETCH(quint32, uPort);
    QFETCH(quint32, uError);
    QFETCH(int, iBytes);
    QFETCH(bool, bUdpAccepted);
    QFETCH(bool, bTcpAccepted);

    const QByteArray cUdp = (cHeader + rpcWords({uPort})).left(iBytes);
    quint32 uPortRead = 0;
    // udpReplyPort() may accept a reply that names port 0, which means that nothing is registered,
    // so the port has to be tested separately.
    QCOMPARE(VxiRpc::udpReplyPort(cUdp, 1001, uPortRead) && uPortRead != 0, bUdpAccepted);
    if (bUdpAccepted)
        QCOMPARE(uPortRead, uPort);

    const QByteArray cTcp = rpcRecord(cHeader + rpcWords({uError, 9, 0, 1024})).left(iBytes);
    quint32 uLid = 0;
    QCOMPARE(VxiRpc::createLinkReply(cTcp, 1001, uLid), bTcpAccepted);
    if (bTcpAccepted)
        QCOMPARE(uLid, 9u);
}

void TestVxiRpc::readData_data()
{
    QTest::addColumn<QByteArray>("cData");
    QTest::addColumn<quint32>("uLength");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<bool>("bComplete");

    QTest::newRow("line feed ends") << QByteArray("A,B,1,2\n\0\0\0", 12) << 8u << "A,B,1,2" << true;
    QTest::newRow("no zero byte, bounded by reply") << QByteArray("abcdef") << 6u << "abcdef" << true;
    // The text ends at the first zero byte even if the length word covers more.
    QTest::newRow("zero byte inside") << QByteArray("ab\0cd\0\0\0", 8) << 5u << "ab" << true;
    // Line feeds are removed wherever they stand, not just at the end.
    QTest::newRow("line feeds inside") << QByteArray("a\nb\nc\n\0", 8) << 6u << "abc" << true;
    QTest::newRow("length word shorter than data") << QByteArray("abcdefgh") << 3u << "abc" << true;
    // The text is bounded by the bytes that are really there. The huge length also guards against
    // overflow: 40 + 0xFFFFFFF0 would wrap to 24 in 32 bits.
    QTest::newRow("length word beyond reply") << QByteArray("abcd") << 0xFFFFFFF0u << "abcd" << true;
    // Answers are read as Latin-1, one character per byte, although commands are written as UTF-8.
    QTest::newRow("Latin-1") << QByteArray("\xb5W") << 2u << QString::fromLatin1("\xb5W") << true;
    QTest::newRow("no data") << QByteArray() << 0u << "" << true;
}

void TestVxiRpc::readData()
{
    QFETCH(QByteArray, cData);
    QFETCH(quint32, uLength);
    QFETCH(QString, sText);

    // The text starts at byte 40: 4 for the mark, 24 for the header and 12 for error, reason and
    // length. Cutting at 39 below therefore takes the last byte of the length word.
    const QByteArray cReply = rpcRecord(rpcReplyHeader(1004) + rpcWords({0, 4, uLength}) + cData);
    QString sRead;
    QVERIFY(VxiRpc::deviceReadReply(cReply, 1004, sRead));
    QCOMPARE(sRead, sText);
    // Cut before its length word the reply is refused, and holds no text.
    QVERIFY(!VxiRpc::deviceReadReply(cReply.left(39), 1004, sRead));
    QCOMPARE(VxiRpc::readData(cReply.left(39)), QString());
}

void TestVxiRpc::recordReader_data()
{
    QTest::addColumn<QList<QByteArray>>("cChunks");
    QTest::addColumn<int>("eState");
    QTest::addColumn<QByteArray>("cMessage");

    // A message of 24 + 16 = 40 bytes, or 44 with its mark. However it is split, the reader must
    // return it as one record under a single mark, which is why the fragment rows expect cWhole
    // too.
    const QByteArray cMsg = rpcReplyHeader(1002) + rpcWords({0, 7, 0, 1024});
    const QByteArray cWhole = rpcRecord(cMsg);
    const int iComplete = int(VxiRpc::CRecordReader::State::Complete);
    const int iIncomplete = int(VxiRpc::CRecordReader::State::Incomplete);
    const int iInvalid = int(VxiRpc::CRecordReader::State::Invalid);
    QTest::newRow("one chunk") << QList<QByteArray>{cWhole} << iComplete << cWhole;
    QTest::newRow("two segments") << QList<QByteArray>{cWhole.left(10), cWhole.mid(10)} << iComplete << cWhole;
    QTest::newRow("mark split") << QList<QByteArray>{cWhole.left(2), cWhole.mid(2)} << iComplete << cWhole;
    QTest::newRow("two fragments") << QList<QByteArray>{rpcRecord(cMsg, {13})} << iComplete << cWhole;
    QTest::newRow("three fragments, split")
        << QList<QByteArray>{rpcRecord(cMsg, {4, 30}).left(21), rpcRecord(cMsg, {4, 30}).mid(21)} << iComplete
        << cWhole;
    // 17 bytes are a mark and the 13 bytes of the first fragment. Without the last-fragment bit
    // the record stays open and no part of it is handed out.
    QTest::newRow("first fragment only") << QList<QByteArray>{rpcRecord(cMsg, {13}).left(17)} << iIncomplete
                                         << QByteArray();
    QTest::newRow("cut short") << QList<QByteArray>{cWhole.left(cWhole.size() - 1)} << iIncomplete << QByteArray();
    // The mark announces 65537 bytes, one more than the limit of 64 KiB, and is refused before any
    // data arrives.
    QTest::newRow("over-long mark") << QList<QByteArray>{rpcWords({0x80010001})} << iInvalid << QByteArray();
    // Neither fragment is too long by itself, but 32768 + 32769 = 65537 passes the limit, so the
    // sum has to be checked at each mark.
    QTest::newRow("fragments over 64 KiB")
        << QList<QByteArray>{rpcWords({0x8000}) + QByteArray(0x8000, 'x'), rpcWords({0x80008001})} << iInvalid
        << QByteArray();
    // A peer that streams empty fragments or tiny ones never ends a record;
    // a large backlog of them is taken in one pass, not one fragment at a time.
    QTest::newRow("16 MiB of empty fragments") << QList<QByteArray>{QByteArray(16 << 20, '\0')} << iIncomplete
                                               << QByteArray();
    QByteArray cTiny;
    // 65535 fragments of one byte each leave room for a single byte more. The empty fragments that
    // follow must not count, so the final "y" brings the record to exactly 65536 bytes and
    // completes it.
    for (int i = 0; i < 0xFFFF; ++i)
        cTiny += rpcWords({1}) + 'x';
    QTest::newRow("tiny fragments up to the limit, then empty ones")
        << QList<QByteArray>{cTiny + QByteArray(8 << 20, '\0'), rpcWords({0x80000001}) + 'y'} << iComplete
        << rpcWords({0x80010000}) + QByteArray(0xFFFF, 'x') + 'y';
    QTest::newRow("64 KiB exactly")
        << QList<QByteArray>{rpcWords({0x80010000}) + QByteArray(0x10000, 'x')} << iComplete
        << rpcWords({0x80010000}) + QByteArray(0x10000, 'x');
}

void TestVxiRpc::recordReader()
{
    QFETCH(QList<QByteArray>, cChunks);
    QFETCH(int, eState);
    QFETCH(QByteArray, cMessage);

    VxiRpc::CRecordReader cReader;
    // Each chunk stands for one read from the socket, whose borders need not match those of marks
    // or fragments.
    for (const QByteArray& cChunk : cChunks)
        cReader.feed(cChunk);
    QCOMPARE(int(cReader.state()), eState);
    QCOMPARE(cReader.message(), cMessage);
}

void TestVxiRpc::idn_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<QStringList>("cFields");

    QTest::newRow("order number and serial")
        << "V&K,ZRM18SN,1234.5678/100001,1.02" << QStringList{"V&K", "ZRM18SN", "100001", "1.02"};
    QTest::newRow("serial alone") << "V&K,ZRM18SN,100002,1.0" << QStringList{"V&K", "ZRM18SN", "100002", "1.0"};
    QTest::newRow("blanks trimmed")
        << "  V&K , ZRM6SN ,  1234.5678 / 100003 , 2.1  " << QStringList{"V&K", "ZRM6SN", "100003", "2.1"};
    // A dotted field is taken for an order number, so without a slash there is no serial number to
    // report.
    QTest::newRow("dotted field without slash") << "V&K,ZRM,12.34,1" << QStringList{"V&K", "ZRM", "", "1"};
    // What stands before the slash is dropped only if it looks like an order number, that is, has
    // a dot. Here 100004 is kept and 77 dropped.
    QTest::newRow("slash without dots keeps the first part")
        << "V&K,ZRM,100004/77,1" << QStringList{"V&K", "ZRM", "100004", "1"};
    // Missing fields come back as empty strings, so a short answer is still parsed and not
    // refused.
    QTest::newRow("too few fields") << "V&K" << QStringList{"V&K", "", "", ""};
}

void TestVxiRpc::idn()
{
    QFETCH(QString, sAnswer);
    QFETCH(QStringList, cFields);
    const InstrIdentity::Idn cIdn = InstrIdentity::parseIdn(sAnswer);
    QCOMPARE((QStringList{cIdn.sVendor, cIdn.sModel, cIdn.sSerial, cIdn.sFirmware}), cFields);
}

// The name that goes into "TCPIP::%1::INSTR", with a resolver that records what it is asked.
void TestVxiRpc::naming_data()
{
    QTest::addColumn<QString>("sAddress");
    QTest::addColumn<QString>("sLookedUp");
    QTest::addColumn<bool>("bLookedUp");
    QTest::addColumn<QString>("sName");

    QTest::newRow("192.168 not looked up") << "192.168.4.7" << "never.asked" << false << "192.168.4.7";
    QTest::newRow("169.254 not looked up") << "169.254.0.9" << "never.asked" << false << "169.254.0.9";
    QTest::newRow("DNS name cut to its first label") << "10.1.2.3" << "zrm18sn-100001.lab.example" << true
                                                     << "zrm18sn-100001";
    QTest::newRow("single label") << "10.1.2.3" << "printer" << true << "printer";
    QTest::newRow("no name") << "10.1.2.3" << "" << true << "10.1.2.3";
    // Cutting at the first dot would leave "10" as the name, so an address returned by the lookup
    // has to be recognised before that.
    QTest::newRow("address as name") << "10.1.2.3" << "10.1.2.3" << true << "10.1.2.3";
    // The "::" would add fields of its own to the resource string, so such a name is passed over
    // and the address is used.
    QTest::newRow("name with ::") << "10.1.2.3" << "evil::USB::0x1::x" << true << "10.1.2.3";
    QTest::newRow("name with blank") << "10.1.2.3" << "a b.lab" << true << "10.1.2.3";
    // Both leading numbers decide: 192.168 is exempt from the lookup, 192.169 is not.
    QTest::newRow("192.169 is looked up") << "192.169.0.1" << "host.lab" << true << "host";
}

void TestVxiRpc::naming()
{
    QFETCH(QString, sAddress);
    QFETCH(QString, sLookedUp);
    QFETCH(bool, bLookedUp);
    QFETCH(QString, sName);

    QStringList cAsked;
    // Records each question, so the test can tell a lookup that was left out from one whose answer
    // was ignored.
    auto fnLookup = [&](const QString& sAsked) {
        cAsked << sAsked;
        return sLookedUp;
    };
    // The lookup runs only for addresses that need it. For the others the address itself becomes
    // the name, and cAsked must stay empty.
    const QString sResult = InstrIdentity::needsReverseLookup(sAddress)
        ? InstrIdentity::resourceName(sAddress, fnLookup(sAddress))
        : sAddress;
    QCOMPARE(sResult, sName);
    QCOMPARE(cAsked, bLookedUp ? QStringList{sAddress} : QStringList());
}

// No widgets are involved, so a core application object is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestVxiRpc)
#include "tst_vxirpc.moc"
