#include "SettingsFileCheck.h"

#include "Tracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The settings library reads baText without a format error. When its copy
// cannot be written the text alone judges, and the log says so.
bool libraryReadsCleanly(const QByteArray& baText)
{
    // A file of its own, so that no earlier read of the library answers. The
    // library's temporary folder is empty when TMPDIR names none: then the
    // copy would be made in the root folder.
    const QString sFolder = QDir::tempPath();
    QTemporaryFile cFile(sFolder + QStringLiteral("/lumetra-settings-check-XXXXXX.ini"));
    // The library reads a file with a byte order mark whole, yet calls it a
    // format error: its copy goes without the mark.
    const QByteArray baCopy = baText.startsWith("\xEF\xBB\xBF") ? baText.mid(3) : baText;
    if (sFolder.isEmpty() || !cFile.open() || cFile.write(baCopy) != baCopy.size() || !cFile.flush()) {
        const QString sNamed = sFolder.isEmpty() ? QFile::decodeName(qgetenv("TMPDIR")) : sFolder;
        const QString sWhy = sFolder.isEmpty() ? QCoreApplication::translate("SettingsFileCheck", "it does not exist")
                                               : cFile.errorString();
        Tracer::Warning(QCoreApplication::translate("SettingsFileCheck",
                                                    "A settings file could not be checked by the settings library: "
                                                    "no copy can be written in the temporary folder '%1' (%2); "
                                                    "its text alone was judged.")
                            .arg(QDir::toNativeSeparators(sNamed), sWhy));
        return true;
    }
    QSettings cSettings(cFile.fileName(), QSettings::IniFormat);
    cSettings.allKeys();
    return cSettings.status() != QSettings::FormatError;
}

} // namespace

namespace SettingsFileCheck {

QString damagedText(const QString& sKind, const QString& sFile)
{
    return QCoreApplication::translate("SettingsFileCheck",
                                       "%1 '%2' is damaged; what could not be read is set to the defaults.")
        .arg(sKind, sFile);
}

QString unreadableText(const QString& sKind, const QString& sFile)
{
    return QCoreApplication::translate("SettingsFileCheck", "%1 '%2' cannot be read; the defaults are used.")
        .arg(sKind, sFile);
}

bool readsWhole(const QByteArray& baText)
{
    // The line rules of the settings library's INI reader.
    const int iSize = baText.size();
    int i = baText.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (i < iSize) {
        while (i < iSize && isSpace(baText.at(i)))
            ++i;
        if (i == iSize)
            break;
        const int iStart = i;
        int iEnd = -1;
        bool bQuoted = false;
        bool bEquals = false;
        while (i < iSize) {
            const char c = baText.at(i++);
            if (c == '=') {
                bEquals = bEquals || !bQuoted;
            } else if (c == '\n' || c == '\r') {
                if (bQuoted)
                    return false;
                --i;
                break;
            } else if (c == '\\') {
                // An escaped character, or a line break that continues the line.
                if (i < iSize) {
                    const char cEscaped = baText.at(i++);
                    const char cNext = i < iSize ? baText.at(i) : '\0';
                    if ((cEscaped == '\n' && cNext == '\r') || (cEscaped == '\r' && cNext == '\n'))
                        ++i;
                }
            } else if (c == '"') {
                bQuoted = !bQuoted;
            } else if (c == ';' && !bQuoted) {
                // A comment runs to the end of the line.
                iEnd = i - 1;
                while (i < iSize && baText.at(i) != '\n' && baText.at(i) != '\r')
                    ++i;
                break;
            }
        }
        // A quote still open at the end of the text: the file was cut inside it.
        if (bQuoted)
            return false;
        const QByteArray baLine = baText.mid(iStart, (iEnd < 0 ? i : iEnd) - iStart);
        if (baLine.isEmpty())
            continue;
        if (baLine.startsWith('[')) {
            if (!baLine.contains(']'))
                return false;
        } else if (!bEquals) {
            return false;
        }
    }
    return true;
}

bool isDamaged(const QByteArray& baText)
{
    return baText.isEmpty() || !readsWhole(baText) || !libraryReadsCleanly(baText);
}

bool warnIfUnread(const QSettings& cSettings, const QString& sKind)
{
    QFile cFile(cSettings.fileName());
    if (!cFile.exists())
        return true;
    if (!cFile.open(QIODevice::ReadOnly)) {
        Tracer::Warning(unreadableText(sKind, cSettings.fileName()));
        return false;
    }
    const QByteArray baText = cFile.readAll();
    if (cFile.error() != QFileDevice::NoError) {
        Tracer::Warning(unreadableText(sKind, cSettings.fileName()));
        return false;
    }
    if (!isDamaged(baText))
        return true;
    Tracer::Warning(damagedText(sKind, cSettings.fileName()));
    return false;
}

bool written(const QSettings& cSettings)
{
    switch (cSettings.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        return false;
    case QSettings::FormatError:
        break;
    }
    QFile cFile(cSettings.fileName());
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray baText = cFile.readAll();
    return cFile.error() == QFileDevice::NoError && !isDamaged(baText);
}

} // namespace SettingsFileCheck
