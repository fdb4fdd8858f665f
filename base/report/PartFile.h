#pragma once
#include "core/Status.h"
#include <QString>

namespace Report {

// An output file written beside its target under ".part" and moved over the target only when it
// is complete, so a cancelled or failed run leaves no half-written file and an older file of the
// same name stays until then.
struct PartFile {
    explicit PartFile(const QString& file) : target(file), part(file + QStringLiteral(".part")) {}
    // An error naming the target's folder when that folder does not exist.
    Status checkFolder() const;
    // "Cannot write <target>", and with the reason after a colon.
    Status cannotWrite() const;
    Status cannotWrite(const QString& reason) const;
    // Moves the part over the target; when that fails the part is removed.
    Status replaceTarget() const;
    void removePart() const;

    const QString target;
    const QString part;
};

}  // namespace Report
