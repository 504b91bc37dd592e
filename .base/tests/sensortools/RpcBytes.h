#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// Builds RPC messages word by word, for tests and the test peer.
inline QByteArray rpcWords(std::initializer_list<quint32> cWords)
{
    QByteArray cData;
    for (quint32 uWord : cWords) {
        uchar aBytes[4];
        qToBigEndian(uWord, aBytes);
        cData.append(reinterpret_cast<const char*>(aBytes), 4);
    }
    return cData;
}

inline quint32 rpcWord(const QByteArray& cData, int iOffset)
{
    return iOffset + 4 <= cData.size() ? qFromBigEndian<quint32>(cData.constData() + iOffset) : 0;
}

// An accepted, successful reply header without record mark: xid, reply, accepted,
// empty verifier, success.
inline QByteArray rpcReplyHeader(quint32 uXid, quint32 uReplyStatus = 0, quint32 uAcceptStatus = 0)
{
    return rpcWords({uXid, 1, uReplyStatus, 0, 0, uAcceptStatus});
}

// cMessage as one record, or as fragments cut at the given message offsets.
inline QByteArray rpcRecord(const QByteArray& cMessage, const QList<int>& cCuts = {})
{
    QByteArray cRecord;
    int iStart = 0;
    QList<int> cEnds = cCuts;
    cEnds.append(cMessage.size());
    for (int i = 0; i < cEnds.size(); ++i) {
        const bool bLast = i == cEnds.size() - 1;
        const QByteArray cPart = cMessage.mid(iStart, cEnds.at(i) - iStart);
        cRecord += rpcWords({(bLast ? 0x80000000u : 0u) | quint32(cPart.size())}) + cPart;
        iStart = cEnds.at(i);
    }
    return cRecord;
}
