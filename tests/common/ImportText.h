#pragma once
#include "core/CsvImport.h"
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

// CSV text run through an import as if read from a file.
inline Status importText(Database& db, const QByteArray& bytes, CsvImport* import) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return import->run(db, buffer);
}

// A file of the given bytes in dir; empty when it cannot be written.
inline QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return f.fileName();
}
