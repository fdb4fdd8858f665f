/*
 * Builds the error messages for a part file and swaps the finished part in for its target.
 */
#include "report/PartFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Report {

Status PartFile::checkFolder() const {
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists()) return Status::error(QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(fi.absolutePath())));
    return {};
}

Status PartFile::cannotWrite() const { return Status::error(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(target))); }

Status PartFile::cannotWrite(const QString& reason) const {
    return Status::error(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), reason));
}

Status PartFile::replaceTarget() const {
    // The old target is removed first because rename does not replace an existing file. If the
    // rename still fails, the part is removed too.
    QFile::remove(target);
    if (QFile::rename(part, target)) return {};
    removePart();
    return cannotWrite();
}

void PartFile::removePart() const { QFile::remove(part); }

}  // namespace Report
