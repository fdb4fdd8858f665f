#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A program of the build machine (python3, openssl) that a test starts. Here it is an ordinary
// child process. Under Wine a Windows test cannot wait for a Linux program nor read what it
// prints, so there the runner the test scripts start (host-runner.py) runs it for the test.
class HostProcess {
public:
    struct Result {
        int code = -1;      // -1: it could not be run, or did not finish in time
        QByteArray out;
    };
    // Runs to the end.
    static Result run(const QString& program, const QStringList& args, int timeoutMs = 60000);
    // The name a program of the build machine knows a file or folder of the test's by.
    static QString hostPath(const QString& path);
    // The arguments with every one that names an existing file or folder given as hostPath.
    static QStringList hostArguments(const QStringList& args);
    // True when the test is a Windows program running under Wine.
    static bool underWine();

    // Starts it in the background and waits for the first line it prints.
    HostProcess(const QString& program, const QStringList& args, int timeoutMs = 20000);
    // Closes its standard input and waits for it to end.
    ~HostProcess();
    QByteArray firstLine() const { return m_line; }

private:
    QProcess m_process;
    QString m_spoolId;
    QByteArray m_line;
};
