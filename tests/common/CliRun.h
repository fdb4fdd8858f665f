#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <QString>
#include <QStringList>
#ifdef Q_OS_WIN
// Windows has no signals to send another process; a run is only ever ended outright
// (TerminateProcess, what SIGKILL is elsewhere). Tests name the signals all the same.
#ifndef SIGKILL
#define SIGKILL 9
#endif
#endif

// Runs the vesperon-cli built beside the test, with what is given on standard input.
struct CliRun {
    int code = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString out, err;

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vesperon-cli"); }

    static CliRun run(const QStringList& args, const QByteArray& input = {}, const QString& workingFolder = {},
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProgram(program());
        p.setArguments(args);
        if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
        p.start();
        p.write(input);
        p.closeWriteChannel();
        CliRun r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("vesperon-cli did not finish");
            return r;
        }
        r.code = p.exitCode();
        r.status = p.exitStatus();
        r.out = lines(p.readAllStandardOutput());
        r.err = lines(p.readAllStandardError());
        return r;
    }

    // A Windows console program ends its lines with CR LF; the tests compare the lines.
    static QString lines(const QByteArray& bytes) {
        QString s = QString::fromUtf8(bytes);
#ifdef Q_OS_WIN
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        return s;
    }

    // Runs it until a temporary ".part" file appears in folder, stops it there, and sends it
    // signal (on Windows it is ended outright): the signal always comes while a file is half-written. err says what went wrong
    // when it could not be caught mid-write (code stays -1).
    static CliRun killWhileWriting(const QStringList& args, const QString& folder, int signal) {
        const QDir dir(folder);
        const auto parts = [&] { return dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(); };
        QProcess p;
        p.start(program(), args);
        CliRun r;
        if (!p.waitForStarted()) {
            r.err = p.errorString();
            return r;
        }
        QElapsedTimer waited;
        waited.start();
        while (parts() == 0 && p.state() == QProcess::Running && waited.elapsed() < 60000) QThread::usleep(200);
#ifdef Q_OS_WIN
        if (p.state() != QProcess::Running || parts() != 1) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("the run ended before its temporary file was seen");
            return r;
        }
        Q_UNUSED(signal);
        p.kill();
#else
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGSTOP);
        if (p.state() != QProcess::Running || parts() != 1) {
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished();
            r.err = QStringLiteral("the run ended before its temporary file was seen");
            return r;
        }
        ::kill(pid_t(p.processId()), signal);
        ::kill(pid_t(p.processId()), SIGCONT);
#endif
        p.waitForFinished(60000);
        r.code = p.exitCode();
        r.status = p.exitStatus();
        r.out = lines(p.readAllStandardOutput());
        r.err = lines(p.readAllStandardError());
        return r;
    }
};
