#include "HelpTopics.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in this shared library; it is registered on first use rather than trusting
// the order in which the library's static objects come to life.
static void loadHelpResource() { Q_INIT_RESOURCE(help); }

namespace HelpTopics {

namespace {
// A literal, not a QString object: the topics may be read while this library's objects are
// still being constructed (Windows starts the libraries in another order).
constexpr char kDefaultClosing[] = "Click inside this window to close it";

struct Loaded {
    std::vector<HelpTopic> topics;
    QString error;
};

QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& s : v.toArray()) out << s.toString();
    return out;
}

Loaded load() {
    loadHelpResource();
    Loaded result;
    QFile file(QStringLiteral(":/help/texts/help.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The help texts could not be read.");
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("The help texts are damaged at character %1: %2.").arg(parse.offset).arg(parse.errorString());
        return result;
    }
    const QString dates = doc.object().value(QStringLiteral("dates")).toString();
    for (const QJsonValue& v : doc.object().value(QStringLiteral("windows")).toArray()) {
        const QJsonObject o = v.toObject();
        HelpTopic t;
        t.procedure = o.value(QStringLiteral("procedure")).toString();
        t.heading = o.value(QStringLiteral("heading")).toString();
        for (const QString& line : strings(o.value(QStringLiteral("lines"))))
            t.lines << (line == QLatin1String("{dates}") ? dates : line);
        t.closing = o.value(QStringLiteral("closing")).toString(QString::fromLatin1(kDefaultClosing));
        t.screens = strings(o.value(QStringLiteral("screens")));
        result.topics.push_back(std::move(t));
    }
    return result;
}

const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}
}  // namespace

const std::vector<HelpTopic>& all() { return loaded().topics; }
QString error() { return loaded().error; }

const HelpTopic* find(const QString& procedure) {
    for (const HelpTopic& t : all())
        if (t.procedure.compare(procedure, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace HelpTopics
