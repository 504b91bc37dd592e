// Reads arbitrary bytes as instrument answers with the answer readers alone: an
// identification, an error queue answer, an options answer and the length digits
// of a definite-length block header. Checks that the fields come from the answer
// and that a length read is the number its digits write.
//
// Input: the first byte chooses the answer (bits 0 and 1), the rest is the answer.

#include "FuzzCheck.h"
#include "FuzzQuiet.h"
#include "VisaAnswers.h"
#include "VisaCalls.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    if (iSize == 0)
        return 0;
    const QByteArray cAnswer(reinterpret_cast<const char*>(pData + 1), int(iSize - 1));
    const QString sAnswer = QString::fromLatin1(cAnswer);
    switch (pData[0] & 3) {
    case 0: { // identification
        const visaanswer::CIdentity c = visaanswer::parseIdentity(sAnswer);
        check(sAnswer.contains(c.sCompany) && sAnswer.contains(c.sModel) && sAnswer.contains(c.sSerialField)
              && sAnswer.contains(c.sFirmware));
        check(!c.sModel.contains(QLatin1Char(',')) && !c.sFirmware.contains(QLatin1Char(',')));
        check(c.sSerialField.contains(visaanswer::serialNumber(c.sSerialField, false)));
        check(!visaanswer::serialNumber(c.sSerialField, true).contains(QLatin1Char('.')));
        break;
    }
    case 1: { // error queue
        const int iCode = visaanswer::errorCode(sAnswer);
        check(iCode == 0 || sAnswer.section(QLatin1Char(','), 0, 0).contains(QString::number(qAbs(qint64(iCode)))));
        break;
    }
    case 2: // options
        for (const QString& sOption : visaanswer::optionList(sAnswer))
            check(!sOption.contains(QLatin1Char(' ')) && !sOption.contains(QLatin1Char(',')));
        break;
    default: { // block length digits
        qint64 lLength = -1;
        if (visaio::parseDigits(cAnswer, lLength)) {
            bool bOk = false;
            check(lLength >= 0 && cAnswer.toLongLong(&bOk) == lLength && bOk);
        }
        break;
    }
    }
    return 0;
}
