#pragma once

#include <QSettings>

// How a settings file read and wrote, said with its name.
namespace SettingsFileCheck {

// The warnings for a file sFile of kind sKind that is damaged, or that
// cannot be read.
QString damagedText(const QString& sKind, const QString& sFile);
QString unreadableText(const QString& sKind, const QString& sFile);

// When cSettings did not read cleanly, one warning that names its file,
// begun by sKind ("Settings file"); true when it read cleanly.
bool warnIfUnread(const QSettings& cSettings, const QString& sKind);

// The write of cSettings (after sync) went through. eRead is its status
// before the write: QSettings keeps its first error, so a file that was
// damaged when read still answers FormatError after a clean write.
bool written(const QSettings& cSettings, QSettings::Status eRead);

} // namespace SettingsFileCheck
