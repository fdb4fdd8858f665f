/*
 * Builds and sends one e-mail per donor. prepare() reads the period's donors, splits them into
 * letters (donors with an address) and unaddressed donors, and creates the temporary folder that
 * message() later fills with each letter's PDF attachments. send() composes a letter through
 * message() and records the outcome through noteResult(), so a letter that could not be built is
 * marked Failed just like one the server refused. prepare() must run before message() or send(),
 * since both use its folder.
 */
#include "DonorMailing.h"
#include "core/Globals.h"
#include <QDir>
#include <algorithm>

DonorMailing::DonorMailing(Database& db, Options options) : m_db(db), m_options(std::move(options)) {}

DonorMailing::~DonorMailing() = default;

// Example: a parish of "  St Anne " gives "Your giving statement from St Anne"; a blank name gives
// the bare subject.
QString DonorMailing::defaultSubject(const QString& parish) {
    const QString p = parish.trimmed();
    return p.isEmpty() ? QStringLiteral("Your giving statement") : QStringLiteral("Your giving statement from ") + p;
}

Status DonorMailing::prepare() {
    // Both lists are cleared first, so a second prepare() replaces the earlier result rather than
    // adding to it.
    m_letters.clear();
    m_unaddressed.clear();
    Status st;
    const std::vector<Giving::Donor> all = Giving::donors(m_db, m_options.period, m_options.number, &st);
    if (!st.ok()) return st;
    for (const Giving::Donor& d : all) {
        Letter l;
        l.donor = d;
        if (m_options.receipts) {
            l.receipts = Giving::receiptsOf(m_db, d.number, m_options.period, &st);
            if (!st.ok()) return st;
            // With onlyReceipts given, the donor's other receipts are dropped; receipts {5,7,9}
            // with onlyReceipts {7} leave {7}.
            if (!m_options.onlyReceipts.empty())
                std::erase_if(l.receipts, [&](qint64 r) { return std::find(m_options.onlyReceipts.begin(), m_options.onlyReceipts.end(), r) == m_options.onlyReceipts.end(); });
        }
        // With statements off, a donor whose receipts were all filtered away has nothing to
        // attach, so is neither mailed nor printed.
        if (!m_options.statements && l.receipts.empty()) continue;
        if (d.email.isEmpty()) m_unaddressed.push_back(d);
        else m_letters.push_back(std::move(l));
    }
    // Replacing the pointer destroys the previous QTemporaryDir, which by default removes the
    // earlier folder and its files.
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) return Status::error(QStringLiteral("No temporary folder for the attachments: %1").arg(m_folder->errorString()));
    return Status();
}

Status DonorMailing::message(const Letter& letter, Mail::Message* out) {
    Mail::Message m;
    m.from = GLO.EMAILADDRESS.trimmed();
    m.to = Mail::addresses(letter.donor.email);
    // The default subject is worked out from the parish name at the time each message is made.
    m.subject = m_options.subject.isEmpty() ? defaultSubject(GLO.PARISHNAME) : m_options.subject;
    m.body = m_options.text;
    const QDir dir(m_folder->path());
    Status st;
    if (m_options.statements) {
        const QString file = dir.filePath(Giving::statementFileName(letter.donor.number));
        // The first attachment that cannot be written ends the message; out is left untouched.
        if (!(st = Giving::writeStatement(m_db, m_options.period, letter.donor.number, file)).ok()) return st;
        m.attachments << file;
    }
    for (qint64 r : letter.receipts) {
        const QString file = dir.filePath(Giving::receiptFileName(r));
        if (!(st = Giving::writeReceipts(m_db, {r}, false, file)).ok()) return st;
        m.attachments << file;
    }
    *out = m;
    // st holds the last write's status, or the default ok one when there are no attachments.
    return st;
}

void DonorMailing::noteResult(Letter& letter, const Mail::Result& r) {
    letter.state = r.sent ? Letter::State::Sent : Letter::State::Failed;
    letter.error = r.error;
}

void DonorMailing::send(const Mail::Server& server, Letter& letter) {
    Mail::Message m;
    const Status st = message(letter, &m);
    // A message that could not be built becomes a Failed result carrying its status message, and
    // the server is not contacted.
    if (!st.ok()) {
        noteResult(letter, Mail::Result{false, st.message()});
        return;
    }
    noteResult(letter, Mail::send(server, m));
}

// Letters still Waiting count in neither failed() nor sent().
int DonorMailing::failed() const {
    return int(std::count_if(m_letters.begin(), m_letters.end(), [](const Letter& l) { return l.state == Letter::State::Failed; }));
}

int DonorMailing::sent() const {
    return int(std::count_if(m_letters.begin(), m_letters.end(), [](const Letter& l) { return l.state == Letter::State::Sent; }));
}
