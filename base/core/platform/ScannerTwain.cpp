#include "Scanner.h"

// Windows reaches scanners through TWAIN. Until that interface is in place the scanner
// functions answer plainly that no scanner can be used, so the windows that scan say so
// rather than fail later.
namespace Scanner {

namespace {
Status unavailable() {
    return Status::error(QStringLiteral("Scanning is not yet available in the Windows version of this program."));
}
}  // namespace

QList<Device> devices(Status* status) {
    if (status) *status = unavailable();
    return {};
}

QList<Option> options(const QString&, Status* status) {
    if (status) *status = unavailable();
    return {};
}

ScanResult scan(const Settings&, const Progress&, const PageSink&) {
    ScanResult result;
    result.status = unavailable();
    return result;
}

Status reset() { return unavailable(); }

}  // namespace Scanner
