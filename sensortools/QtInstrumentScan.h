#pragma once

#include "ClsInstr.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QStringList>

#include <functional>

class QTcpSocket;
class QTimer;
class QUdpSocket;

// Finds VXI-11 instruments on the local networks and identifies each by its "*IDN?"
// answer.
//
// A search broadcasts one portmapper GETPORT call for the VXI-11 core channel from
// every local IPv4 address; every host that answers with a port and passes the
// filter is a candidate. Each candidate is then visited over TCP: create_link to
// "inst0", "*IDN?" written and read, destroy_link. The object works in the GUI thread
// on socket and timer signals; its TCP waits poll and keep the event loop running
// (user input excluded). Every wait runs on the program clock (CClock).
//
// Each search's broadcast carries a random transaction id. The UDP stage ends at
// its deadline even while replies keep coming; the first s_iMaxCandidates hosts
// that answer are candidates, later ones are named once in the log. Host names are
// looked up once per candidate, after the stage, for at most 5 s together; the
// hosts left then keep their address text. The identification stage ends after
// 30 s: its steps wait no longer, and the hosts not asked by then are named once
// in the log as not identified.
//
// The end of a search is reported once, by newVxiInstrs() or noVxiInstrs().
//
// When the environment variable LUMETRA_LAN_SCAN_TARGET holds an address, the search
// sends to it instead of the broadcast address and binds loopback only.
class QtInstrumentScan : public QObject
{
    Q_OBJECT

public:
    struct StuVxiInstr
    {
        QString sInterface;
        QHostAddress cAddress;
        int iPort = 0;
        QString sName;
        QString sResource;
        QString sVendor;
        QString sModel;
        QString sSerial;
        QString sFirmware;
    };

    static constexpr int s_iMaxCandidates = 256;

    QtInstrumentScan();
    ~QtInstrumentScan() override;

    void scanLanForInstr(const QRegExp& cFilter);
    // A case-insensitive wildcard pattern.
    void scanLanForInstr(const QString& sPattern);
    bool isScanning() const { return m_eStage != Stage::Idle; }

    // Appends the found instruments to cList; returns their number.
    int getInstrList(QList<ClsInstr>& cList) const;
    // Replaces cList by the found instruments; returns their number.
    int getInstrList(QList<StuVxiInstr>& cList) const;

    // Network seams for tests; the defaults are the system's addresses, local port
    // 9757, the broadcast target 255.255.255.255 port 111 and a blocking DNS look-up.
    static void setLocalAddresses(const QList<QHostAddress>& cAddresses);
    static void setLocalPort(quint16 iPort);
    static void setTarget(const QHostAddress& cAddress, quint16 iPort);
    static void setReverseLookup(const std::function<QString(const QString& sAddress)>& fnLookup);
    static void resetNetworkSeams();

    // The messages, built with the next transaction id.
    void createRpcPmapGetPortMsg(QByteArray& cMsg);
    void createRpcVxiCreateLnkMsg(QByteArray& cMsg);
    void createRpcVxiDevWriteMsg(const unsigned int& uLid, QByteArray& cMsg, const QString& sText);
    void createRpcVxiDevReadMsg(const unsigned int& uLid, QByteArray& cMsg);
    void createRpcVxiDestrLnkMsg(const unsigned int& uLid, QByteArray& cMsg);

signals:
    void newUdpRpcReplys();
    void newVxiInstrs();
    void noVxiInstrs();

private slots:
    void getUdpRpcReplyMsgs();
    void abortLanInstrScan();
    void getVxiInstrIdn();

private:
    enum class Stage { Idle, Udp, Identification };

    QList<QHostAddress> localAddresses() const;
    void sendUdpRpcMsgBroadcast(const QByteArray& cMsg);
    void takeReply(const QByteArray& cReply, const QHostAddress& cSender);
    // Names the candidates and keeps those that the filter and the names admit.
    void nameCandidates();
    void checkUdpStage();
    void endUdpStage();
    void deleteUdpSockets();

    // The end of a step of iLimitMs, within the identification stage's time.
    quint64 stepEndNs(qint64 iLimitMs) const;
    bool connToTcpSocket(const QHostAddress& cAddress, const int& iPort);
    bool createVxiLnk(unsigned int& uLid);
    bool writeToVxiInstr(const unsigned int& uLid, const QString& sText);
    bool readFromVxiInstr(const unsigned int& uLid, QString& sText);
    bool destrVxiLnk(const unsigned int& uLid);
    // Writes cMsg and reads the complete reply record into cReply.
    bool exchangeTcpMsg(const QByteArray& cMsg, QByteArray& cReply);
    bool getTcpRpcReplyMsg(QByteArray& cReply);
    bool identify(StuVxiInstr& cInstr);

    QList<QUdpSocket*> m_cUdpSockets;
    QStringList m_cBoundAddrList;
    QList<bool> m_cReplyPending;
    // Per socket: program-clock time of its last datagram, 0 before the first.
    QList<quint64> m_cLastReplyNs;
    QTcpSocket* m_pcTcpSocket;
    QTimer* m_pcTimer;
    QString m_sLocalHostName;
    int m_iXid = 1000;
    QRegExp m_cFilter;
    QList<StuVxiInstr> m_cInstrList;

    // A host that answered the broadcast, and how often it answered again.
    struct Candidate
    {
        QHostAddress cAddress;
        int iPort = 0;
        int iRepeats = 0;
    };
    QList<Candidate> m_cCandidates;
    QHash<quint32, int> m_cCandidateIndex;
    // Replies from hosts beyond the candidates, and the first of those hosts.
    int m_iUnvisitedReplies = 0;
    QList<quint32> m_cUnvisited;
    Stage m_eStage = Stage::Idle;
    quint64 m_uUdpDeadlineNs = 0;
    quint64 m_uIdentifyEndNs = 0;
    // Set while a reply slot runs, so that the stage does not end inside it.
    int m_iTakingReplies = 0;
};
