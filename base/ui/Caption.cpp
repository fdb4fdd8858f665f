/*
 * Copies the text, doubling each lone "&" that ends it or precedes whitespace; every other "&"
 * stays a mnemonic.
 */
#include "ui/Caption.h"

QString Caption::withLiteralAmpersands(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c != QLatin1Char('&')) continue;
        // Taking the pair whole stops its second "&" from being doubled before a blank, so "a &&
        // b" stays as it is.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            out += text.at(++i);   // already "&&"
            continue;
        }
        if (i + 1 == text.size() || text.at(i + 1).isSpace()) out += QLatin1Char('&');
    }
    return out;
}
