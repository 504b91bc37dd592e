/*
 * Checks CBlowfish against known vectors in ECB, CBC, CFB64 and CTR mode, and checks which key
 * lengths it takes. Small helpers turn hex text into bytes and run single blocks; the chaining
 * tests share one key, vector and message. The chaining calls write their state back through the
 * vector, counter, stream and offset arguments, so a message can be split over several calls. A
 * test that starts a new chain must therefore set that state back first.
 */
#include "CBlowfish.h"

#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped vector comes out
// short or shifted instead of raising an error.
QByteArray hex(const char* pHex)
{
    return QByteArray::fromHex(pHex);
}

// The const overload reads the shared buffer as it is and makes no copy. The pointer holds as long
// as the array lives and is not changed.
const unsigned char* bytes(const QByteArray& cData)
{
    return reinterpret_cast<const unsigned char*>(cData.constData());
}

// data() detaches the array first, so writing through this pointer leaves other copies of the same
// QByteArray untouched. The in-place tests rely on this to keep their reference copy intact.
unsigned char* bytes(QByteArray& cData)
{
    return reinterpret_cast<unsigned char*>(cData.data());
}

// Runs one block of 8 bytes into a fresh array. No length is passed on, so cBlock must hold at
// least 8 bytes.
QByteArray ecb(const CBlowfish& cCipher, int iMode, const QByteArray& cBlock)
{
    QByteArray cOut(8, '\0');
    cCipher.blowfish_crypt_ecb(iMode, bytes(cBlock), bytes(cOut));
    return cOut;
}

// The published key and initialisation vector of the chaining-mode vectors,
// and their 29-byte message "7654321 Now is the time for " with its closing zero.
const QByteArray s_cModeKey = hex("0123456789ABCDEFF0E1D2C3B4A59687");
const QByteArray s_cModeIv = hex("FEDCBA9876543210");
// The explicit length of 29 keeps the closing zero, which would be lost if the length were taken
// from the C string.
const QByteArray s_cModeText("7654321 Now is the time for \0", 29);

// The key has 16 bytes, well within the accepted 4 to 56, so the result of setKey is not looked at
// here.
CBlowfish modeCipher()
{
    CBlowfish cCipher;
    cCipher.setKey(s_cModeKey);
    return cCipher;
}

} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT

private slots:
    void variableKeyVectors_data()
    {
        QTest::addColumn<int>("iLength");
        QTest::addColumn<QByteArray>("cCipher");
        const char* aCiphers[] = {
            "BE1E639408640F05", "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
            "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4",
            "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B",
            "AFD5AED1C1BC96A8", "10851C0E3858DA9F", "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD",
            "05044B62FA52D080",
        };
        // The table holds no lengths: the first cipher text belongs to a key of 4 bytes and each
        // later one to a key one byte longer, so the 21 entries end at 24. Their order must not
        // change.
        int iLength = 4;
        for (const char* pCipher : aCiphers) {
            QTest::addRow("key of %d bytes", iLength) << iLength << hex(pCipher);
            ++iLength;
        }
    }

    void variableKeyVectors()
    {
        QFETCH(int, iLength);
        QFETCH(QByteArray, cCipher);
        // The full key has 24 bytes, and a row uses its first iLength bytes. The plain text is the
        // same for every row, so the key length alone explains the different results.
        const QByteArray cKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677").left(iLength);
        const QByteArray cPlain = hex("FEDCBA9876543210");
        CBlowfish cBlowfish;
        QVERIFY(cBlowfish.setKey(cKey.size(), bytes(cKey)));
        QCOMPARE(ecb(cBlowfish, CBlowfish::Encrypt, cPlain).toHex(), cCipher.toHex());
        QCOMPARE(ecb(cBlowfish, CBlowfish::Decrypt, cCipher).toHex(), cPlain.toHex());
    }

    void ecbVectors_data()
    {
        QTest::addColumn<QByteArray>("cKey");
        QTest::addColumn<QByteArray>("cPlain");
        QTest::addColumn<QByteArray>("cCipher");
        QTest::newRow("zeros") << hex("0000000000000000") << hex("0000000000000000") << hex("4EF997456198DD78");
        QTest::newRow("ones") << hex("FFFFFFFFFFFFFFFF") << hex("FFFFFFFFFFFFFFFF") << hex("51866FD5B85ECB8A");
        QTest::newRow("3000...") << hex("3000000000000000") << hex("1000000000000001") << hex("7D856F9A613063F2");
        QTest::newRow("1111...") << hex("1111111111111111") << hex("1111111111111111") << hex("2466DD878B963C9D");
        QTest::newRow("0123...") << hex("0123456789ABCDEF") << hex("1111111111111111") << hex("61F9C3802281B096");
        QTest::newRow("FEDC...") << hex("FEDCBA9876543210") << hex("0123456789ABCDEF") << hex("0ACEAB0FC6A0A28D");
        QTest::newRow("7CA1...") << hex("7CA110454A1A6E57") << hex("01A1D6D039776742") << hex("59C68245EB05282B");
    }

    void ecbVectors()
    {
        QFETCH(QByteArray, cKey);
        QFETCH(QByteArray, cPlain);
        QFETCH(QByteArray, cCipher);
        CBlowfish cBlowfish;
        QVERIFY(cBlowfish.setKey(cKey));
        QCOMPARE(ecb(cBlowfish, CBlowfish::Encrypt, cPlain).toHex(), cCipher.toHex());
        // Any mode but 0 enciphers.
        QCOMPARE(ecb(cBlowfish, 7, cPlain).toHex(), cCipher.toHex());
        QCOMPARE(ecb(cBlowfish, CBlowfish::Decrypt, cCipher).toHex(), cPlain.toHex());

        QByteArray cInPlace = cPlain;
        // Source and target are the same buffer, so the cipher has to read the whole block before
        // it writes any of it.
        QVERIFY(cBlowfish.blowfish_crypt_ecb(CBlowfish::Encrypt, bytes(cInPlace), bytes(cInPlace)));
        QCOMPARE(cInPlace.toHex(), cCipher.toHex());
    }

    void keyLengthIsChecked()
    {
        const QByteArray cZero(8, '\0');
        const QByteArray cLong(57, 'k');
        CBlowfish cBlowfish;
        CBlowfish cDefault;
        QVERIFY(cDefault.setKey(QByteArray(CBlowfish::s_sDefaultKey)));
        // A new object carries the default key.
        QCOMPARE(ecb(CBlowfish(), CBlowfish::Encrypt, cZero), ecb(cDefault, CBlowfish::Encrypt, cZero));

        QVERIFY(cBlowfish.setKey(hex("0123456789ABCDEF")));
        // Kept as a fingerprint of the current key: after the refused calls the same block must
        // still encipher to this, which shows that a refused key leaves the old schedule in force.
        const QByteArray cBefore = ecb(cBlowfish, CBlowfish::Encrypt, cZero);
        // The accepted range is 4 to 56 bytes, so 3 and 57 lie just outside it. Both overloads are
        // tried, and a null pointer with length 0 is refused as well.
        QVERIFY(!cBlowfish.setKey(3, bytes(cLong)));
        QVERIFY(!cBlowfish.setKey(57, bytes(cLong)));
        QVERIFY(!cBlowfish.setKey(0, nullptr));
        QVERIFY(!cBlowfish.setKey(QByteArray("abc")));
        QVERIFY(!cBlowfish.setKey(cLong));
        QCOMPARE(ecb(cBlowfish, CBlowfish::Encrypt, cZero), cBefore);

        QVERIFY(cBlowfish.setKey(4, bytes(cLong)));
        QVERIFY(cBlowfish.setKey(56, bytes(cLong)));
        QVERIFY(ecb(cBlowfish, CBlowfish::Encrypt, cZero) != cBefore);
    }

    void everyKeyByteCounts()
    {
        // A trailing zero byte and the 56th byte both take part in the schedule.
        const QByteArray cZero(8, '\0');
        // The 35-byte key ends in a zero, and the other key is the same without it. Code that
        // measured the key as a C string would see 34 bytes in both and give equal results.
        QByteArray cKey(35, 'z');
        cKey[34] = '\0';
        CBlowfish cFull;
        CBlowfish cShort;
        QVERIFY(cFull.setKey(cKey));
        QVERIFY(cShort.setKey(cKey.left(34)));
        QVERIFY(ecb(cFull, CBlowfish::Encrypt, cZero) != ecb(cShort, CBlowfish::Encrypt, cZero));

        const QByteArray cWide(56, 'w');
        QByteArray cOther = cWide;
        // Index 55 is the last byte of the longest accepted key. A schedule that stopped earlier
        // would not notice the change from w to x.
        cOther[55] = 'x';
        QVERIFY(cFull.setKey(cWide));
        QVERIFY(cShort.setKey(cOther));
        QVERIFY(ecb(cFull, CBlowfish::Encrypt, cZero) != ecb(cShort, CBlowfish::Encrypt, cZero));
    }

    void cbcPublishedVector()
    {
        const CBlowfish cBlowfish = modeCipher();
        // CBC takes whole blocks, so the 29-byte message is filled with 3 zeros to 32 bytes, which
        // makes four blocks.
        const QByteArray cPlain = s_cModeText + QByteArray(3, '\0');
        const QByteArray cExpected = hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");

        QByteArray cIv = s_cModeIv;
        QByteArray cOut(cPlain.size(), '\0');
        QVERIFY(cBlowfish.blowfish_crypt_cbc(CBlowfish::Encrypt, cPlain.size(), bytes(cIv), bytes(cPlain), bytes(cOut)));
        QCOMPARE(cOut.toHex(), cExpected.toHex());
        // After the call the vector holds the last cipher block. This is what lets the next call
        // carry on the chain, as the split of 8 and 24 bytes below does.
        QCOMPARE(cIv.toHex(), cExpected.right(8).toHex());

        // In place, in two calls that continue one chain.
        QByteArray cData = cPlain;
        cIv = s_cModeIv;
        QVERIFY(cBlowfish.blowfish_crypt_cbc(CBlowfish::Encrypt, 8, bytes(cIv), bytes(cData), bytes(cData)));
        QVERIFY(cBlowfish.blowfish_crypt_cbc(CBlowfish::Encrypt, 24, bytes(cIv), bytes(cData) + 8, bytes(cData) + 8));
        QCOMPARE(cData.toHex(), cExpected.toHex());

        cIv = s_cModeIv;
        // Deciphering in place overwrites a cipher block that is still needed to chain the next
        // one, so it has to be saved first. The vector then ends as the last cipher block here
        // too.
        QVERIFY(cBlowfish.blowfish_crypt_cbc(CBlowfish::Decrypt, 16, bytes(cIv), bytes(cData), bytes(cData)));
        QVERIFY(cBlowfish.blowfish_crypt_cbc(CBlowfish::Decrypt, 16, bytes(cIv), bytes(cData) + 16, bytes(cData) + 16));
        QCOMPARE(cData.toHex(), cPlain.toHex());
        QCOMPARE(cIv.toHex(), cExpected.right(8).toHex());
    }

    void cbcRefusesPartialBlocks()
    {
        const CBlowfish cBlowfish = modeCipher();
        QByteArray cIv = s_cModeIv;
        // 12 bytes are one block and a half. The refusal has to come before any work, because
        // neither the data nor the vector may have changed afterwards.
        QByteArray cData = s_cModeText.left(12);
        const QByteArray cOriginal = cData;
        QVERIFY(!cBlowfish.blowfish_crypt_cbc(CBlowfish::Encrypt, 12, bytes(cIv), bytes(cData), bytes(cData)));
        QVERIFY(!cBlowfish.blowfish_crypt_cbc(CBlowfish::Decrypt, 12, bytes(cIv), bytes(cData), bytes(cData)));
        QCOMPARE(cData, cOriginal);
        QCOMPARE(cIv, s_cModeIv);
    }

    void cfb64PublishedVector()
    {
        const CBlowfish cBlowfish = modeCipher();
        const QByteArray cExpected = hex("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");

        QByteArray cIv = s_cModeIv;
        unsigned long iOffset = 0;
        QByteArray cOut(s_cModeText.size(), '\0');
        QVERIFY(cBlowfish.blowfish_crypt_cfb64(CBlowfish::Encrypt, 13, &iOffset, bytes(cIv), bytes(s_cModeText),
                                               bytes(cOut)));
        // The offset is the position inside the current 8-byte block: 13 bytes leave 13 % 8 = 5.
        // The next 16 bytes are two whole blocks, so 29 % 8 is 5 again.
        QCOMPARE(iOffset, 5ul);
        QVERIFY(cBlowfish.blowfish_crypt_cfb64(CBlowfish::Encrypt, 16, &iOffset, bytes(cIv), bytes(s_cModeText) + 13,
                                               bytes(cOut) + 13));
        QCOMPARE(iOffset, 29ul % 8);
        QCOMPARE(cOut.toHex(), cExpected.toHex());

        // Deciphered in place, in pieces that cross block edges.
        cIv = s_cModeIv;
        iOffset = 0;
        int iPos = 0;
        // The pieces add up to 29. The offset runs through 3, 3, 4 and 5, so calls start at a
        // block edge as well as inside a block, and one piece stays within a block.
        for (int iPiece : {3, 8, 1, 17}) {
            QVERIFY(cBlowfish.blowfish_crypt_cfb64(CBlowfish::Decrypt, iPiece, &iOffset, bytes(cIv),
                                                   bytes(cOut) + iPos, bytes(cOut) + iPos));
            iPos += iPiece;
        }
        QCOMPARE(cOut, s_cModeText);
    }

    void ctrIsEcbOfTheCounter_data()
    {
        QTest::addColumn<QByteArray>("cCounter");
        QTest::addColumn<QByteArray>("cNext");
        // The counter is one big-endian number of 64 bits: a carry runs from the last byte towards
        // the first, and after all ones it starts again at zero.
        QTest::newRow("plain step") << hex("0000000000000005") << hex("0000000000000006");
        QTest::newRow("carry") << hex("00000000000000FF") << hex("0000000000000100");
        QTest::newRow("long carry") << hex("00FFFFFFFFFFFFFF") << hex("0100000000000000");
        QTest::newRow("wrap") << hex("FFFFFFFFFFFFFFFF") << hex("0000000000000000");
    }

    void ctrIsEcbOfTheCounter()
    {
        QFETCH(QByteArray, cCounter);
        QFETCH(QByteArray, cNext);
        const CBlowfish cBlowfish = modeCipher();
        const QByteArray cInput = s_cModeText.left(16);
        // The expected key stream is built by hand from two ECB blocks, the counter and its
        // successor, and is then combined with the input by exclusive or.
        const QByteArray cKeyStream = ecb(cBlowfish, CBlowfish::Encrypt, cCounter)
                                      + ecb(cBlowfish, CBlowfish::Encrypt, cNext);
        QByteArray cExpected(16, '\0');
        for (int i = 0; i < 16; ++i)
            cExpected[i] = char(cInput[i] ^ cKeyStream[i]);

        // One call of 16 bytes.
        QByteArray cCtr = cCounter;
        QByteArray cStream(8, '\0');
        unsigned long iOffset = 0;
        QByteArray cOut(16, '\0');
        QVERIFY(cBlowfish.blowfish_crypt_ctr(16, &iOffset, bytes(cCtr), bytes(cStream), bytes(cInput), bytes(cOut)));
        QCOMPARE(cOut.toHex(), cExpected.toHex());
        QCOMPARE(iOffset, 0ul);

        // Two calls of 13 and 3 bytes continue the same key stream.
        cCtr = cCounter;
        // The offset of 0 is enough to begin a new stream. cStream still holds the old block, but
        // it is replaced before use because no byte of it counts as left over.
        iOffset = 0;
        cOut.fill('\0');
        QVERIFY(cBlowfish.blowfish_crypt_ctr(13, &iOffset, bytes(cCtr), bytes(cStream), bytes(cInput), bytes(cOut)));
        QCOMPARE(iOffset, 5ul);
        // 13 bytes use up the first block and 5 bytes of the second, so the stream buffer now
        // holds the second block. Its last 3 bytes serve the next call.
        QCOMPARE(cStream.toHex(), cKeyStream.right(8).toHex());
        QVERIFY(cBlowfish.blowfish_crypt_ctr(3, &iOffset, bytes(cCtr), bytes(cStream), bytes(cInput) + 13,
                                             bytes(cOut) + 13));
        QCOMPARE(iOffset, 0ul);
        QCOMPARE(cOut.toHex(), cExpected.toHex());

        // The same call deciphers, in place.
        cCtr = cCounter;
        iOffset = 0;
        QVERIFY(cBlowfish.blowfish_crypt_ctr(16, &iOffset, bytes(cCtr), bytes(cStream), bytes(cOut), bytes(cOut)));
        QCOMPARE(cOut, cInput);

        // The first block uses the counter, then it steps once per block.
        cCtr = cCounter;
        iOffset = 0;
        QVERIFY(cBlowfish.blowfish_crypt_ctr(1, &iOffset, bytes(cCtr), bytes(cStream), bytes(cInput), bytes(cOut)));
        // A single byte is enough to step the counter, so it already names the next block while
        // the current one is still in use.
        QCOMPARE(cCtr.toHex(), cNext.toHex());
    }
};

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
