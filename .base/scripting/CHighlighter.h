#pragma once

#include <QRegExp>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// Colours a script: keywords, values, function names, Qt class names,
// single-quoted texts and line comments, rule after rule, each line on its
// own. A later rule's format replaces an earlier one's where both match.
class CHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit CHighlighter(QTextDocument* pDocument);

    // Appends a rule; the name only labels it.
    void setRule(const QString& sName, const QString& sPattern, const QTextCharFormat& cFormat);

protected:
    void highlightBlock(const QString& sText) override;

private:
    struct HighlightRule
    {
        QString sName;
        QRegExp pattern;
        QTextCharFormat format;
    };
    QVector<HighlightRule> highlightingRules;
    QTextCharFormat keywordFormat;
};
