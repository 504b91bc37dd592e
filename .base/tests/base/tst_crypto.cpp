/*
 * Checks that Crypto enciphers a whole buffer block by block, that its SHA-256 gives the known
 * digests however the input is split, and that its self tests pass. One Tracer serves all tests;
 * init restores its flags and empties its log, so selfTests can compare the logged lines word for
 * word.
 */
#include "Crypto.h"
#include "Tracer.h"

#include <QtTest>

namespace {

const unsigned char* bytes(const QByteArray& cData)
{
    return reinterpret_cast<const unsigned char*>(cData.constData());
}

// Feeds the data to the digest in pieces of iChunk bytes, the last one cut to what remains, and
// returns it as hex text. iChunk must be positive or the loop would not advance. For empty data no
// update runs, which gives the digest of no bytes.
QByteArray digestOf(const QByteArray& cData, int iChunk)
{
    Crypto::sha256_context cCtx;
    Crypto::sha256_starts(&cCtx);
    for (int iPos = 0; iPos < cData.size(); iPos += iChunk)
        Crypto::sha256_update(&cCtx, bytes(cData) + iPos, qMin(iChunk, cData.size() - iPos));
    QByteArray cDigest(32, '\0');
    Crypto::sha256_finish(&cCtx, reinterpret_cast<unsigned char*>(cDigest.data()));
    return cDigest.toHex();
}

} // namespace

class TestCrypto : public QObject
{
    Q_OBJECT

private:
    Tracer m_cTracer;

private slots:
    void initTestCase() { m_cTracer.SetTraceTimeEnabled(false); }
    void init()
    {
        m_cTracer.SetTrcFlags(15);
        m_cTracer.GetTraceData();
    }

    void wholeBufferIsEcbOfEachBlock()
    {
        Crypto cCrypto;
        QVERIFY(cCrypto.setKey(QByteArrayLiteral("database key")));
        const QByteArray cPlain = QByteArrayLiteral("0123456789abcdefFEDCBA9876543210");

        QByteArray cExpected(cPlain.size(), '\0');
        // The reference enciphers the four blocks of the 32-byte text one at a time, without
        // chaining, under the same key.
        for (int i = 0; i < cPlain.size(); i += 8)
            cCrypto.blowfish_crypt_ecb(Crypto::Encrypt, bytes(cPlain) + i,
                                       reinterpret_cast<unsigned char*>(cExpected.data()) + i);

        QByteArray cData = cPlain;
        const QByteArray cShared = cData;
        QVERIFY(cCrypto.encrypt(cData));
        QCOMPARE(cData.toHex(), cExpected.toHex());
        // Enciphering in place leaves other copies of the array alone.
        QCOMPARE(cShared, cPlain);
        QVERIFY(cCrypto.decrypt(cData));
        QCOMPARE(cData, cPlain);

        QByteArray cRaw = cPlain;
        // cRaw still shares its buffer with cPlain here. data() gives it a buffer of its own, so
        // the raw overload, which knows nothing of sharing, cannot overwrite the expected text.
        unsigned char* pRaw = reinterpret_cast<unsigned char*>(cRaw.data());
        QVERIFY(cCrypto.encrypt(pRaw, cRaw.size()));
        QCOMPARE(cRaw.toHex(), cExpected.toHex());
        QVERIFY(cCrypto.decrypt(pRaw, cRaw.size()));
        QCOMPARE(cRaw, cPlain);
    }

    void wholeBufferRefusesPartialBlocks()
    {
        Crypto cCrypto;
        // 12 bytes are not a multiple of 8. Both overloads refuse them in both directions and
        // leave the data as it was.
        QByteArray cData = QByteArrayLiteral("twelve bytes");
        const QByteArray cOriginal = cData;
        QVERIFY(!cCrypto.encrypt(cData));
        QVERIFY(!cCrypto.decrypt(cData));
        unsigned char* pData = reinterpret_cast<unsigned char*>(cData.data());
        QVERIFY(!cCrypto.encrypt(pData, 12));
        QVERIFY(!cCrypto.decrypt(pData, 12));
        QCOMPARE(cData, cOriginal);

        QByteArray cEmpty;
        // Zero bytes are zero blocks and so a valid length, even with a null pointer.
        QVERIFY(cCrypto.encrypt(cEmpty));
        QVERIFY(cCrypto.decrypt(cEmpty));
        QVERIFY(cEmpty.isEmpty());
        QVERIFY(cCrypto.encrypt(nullptr, 0));
    }

    void sha256Vectors_data()
    {
        QTest::addColumn<QByteArray>("cMessage");
        QTest::addColumn<QByteArray>("cDigest");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                  << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("896 bits")
            << QByteArray("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
                          "qrsmnopqrstnopqrstu")
            << QByteArray("cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
        QTest::newRow("one million a") << QByteArray(1000000, 'a')
                                       << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
        // Lengths around the padding edge: the length fits in the last block or needs one more.
        QTest::newRow("55 bytes") << QByteArray(55, 'a')
                                  << QByteArray("9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
        QTest::newRow("56 bytes") << QByteArray(56, 'a')
                                  << QByteArray("b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
        QTest::newRow("63 bytes") << QByteArray(63, 'a')
                                  << QByteArray("7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34");
        QTest::newRow("64 bytes") << QByteArray(64, 'a')
                                  << QByteArray("ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
    }

    void sha256Vectors()
    {
        QFETCH(QByteArray, cMessage);
        QFETCH(QByteArray, cDigest);
        QCOMPARE(Crypto::run_sha256(cMessage).toHex(), cDigest);
        // Any split of the message into updates gives the same digest.
        for (int iChunk : {1, 7, 63, 64, 65, 1000})
            QCOMPARE(digestOf(cMessage, iChunk), cDigest);
    }

    void sha256OfNothingIsEmpty()
    {
        // run_sha256 returns an empty array for empty input, not a digest of 32 bytes, so a caller
        // has to expect both sizes.
        QVERIFY(Crypto::run_sha256(QByteArray()).isEmpty());
        // The digest routines themselves still give the standard digest of no bytes.
        QCOMPARE(digestOf(QByteArray(), 1),
                 QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }

    void sha256CountCarriesIntoHighWord()
    {
        Crypto::sha256_context cCtx;
        Crypto::sha256_starts(&cCtx);
        // The low word counts bytes and is set 64 below its overflow. It is a multiple of 64, so
        // no partial block is pending. Adding 72 gives 2^32 + 8: the low word becomes 8 and the
        // high word 1.
        cCtx.aCount[0] = 0xFFFFFFC0u;
        const QByteArray cBlock(72, 'x');
        Crypto::sha256_update(&cCtx, bytes(cBlock), cBlock.size());
        QCOMPARE(cCtx.aCount[0], 8u);
        QCOMPARE(cCtx.aCount[1], 1u);
    }

    void selfTests()
    {
        // 31 adds the bit 16 to the 15 set by init. The heading of the cipher test is logged at
        // level 16 and would otherwise be missing from the list.
        m_cTracer.SetTrcFlags(31);
        m_cTracer.GetTraceData();
        Crypto cCrypto;
        QVERIFY(cCrypto.setKey(QByteArrayLiteral("caller's key")));
        // The enciphered zero block is a fingerprint of the caller's key. It is taken before
        // test(), which works with keys of its own, and compared with a second one afterwards.
        QByteArray cProbe(8, '\0');
        QVERIFY(cCrypto.encrypt(cProbe));

        QVERIFY(cCrypto.test());
        QVERIFY(Crypto::test_sha256());

        QStringList pszLogged;
        // The level is put directly in front of the text; the space after the number in the
        // expected lines belongs to the logged text.
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            pszLogged << QString::number(cEntry.iLevel) + cEntry.sText;
        QCOMPARE(pszLogged, (QStringList{
                                QStringLiteral("16 Blowfish cipher test..."),
                                QStringLiteral("1 Test 1: ECB vectors - PASS"),
                                QStringLiteral("1 Test 2: ECB round trip - PASS"),
                                QStringLiteral("1 Test 3: CBC round trip - PASS"),
                            }));

        // The self test leaves the caller's key in force.
        QByteArray cAgain(8, '\0');
        QVERIFY(cCrypto.encrypt(cAgain));
        QCOMPARE(cAgain, cProbe);
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
