#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A file of the user written so that it is replaced only when its new bytes
// are whole on disk. The bytes go unbuffered into "<file>.saving" beside it,
// held locked until it is renamed (a copy left by a killed save is replaced,
// one that another save holds is not; where another program left something
// else under that name, the copy is "<file>.saving-" and six random letters
// and digits, and such copies of killed saves are removed; a name too long
// for either loses its last characters), and
// commit() syncs that copy, checks its size on disk against what was
// written and renames it over the file.
// When anything fails the copy is removed, the file keeps its old bytes and
// errorString() says what failed with the file's name. A link is written
// through to the file it names. GUI or worker thread; one object per file at
// a time.
class CSafeFile : public QIODevice
{
    Q_OBJECT

public:
    enum class EAccess {
        Shared,  // a new file as the umask allows; an existing one keeps its permissions
        Private  // readable by the user alone, an existing file narrowed to that
    };

    explicit CSafeFile(const QString& sFile, EAccess eAccess = EAccess::Shared);
    ~CSafeFile() override;

    // Opens the copy for writing (Text is taken, and changes nothing here).
    bool open(OpenMode eMode) override;
    bool isSequential() const override { return true; }
    // Replaces the file by the copy; false, with the old file in place, when
    // a write, the sync, the size or (with baExpected) the bytes read back fail.
    bool commit();
    bool commit(const QByteArray& baExpected);
    // Drops the copy; the file stays as it was.
    void cancel();

    // Writes baBytes over sFile as above, the bytes read back before the rename.
    static bool saveBytes(const QString& sFile, const QByteArray& baBytes, QString& sError,
                          EAccess eAccess = EAccess::Shared);
    // Writes baBytes into sFile, which must not exist yet (not even as a
    // link), readable by the user alone, synced and read back; a part written
    // is removed again. False with the reason in sError when the file exists
    // or the write failed.
    static bool saveNew(const QString& sFile, const QByteArray& baBytes, QString& sError);

    // The bytes that writes of this process may still take before they fail
    // as on a full disk (ENOSPC); negative for no bound. It starts from the
    // environment's LUMETRA_DISK_SPACE where that is set.
    static void setSpaceLeft(qint64 iBytes);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 iSize) override;

private:
    bool openNew();
    bool fail(const QString& sWhy);
    bool finish(const QByteArray* pExpected);

    QString m_sFile;
    QString m_sTarget;
    QString m_sCopy;
    EAccess m_eAccess;
    bool m_bNew = false; // written in place, into a file made for it
    int m_iFd = -1;
    qint64 m_iWritten = 0;
    bool m_bFailed = false;
};
