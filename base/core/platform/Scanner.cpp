/*
 * Converts scan modes to their names and back.
 */
#include "Scanner.h"

// What every scanner interface shares.
namespace Scanner {

QString modeName(Mode m) {
    switch (m) {
    case Mode::Color: return QStringLiteral("Color");
    case Mode::Grayscale: return QStringLiteral("Grayscale");
    case Mode::BlackWhite: return QStringLiteral("B&W");
    }
    return {};
}

// Each mode's name is compared ignoring case, so "b&w" gives BlackWhite; an unknown name gives
// nullopt.
std::optional<Mode> modeFromName(const QString& name) {
    for (Mode m : {Mode::Color, Mode::Grayscale, Mode::BlackWhite})
        if (name.compare(modeName(m), Qt::CaseInsensitive) == 0) return m;
    return std::nullopt;
}

}  // namespace Scanner
