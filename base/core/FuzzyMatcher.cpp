/*
 * Scores a typed text against a stored one in falling tiers: equal, prefix, substring, then
 * characters found in order, with options for case and whole words.
 */
#include "core/FuzzyMatcher.h"
#include <QStringList>

void FuzzyMatcher::setOption(int option, int value) {
    if (option == 1) m_ignoreCase = value;
    else if (option == 2) m_wordsOnly = value;
}

int FuzzyMatcher::option(int option) const {
    return option == 1 ? m_ignoreCase : option == 2 ? m_wordsOnly : 0;
}

int FuzzyMatcher::match(const QString& typed, const QString& stored) const {
    const Qt::CaseSensitivity cs = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString a = typed.trimmed(), b = stored.trimmed();
    if (a.isEmpty()) return 0;
    if (a.compare(b, cs) == 0) return 100;
    // In whole-word mode only an equal word scores; there is no prefix, substring or
    // scattered-character credit.
    if (m_wordsOnly) {
        const QStringList words = b.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& w : words)
            if (w.compare(a, cs) == 0) return 80;
        return 0;
    }
    if (b.startsWith(a, cs)) return 80;
    if (b.contains(a, cs)) return 60;
    // Share of the typed characters found in order in the stored text.
    int hits = 0;
    qsizetype pos = 0;
    for (QChar c : a) {
        const qsizetype at = b.indexOf(c, pos, cs);
        if (at < 0) continue;
        ++hits;
        pos = at + 1;
    }
    // Example: acd against abcx finds a and c in order but not d, so 50*2/3 gives 33.
    return int(50 * hits / a.size());
}
