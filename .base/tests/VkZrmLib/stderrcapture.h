#pragma once

// Collects what the code under test writes to the standard error stream while the
// object lives.

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture() : m_pFile(tmpfile())
    {
        fflush(stderr);
        m_iSaved = dup(STDERR_FILENO);
        dup2(fileno(m_pFile), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        fclose(m_pFile);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and answers what was written.
    QByteArray text()
    {
        restore();
        QByteArray aText;
        rewind(m_pFile);
        char aBuffer[512];
        for (size_t iRead; (iRead = fread(aBuffer, 1, sizeof(aBuffer), m_pFile)) > 0;)
            aText.append(aBuffer, int(iRead));
        return aText;
    }

private:
    void restore()
    {
        if (m_iSaved < 0)
            return;
        fflush(stderr);
        dup2(m_iSaved, STDERR_FILENO);
        close(m_iSaved);
        m_iSaved = -1;
    }

    FILE* m_pFile;
    int m_iSaved = -1;
};
