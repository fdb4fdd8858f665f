#include "core/AmountInWords.h"
#include <QStringList>
#include <vector>

namespace {

const char* const kUnits[] = {"zero",    "one",     "two",       "three",    "four",     "five",    "six",
                              "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                              "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// Groups of three digits from the highest a 64-bit amount of cents reaches (a quintillion cents
// are ten quadrillion rand).
const char* const kScales[] = {"", "thousand", "million", "billion", "trillion", "quadrillion"};

QString belowHundred(int n) {
    if (n < 20) return QString::fromLatin1(kUnits[n]);
    QString s = QString::fromLatin1(kTens[n / 10]);
    if (n % 10) s += QLatin1Char('-') + QString::fromLatin1(kUnits[n % 10]);
    return s;
}

// A group of three digits; andBefore: a smaller part under a hundred follows higher groups, so it
// takes "and" ("one thousand and one").
QString group(int n, bool andBefore) {
    QStringList parts;
    if (n >= 100) parts << QString::fromLatin1(kUnits[n / 100]) + QStringLiteral(" hundred");
    if (n % 100) {
        if (n >= 100 || andBefore) parts << QStringLiteral("and");
        parts << belowHundred(n % 100);
    }
    return parts.join(QLatin1Char(' '));
}

QString whole(quint64 n) {
    if (n == 0) return QStringLiteral("zero");
    std::vector<int> groups;   // lowest first
    for (; n; n /= 1000) groups.push_back(int(n % 1000));
    QStringList parts;
    for (size_t i = groups.size(); i-- > 0;) {
        if (groups[i] == 0) continue;
        const bool andBefore = i == 0 && groups.size() > 1 && groups[0] < 100;
        QString g = group(groups[i], andBefore);
        if (i > 0) g += QLatin1Char(' ') + QString::fromLatin1(kScales[i]);
        parts << g;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString amountInWords(Money amount) {
    const qint64 cents = amount.cents();
    // The magnitude as unsigned, so that the most negative amount has one too.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const quint64 rand = magnitude / 100;
    const int rest = int(magnitude % 100);
    QString s;
    if (rand > 0 || rest == 0) s = whole(rand) + QStringLiteral(" rand");
    if (rest > 0) {
        if (!s.isEmpty()) s += QStringLiteral(" and ");
        s += belowHundred(rest) + (rest == 1 ? QStringLiteral(" cent") : QStringLiteral(" cents"));
    }
    if (cents < 0) s = QStringLiteral("minus ") + s;
    s[0] = s[0].toUpper();
    return s;
}
