#pragma once

#include <QString>

// Type code of a message from the script thread; each message carries one.
enum ETermType {
    TERM_TEXT = 0,        // output line: sMsg, bError, bStatus, iLine
    TERM_SINK = 1,        // feed value: dValue, iChannel
    TERM_NUMERIC = 2,     // numeric panel: dValue, sUnit, sChannel
    TERM_TABLE = 4,       // table: sData, sChannel
    TERM_TRACE = 8,       // trace: sData, sChannel
    TERM_BARS = 16,       // bars: sData, sChannel
    TERM_TEXTFIELD = 32,  // text panel: sData, sChannel
    TERM_TIMESERIES = 64  // time series: sData, sChannel
};

// One message from the script thread to the script window, copied by value.
struct CTermData
{
    QString sMsg;         // text for the output; empty in panel and feed messages
    double dValue = 0.0;  // scalar of a feed or numeric-panel message
    QString sData;        // comma-separated values, or the text of a text panel
    QString sUnit;        // unit of a numeric-panel message
    QString sChannel;     // reference of the target panel
    int iType = TERM_TEXT;
    bool bError = false;
    bool bStatus = false;
    int iLine = -1;       // script line; -1 for none
    int iChannel = 0;     // feed channel 1 to 8
    double dTime = 0.0;   // seconds since the script started
};
