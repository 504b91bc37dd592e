#pragma once

#include <QString>
#include <QThread>

#include <memory>
#include <mutex>

class CDeviceVisa;

// Runs a device's firmware start on a thread of its own: for a legacy sensor the
// library reads, unpacks and checks the whole file before it answers. An owner
// that goes while the start still runs abandons it rather than waiting: the start
// then closes any update it opened, on its own thread, and the object deletes
// itself; the application's destruction waits for one still running. One start
// at a time in the process, so that an abandoned one has closed its update before
// the next one opens; one abandoned before its turn never begins.
class CFirmwareStart : public QThread
{
    Q_OBJECT

public:
    CFirmwareStart(std::shared_ptr<CDeviceVisa> pDevice, const QString& sFile, QObject* pParent);
    ~CFirmwareStart() override;

    // What the device's start answered, once it has.
    bool isStarted() const;
    // For the owner's destructor. True: the start has answered, and the owner
    // keeps the thread and the update it tells of. False: the start still runs
    // and is the application's from now on.
    bool abandon();

protected:
    void run() override;

private:
    const std::shared_ptr<CDeviceVisa> m_pDevice;
    const QString m_sFile;
    mutable std::mutex m_cMutex;
    bool m_bAnswered = false;
    bool m_bStarted = false;
    bool m_bAbandoned = false;
};
