// The built-in self check of the buffered stream.
#include "BufferedIO.h"

#include "QtNoiseGen.h"
#include "Tracer.h"

#include <QVector>

namespace {

constexpr int s_iTestBytes = 32768;

// The buffer may start uninitialized because the loop overwrites each of its bytes before it is
// returned.
QByteArray randomBytes(QtNoiseGen& cNoise)
{
    QByteArray cBytes(s_iTestBytes, Qt::Uninitialized);
    for (char& cByte : cBytes)
        cByte = char(cNoise.intRand(0, 255, 1));
    return cBytes;
}

// A negative lIndex leaves the position out; fail(1003, 7) logs "FBUF - Err 1003 at #7". Callers
// return the result of Tracer::Error() as their own failure.
bool fail(int iCode, qint64 lIndex = -1)
{
    QString sText = QStringLiteral("FBUF - Err %1").arg(iCode, 4, 10, QLatin1Char('0'));
    if (lIndex >= 0)
        sText += QStringLiteral(" at #%1").arg(lIndex);
    return Tracer::Error(sText);
}

} // namespace

// Runs on this object itself, so it arms and releases the object's own buffer. The stages hang
// together by &&, and the first failure skips the rest.
bool BufferedIO::test()
{
    // The flag is put back at the single exit. The lambdas return only from themselves, so a
    // failing stage still gets there.
    const bool bDebug = m_bDebug;
    m_bDebug = true;
    QtNoiseGen cNoise;
    const QByteArray cFirst = randomBytes(cNoise);
    const QByteArray cSecond = randomBytes(cNoise);

    // Arms this object on a new temporary file, writes cData and reads it back.
    auto writeAndReadBack = [&](bool bEncrypt, const QByteArray& cData, int iCode) {
        // iCode stands for arming, +1 for writing or rewinding, +2 for reading and +3 for a
        // differing byte, so 2103 is a mismatch in Test 2B.
        if (!initBuffer(bEncrypt, false))
            return fail(iCode);
        // Calling data() on the copy detaches it, so cData stays the reference even if the write
        // changes the buffer it is given.
        QByteArray cCopy = cData;
        if (!writeBytes(unsigned(cCopy.size()), cCopy.data()) || !restartAtBeginning())
            return fail(iCode + 1);
        QByteArray cBack(cData.size(), '\0');
        if (!readBytes(unsigned(cBack.size()), cBack.data()))
            return fail(iCode + 2);
        for (int i = 0; i < cData.size(); ++i) {
            if (cBack[i] != cData[i])
                return fail(iCode + 3, i);
        }
        return true;
    };
    auto pass = [](const char* pszName) {
        Tracer::Info(QStringLiteral("%1 - PASS").arg(QLatin1String(pszName)));
        return true;
    };

    bool bOk = writeAndReadBack(false, cFirst, 1000) && releaseBuf() && pass("Test 1: Write/Read")
               && writeAndReadBack(true, cFirst, 2000) && releaseBuf() && pass("Test 2: encrypted Write/Read")
               && writeAndReadBack(true, cSecond, 2100) && releaseBuf() && pass("Test 2B: encrypted Write/Read");

    // Mixed: the second half is written while the first is read back.
    bOk = bOk && [&] {
        if (!initBuffer(true, false))
            return fail(3000);
        QByteArray cCopy = cFirst;
        const int iHalf = s_iTestBytes / 2;
        if (!writeBytes(unsigned(iHalf), cCopy.data()))
            return fail(3001);
        // Reads stay in the half already written while writes extend the other: the first pass
        // reads 0 and writes 16384, the last reads 16383 and writes 32767. Each access needs its
        // own positioning.
        for (int i = 0; i < iHalf; ++i) {
            char cByte = 0;
            if (!restartAtPosition(i) || !read(cByte) || cByte != cFirst[i])
                return fail(3002, i);
            if (!restartAtPosition(iHalf + i) || !write(cFirst[iHalf + i]))
                return fail(3003, iHalf + i);
        }
        QByteArray cBack(s_iTestBytes, '\0');
        if (!restartAtBeginning() || !readBytes(unsigned(cBack.size()), cBack.data()) || cBack != cFirst)
            return fail(3004);
        return releaseBuf() && pass("Test 3: encrypted Write/R+W/Read");
    }();

    // Random reads, then random substitutions from the second vector.
    bOk = bOk && [&] {
        // The buffer is not released after this call, because the random rounds below work on its
        // content.
        if (!writeAndReadBack(true, cFirst, 4000))
            return false;
        for (int iRound = 0; iRound < 1000; ++iRound) {
            const int iPos = cNoise.intRand(0, s_iTestBytes - 1, 1);
            char cByte = 0;
            if (!restartAtPosition(iPos) || !read(cByte) || cByte != cFirst[iPos])
                return fail(4004, iPos);
        }
        pass("Test 4: random read access");
        QByteArray cExpected = cFirst;
        for (int iRound = 0; iRound < 1000; ++iRound) {
            const int iPos = cNoise.intRand(0, s_iTestBytes - 1, 1);
            if (!restartAtPosition(iPos) || !write(cSecond[iPos]))
                return fail(5000, iPos);
            // A position drawn twice gets the same byte again, so repeats need no special care.
            cExpected[iPos] = cSecond[iPos];
        }
        QByteArray cBack(s_iTestBytes, '\0');
        if (!restartAtBeginning() || !readBytes(unsigned(cBack.size()), cBack.data()))
            return fail(5001);
        for (int i = 0; i < s_iTestBytes; ++i) {
            if (cBack[i] != cExpected[i])
                return fail(5002, i);
        }
        return releaseBuf() && pass("Test 5: random substitutions");
    }();

    // A stage that fails returns before its own releaseBuf(), so a buffer still armed is given
    // back here.
    if (!bOk && m_bInitialized)
        releaseBuf();
    m_bDebug = bDebug;
    return bOk;
}
