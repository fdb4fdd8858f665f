#pragma once
#include "core/BaseExport.h"
#include <QString>

// Scores how well a typed text matches a stored one (0 = not at all, 100 = equal).
// Option 1: 1 = ignore case. Option 2: 1 = whole words only.
class BASE_EXPORT FuzzyMatcher {
public:
    void setOption(int option, int value);
    int option(int option) const;
    int match(const QString& typed, const QString& stored) const;

private:
    int m_ignoreCase = 1;
    int m_wordsOnly = 0;
};
