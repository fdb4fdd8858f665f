#pragma once
#include <QString>

// The outcome of a storage or file operation. Errors travel as values to the window that
// reports them; nothing is thrown across the event loop. A status left unread is a fault the
// compiler shows.
class [[nodiscard]] Status {
public:
    enum Code { Ok, Failed, NotFound, Duplicate, Conflict, Deleted, Invalid };
    Status() = default;
    static Status error(const QString& message, Code code = Failed) { return Status(code, message); }
    bool ok() const { return m_code == Ok; }
    explicit operator bool() const { return ok(); }
    Code code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    Status(Code c, const QString& m) : m_code(c), m_message(m) {}
    Code m_code = Ok;
    QString m_message;
};
