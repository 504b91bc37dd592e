// Feeds arbitrary bytes as instrument answers to the VISA instrument access, through
// the simulated VISA library: as the identification answer of an open, as the
// options answer, as a plain query answer and as a definite-length block read into
// memory and into the file-backed stream. Checks that a block read yields no more
// bytes than were sent and that the parsed fields come from the answer.
//
// A system target, slow by design (under 1,000 inputs per second): every input
// sets up the simulated VISA library and opens a session of it; fuzz_visaparsers
// reads the answers alone.
//
// Input: the first byte chooses the answer (bits 0 and 1), the rest is the answer.

#include "BufferedIO.h"
#include "FuzzCheck.h"
#include "FuzzMemoryTemp.h"
#include "FuzzQuiet.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"
#include "VisaDevice.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const s_pszResource = "USB0::0x1D7E::0x0199::100100::INSTR";
const char* const s_pszIdn = "VALDMARK,KYDO100A,1400.0000K02/100100,4.70.026.35";
LumetraSimVisaControlFn s_pfControl = nullptr;

void control(const QByteArray& cRequest)
{
    char szReply[512] = {};
    if (s_pfControl(cRequest.constData(), szReply, sizeof szReply) < 0) {
        std::fprintf(stderr, "simulated VISA library: %s: %s\n", cRequest.left(80).constData(), szReply);
        std::abort();
    }
}

// The answer as the library's "bytes:" text, every byte escaped.
QByteArray escaped(const QByteArray& cBytes)
{
    QByteArray cText("bytes:");
    for (char c : cBytes)
        cText += "\\x" + QByteArray::number(uint8_t(c), 16).rightJustified(2, '0');
    return cText;
}

// The instrument anew, without the answers of earlier inputs: the library keeps
// every answer set on an instrument for as long as the instrument lives.
void defineInstrument()
{
    control(QByteArray("define\n[") + s_pszResource + "]\nidn = " + s_pszIdn + "\nopt = K1,K2\n");
}

void answer(const char* pszQuery, const QByteArray& cBytes)
{
    control(QByteArray("set ") + s_pszResource + " answer " + pszQuery + " = " + escaped(cBytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    useMemoryTempFolder(); // the streams' temporary files
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    static QCoreApplication s_cApp(*pArgc, *pArgv);
    static QLibrary s_cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    s_pfControl = reinterpret_cast<LumetraSimVisaControlFn>(s_cSim.resolve(s_pszSimVisaControl));
    check(s_pfControl != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    if (iSize == 0)
        return 0;
    const QByteArray cAnswer(reinterpret_cast<const char*>(pData + 1), int(iSize - 1));
    const QString sResource = QLatin1String(s_pszResource);
    defineInstrument();
    VisaDevice cDevice;
    switch (pData[0] & 3) {
    case 0: // identification
        answer("*IDN?", cAnswer);
        answer("*OPT?", "K1,K2");
        if (cDevice.open(sResource, false)) {
            check(QString::fromLatin1(cAnswer).contains(cDevice.getInstrModel()));
            check(cDevice.getInstrType() >= 0 && cDevice.getInstrType() < VisaDevice::DEV_UNKNOWN);
            cDevice.checkFWOutdated(QStringLiteral("4.70"), 1);
            cDevice.isInstrLinuxOs();
            cDevice.getInstrPaths();
        }
        break;
    case 1: { // options
        answer("*IDN?", s_pszIdn);
        answer("*OPT?", cAnswer);
        check(cDevice.open(sResource, false));
        cDevice.hasOption(QStringLiteral("KYDO-B92"));
        double dMin = 0.0;
        double dMax = 0.0;
        cDevice.getInstrRF(&dMin, &dMax, 1);
        check(!cDevice.getInstrOptions().contains(' '));
        break;
    }
    case 2: { // plain answer and block into memory
        answer("*IDN?", s_pszIdn);
        answer("FUZZ?", cAnswer);
        check(cDevice.open(sResource, true));
        QString sText;
        cDevice.Read(QStringLiteral("FUZZ?"), sText, true);
        check(cDevice.Write(QStringLiteral("FUZZ?"), true));
        QVector<unsigned char> cData;
        if (cDevice.ReadBin(cData, 1 << 20, true))
            check(cData.size() <= cAnswer.size());
        break;
    }
    default: { // block into the file-backed stream
        answer("*IDN?", s_pszIdn);
        answer("FUZZ?", cAnswer);
        check(cDevice.open(sResource, true));
        check(cDevice.Write(QStringLiteral("FUZZ?"), true));
        BufferedIO cStream;
        // A small window: the default one costs more to clear than the rest of a run.
        check(cStream.setCacheSize(BufferedIO::s_iBlockSize) && cStream.initBuffer(false, false));
        if (cDevice.ReadBin(&cStream, 1 << 20))
            check(cStream.streamLength() <= cAnswer.size() + 3);
        break;
    }
    }
    cDevice.close();
    return 0;
}
