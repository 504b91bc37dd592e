#pragma once

#include "Tracer.h"

#include <QStringList>

// Collects what the code under test logs, debug lines included, with the time
// prefix switched off so that texts compare exactly.
class TraceCapture
{
public:
    TraceCapture()
    {
        m_cTracer.SetTraceTimeEnabled(false);
        m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError
                              | Tracer::LevelFile | Tracer::LevelDebug);
        m_cTracer.GetTraceData();
    }
    ~TraceCapture()
    {
        m_cTracer.SetTrcFlags(15);
        m_cTracer.SetTraceTimeEnabled(true);
    }

    // Texts logged at one of the levels in iMask since construction or clear().
    QStringList texts(int iMask)
    {
        collect();
        QStringList pszTexts;
        for (const Tracer::TraceEntry& cEntry : m_cEntries) {
            if (cEntry.iLevel & iMask)
                pszTexts.append(cEntry.sText.mid(1)); // the line is a blank and the text
        }
        return pszTexts;
    }
    QStringList errors() { return texts(Tracer::LevelError); }
    QStringList warnings() { return texts(Tracer::LevelWarning); }
    QStringList debug() { return texts(Tracer::LevelDebug); }
    QStringList all() { return texts(~0); }

    void clear()
    {
        collect();
        m_cEntries.clear();
    }

private:
    void collect() { m_cEntries += m_cTracer.GetTraceData(); }

    Tracer m_cTracer;
    QList<Tracer::TraceEntry> m_cEntries;
};
