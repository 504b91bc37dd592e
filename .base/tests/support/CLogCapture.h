#pragma once

#include "Tracer.h"

#include <QStringList>

// Collects what the message log stores, debug lines included, as message
// texts without their time prefix.
class CLogCapture
{
public:
    CLogCapture()
    {
        m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelFile
                              | Tracer::LevelDebug);
        m_cTracer.GetTraceData();
    }

    // The messages stored since the last call.
    QStringList take()
    {
        QStringList cTexts;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            cTexts << cEntry.sText.mid(cEntry.sText.indexOf(' ') + 1);
        return cTexts;
    }

    // The error messages stored since the last call; the others are dropped.
    QStringList takeErrors()
    {
        QStringList cTexts;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData()) {
            if (cEntry.iLevel & Tracer::LevelError)
                cTexts << cEntry.sText.mid(cEntry.sText.indexOf(' ') + 1);
        }
        return cTexts;
    }

private:
    Tracer m_cTracer;
};
