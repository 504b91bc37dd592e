/*
 * Turns the text of the sensor database into one entry per column, each with a name, a type, an
 * exponent and its values from top to bottom. parse() strips comments and skips blank lines, then
 * follows a small state machine: after a .LIST line come a line of keys, a line of types and the
 * data rows. The current list gathers in cBlock and joins cEntries at the next key line or at the
 * end of the text. A failure empties cEntries and leaves the message in sError.
 */
#include "CSensorDbParser.h"

#include "Tracer.h"

#include <algorithm>
#include <cmath>

namespace {

bool hasKey(const QList<CZrmZDeviceDb::DbEntry>& cEntries, const QString& sKey)
{
    return std::any_of(cEntries.cbegin(), cEntries.cend(),
                       [&sKey](const CZrmZDeviceDb::DbEntry& cEntry) { return cEntry.sName == sKey; });
}

// Splits sText into lines of at most iMax characters without their line ends.
class CLineReader
{
public:
    // Keeps a reference to sText, which must outlive the reader. iMax must be above 0, or next()
    // would stay on the same character for ever.
    CLineReader(const QString& sText, int iMax) : m_sText(sText), m_iMax(iMax) {}

    bool next(QString& sLine)
    {
        const int iLength = m_sText.size();
        if (m_iPos >= iLength)
            return false;
        int iEnd = m_sText.indexOf('\n', m_iPos);
        const int iBreak = iEnd < 0 ? iLength : iEnd;
        iEnd = iBreak;
        if (iEnd > m_iPos && m_sText.at(iEnd - 1) == '\r')
            --iEnd;
        // A longer line is handed out in pieces. With iMax 4, "abcdef\r\n" gives "abcd" and leaves
        // m_iPos at 4, then gives "ef" and moves past the line break to 8.
        const int iTake = std::min(iEnd - m_iPos, m_iMax);
        sLine = m_sText.mid(m_iPos, iTake);
        m_iPos += iTake;
        if (m_iPos >= iEnd)
            m_iPos = iBreak + 1;
        return true;
    }

private:
    const QString& m_sText;
    const int m_iMax;
    int m_iPos = 0;
};

} // namespace

QString CSensorDbParser::headerValue(const QString& sLine)
{
    return sLine.section(' ', 1, 99).trimmed();
}

void CSensorDbParser::setType(CZrmZDeviceDb::DbEntry& cEntry, const QString& sToken)
{
    const QString sType = sToken.section(',', 0, 0).trimmed();
    if (sType == QLatin1String("STR"))
        cEntry.iType = CZrmZDeviceDb::TYPE_STRING;
    else if (sType == QLatin1String("INT"))
        cEntry.iType = CZrmZDeviceDb::TYPE_INT;
    else if (sType == QLatin1String("DBL"))
        cEntry.iType = CZrmZDeviceDb::TYPE_DOUBLE;
    else
        cEntry.iType = CZrmZDeviceDb::TYPE_NONE;
    // A missing or malformed exponent is 0.
    cEntry.iExp = sToken.section(',', 1, 1).trimmed().toInt();
}

QVariant CSensorDbParser::convert(const CZrmZDeviceDb::DbEntry& cEntry, QString sField)
{
    sField = sField.trimmed().remove('"');
    switch (cEntry.iType) {
    case CZrmZDeviceDb::TYPE_STRING:
        return sField;
    case CZrmZDeviceDb::TYPE_INT:
        return sField.toInt(); // 0 when it is not a number
    case CZrmZDeviceDb::TYPE_DOUBLE: {
        const double dValue = sField.toDouble();
        // Dividing by the power of ten keeps values such as 100e-6 exact to the last bit.
        // Negated as a double: the lowest int has no positive counterpart.
        const double dExp = cEntry.iExp;
        // 1e6 is exact as a double and 1e-6 is not, so 100 with exponent -6 is computed as 100 /
        // 1e6 and rounded only once.
        return dExp >= 0 ? dValue * std::pow(10.0, dExp) : dValue / std::pow(10.0, -dExp);
    }
    // An unknown type still yields a value, an invalid one, so the column stays in step with the
    // others.
    default:
        return QVariant();
    }
}

bool CSensorDbParser::parse(const QString& sText, QList<CZrmZDeviceDb::DbEntry>& cEntries, QString& sError)
{
    enum { BEFORE_LIST = 0, KEY_LINE = 1, TYPE_LINE = 2, DATA_ROWS = 3 };
    cEntries.clear();
    QList<CZrmZDeviceDb::DbEntry> cBlock;
    int iState = BEFORE_LIST;
    int iLine = 0;
    // iLine is captured by reference, so the message gets the number current at the failure.
    const auto fail = [&](const QString& sMessage) {
        sError = sMessage.arg(iLine);
        cEntries.clear();
        return false;
    };

    CLineReader cReader(sText, s_iMaxLineLength);
    QString sLine;
    while (cReader.next(sLine)) {
        ++iLine;
        sLine = sLine.replace('\t', ' ').trimmed();
        // Without a "//" indexOf gives -1, and left() then returns the whole line.
        sLine = sLine.left(sLine.indexOf(QLatin1String("//"))).trimmed();
        if (sLine.isEmpty())
            continue;

        if (sLine.startsWith(QLatin1String(".PRODUCT"))) {
            const QString sValue = headerValue(sLine);
            Tracer::Debug(tr("Product: %1").arg(sValue));
            if (!sValue.contains(QLatin1String("Lumetra")))
                return fail(tr("Invalid product key in sensor data base. Line %1."));
        } else if (sLine.startsWith(QLatin1String(".FILE"))) {
            const QString sValue = headerValue(sLine);
            Tracer::Debug(tr("File: %1").arg(sValue));
            if (!sValue.contains(QLatin1String("Sensor DB")))
                return fail(tr("Invalid file key in sensor data base. Line %1."));
        } else if (sLine.startsWith(QLatin1String(".VERSION"))) {
            Tracer::Debug(tr("Version: %1").arg(headerValue(sLine)));
        } else if (sLine.startsWith(QLatin1String(".LIST"))) {
            // Accepted in any state, so a new list may begin after any row.
            iState = KEY_LINE;
        } else if (iState == BEFORE_LIST) {
            return fail(tr("Invalid file content. Line %1."));
        } else if (iState == KEY_LINE) {
            cEntries += cBlock;
            cBlock.clear();
            for (const QString& sKey : sLine.split(' ', Qt::SkipEmptyParts)) {
                // cBlock grows inside the loop, so a key repeated on this line is caught as well
                // as one from an earlier list.
                if (hasKey(cBlock, sKey) || hasKey(cEntries, sKey))
                    return fail(tr("Reused key in list header. Line %1."));
                CZrmZDeviceDb::DbEntry cEntry;
                cEntry.sName = sKey;
                cBlock.append(cEntry);
            }
            iState = TYPE_LINE;
        } else if (iState == TYPE_LINE) {
            const QStringList cTokens = sLine.split(' ', Qt::SkipEmptyParts);
            if (cTokens.size() != cBlock.size())
                return fail(tr("Invalid list header. Line %1."));
            for (int i = 0; i < cTokens.size(); ++i)
                setType(cBlock[i], cTokens.at(i));
            iState = DATA_ROWS;
        } else {
            const QStringList cFields = sLine.split(',', Qt::SkipEmptyParts);
            if (cFields.size() < cBlock.size())
                return fail(tr("Incomplete list data block. Line %1."));
            // Each row adds one value to every column, so the same index in the cValues of a
            // block's entries belongs to the same row.
            for (int i = 0; i < cBlock.size(); ++i)
                cBlock[i].cValues.append(convert(cBlock.at(i), cFields.at(i)));
        }
    }
    cEntries += cBlock;
    return true;
}
