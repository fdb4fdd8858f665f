#pragma once
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the vesperon-cli built beside the test, with what is given on standard input.
struct CliRun {
    int code = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString out, err;

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vesperon-cli"); }

    static CliRun run(const QStringList& args, const QByteArray& input = {}, const QString& workingFolder = {}) {
        QProcess p;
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
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};
