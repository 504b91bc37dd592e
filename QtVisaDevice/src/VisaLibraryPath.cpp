/*
 * Lists the VISA libraries to try. A non-empty environment variable beats the "library" setting,
 * and either one replaces the built-in list.
 */
#include "VisaLibraryPath.h"

#include "VisaSettings.h"

#include <QFile>

QStringList visaLibraryCandidates()
{
    QString sChosen = qEnvironmentVariable("LUMETRA_VISA_LIBRARY");
    if (sChosen.isEmpty())
        sChosen = CVisaSettings().value(QStringLiteral("library"), QString()).toString();
    if (!sChosen.isEmpty())
        return { sChosen };

    // Takes the last place only if it exists; the other framework is listed unchecked.
    const QString sVkVisa = QStringLiteral("/Library/Frameworks/VkVisa.framework/VkVisa");
    return { QStringLiteral("libvisa.so"), QStringLiteral("librsvisa.so"), QStringLiteral("libiovisa.so"),
             QFile::exists(sVkVisa) ? sVkVisa : QStringLiteral("/Library/Frameworks/VISA.framework/VISA") };
}
