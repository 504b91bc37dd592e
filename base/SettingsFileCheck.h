#pragma once

#include <QByteArray>
#include <QSettings>

// How a settings file read and wrote, said with its name.
namespace SettingsFileCheck {

// The warnings for a file sFile of kind sKind that is damaged, or that
// cannot be read.
QString damagedText(const QString& sKind, const QString& sFile);
QString unreadableText(const QString& sKind, const QString& sFile);

// The INI text reads as a whole: every line is empty, a comment, a section
// "[...]" whose bracket closes before any comment, or a key with "=", and no
// quoted value runs over a line break or the end of the text (one stray '"'
// makes QSettings read the rest of the file as one value, without an error).
bool readsWhole(const QByteArray& baText);
// The bytes of an existing settings file are damaged: empty (the program
// never writes one so), not read whole, or not read by the settings library
// without a format error. The library's verdict is taken from a read of its
// own, after every value was parsed: the library parses lazily and tells a
// format error only to the first reader of a file.
bool isDamaged(const QByteArray& baText);

// When the file of cSettings (a project file of the user) is damaged or
// cannot be read, one warning that names it, begun by sKind ("Project
// file"); true when it reads cleanly or does not exist.
bool warnIfUnread(const QSettings& cSettings, const QString& sKind);

// The write of cSettings (after sync) went through. The settings library
// keeps its first error, so a file that was damaged when read still answers
// FormatError after a clean write: then the bytes on disk decide.
bool written(const QSettings& cSettings);

} // namespace SettingsFileCheck
