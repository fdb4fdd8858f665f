#pragma once
#include "HostProcess.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

// A real SMTP server on the loopback address for one test (tests/mail/smtp_server.py, run by
// Debian's python3 with its aiosmtpd); it stops when this goes. Each message it accepted is one
// JSON object: envelope, headers, body, attachments (base64), log-in and encryption.
class SmtpServer {
public:
    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    explicit SmtpServer(const QStringList& options)
        : m_process(python(), QStringList{HostProcess::hostPath(QStringLiteral(VESPERON_TEST_SOURCE_DIR "/mail/smtp_server.py")), QStringLiteral("--folder"),
                                          HostProcess::hostPath(m_folder.path())} + HostProcess::hostArguments(options)),
          m_port(m_process.firstLine().trimmed().toInt()) {}
    int port() const { return m_port; }
    QList<QJsonObject> messages() const {
        QList<QJsonObject> out;
        const QDir dir(m_folder.path());
        QStringList names = dir.entryList({QStringLiteral("message-*.json")}, QDir::Files);
        // message-N in the order they came, N past 9 included.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
        for (const QString& name : names) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }
    // The attachments of a message that arrived: file name -> content.
    static QMap<QString, QByteArray> attachments(const QJsonObject& m) {
        QMap<QString, QByteArray> out;
        for (const QJsonValue& a : m.value(QStringLiteral("attachments")).toArray())
            out.insert(a[QStringLiteral("filename")].toString(), QByteArray::fromBase64(a[QStringLiteral("content")].toString().toLatin1()));
        return out;
    }
    bool logInTried() const { return QFile::exists(QDir(m_folder.path()).filePath(QStringLiteral("auth-attempts.txt"))); }

private:
    QTemporaryDir m_folder;
    HostProcess m_process;
    int m_port = 0;
};
