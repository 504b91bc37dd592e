#pragma once

#include <QString>

class QFile;

enum class ERegularFileOpen { Opened, NotRegular, Failed };

// Opens sPath for reading into cFile without waiting for a writer or a device:
// only a regular file, or a link to one, is opened. A FIFO, a device or a
// folder is NotRegular before anything is opened, and so is a path turned to
// one meanwhile; Failed when there is no such file or it cannot be opened.
ERegularFileOpen openRegularFile(const QString& sPath, QFile& cFile);
