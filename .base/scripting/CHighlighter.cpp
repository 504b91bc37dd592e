/*
 * Builds a list of patterns with formats in the constructor and runs the whole list over each text
 * block that Qt hands to highlightBlock. The order of the setRule calls settles overlaps: the
 * comment rule comes last, so a keyword or quotation inside a line comment ends up in the comment
 * colour.
 */
#include "CHighlighter.h"

#include "CColorRepository.h"

namespace {

constexpr int s_iBold = 75;

QTextCharFormat coloured(CColorRepository::ColorId eId)
{
    QTextCharFormat cFormat;
    cFormat.setForeground(CColorRepository().GetColor(eId, true));
    return cFormat;
}

} // namespace

CHighlighter::CHighlighter(QTextDocument* pDocument)
    : QSyntaxHighlighter(pDocument)
{
    keywordFormat.setFontWeight(s_iBold);
    static const char* const s_apszKeywords[] = { "\\bvar\\b",    "\\bArray\\b", "\\bfunction\\b", "\\breturn\\b",
                                                  "\\barguments\\b", "\\bif\\b", "\\belse\\b",     "\\bfor\\b",
                                                  "\\bswitch\\b", "\\bcase\\b",  "\\bbreak\\b",    "\\bwhile\\b" };
    int iIndex = 0;
    // The running index labels the twelve rules 00_KeyWord_0 to 00_KeyWord_11.
    for (const char* pszKeyword : s_apszKeywords)
        setRule(QStringLiteral("00_KeyWord_%1").arg(iIndex++), QLatin1String(pszKeyword), keywordFormat);

    setRule(QStringLiteral("03_Values"), QStringLiteral("\\btrue\\b|\\bfalse\\b|\\b[0-9]+\\b"),
            coloured(CColorRepository::RandomTrace));
    QTextCharFormat cFunction = coloured(CColorRepository::SecondaryMarker);
    cFunction.setFontItalic(true);
    // The lookahead leaves the parenthesis out of the match: in foo(1) only foo is formatted. A
    // keyword directly before a parenthesis, as in if(x), matches too and takes this format
    // instead of the bold one.
    setRule(QStringLiteral("04_Functions"), QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), cFunction);
    QTextCharFormat cQtClass = coloured(CColorRepository::PrimaryMarker);
    cQtClass.setFontWeight(s_iBold);
    setRule(QStringLiteral("06_QtClasses"), QStringLiteral("\\bQ[A-Z]+[A-Za-z]+\\b"), cQtClass);
    setRule(QStringLiteral("z1_Quotations_2"), QStringLiteral("'[^']*'"), coloured(CColorRepository::AverageTrace));
    setRule(QStringLiteral("z2_SingleLineComments"), QStringLiteral("//[^\n]*"),
            coloured(CColorRepository::AppTextDisabled));
}

void CHighlighter::setRule(const QString& sName, const QString& sPattern, const QTextCharFormat& cFormat)
{
    highlightingRules.append({ sName, QRegExp(sPattern, Qt::CaseSensitive, QRegExp::RegExp), cFormat });
}

void CHighlighter::highlightBlock(const QString& sText)
{
    for (const HighlightRule& cRule : qAsConst(highlightingRules)) {
        // A QRegExp stores its last match, which matchedLength reads after indexIn, so the search
        // runs on a copy and leaves the stored rule alone.
        QRegExp cPattern = cRule.pattern;
        int iIndex = cPattern.indexIn(sText, 0);
        while (iIndex >= 0) {
            const int iLength = cPattern.matchedLength();
            setFormat(iIndex, iLength, cRule.format);
            // An empty match would stand still.
            iIndex = cPattern.indexIn(sText, iIndex + qMax(1, iLength));
        }
    }
}
