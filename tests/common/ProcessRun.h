#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace zunk::test {

// What one run of a program left: its exit code (-1 when it did not end by itself) and both streams.
struct ProcessRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The environment without a display: zunk-cli needs none, and a run must show that it reaches
// for none.
inline QProcessEnvironment WithoutDisplay(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Waits for a started process, a minute at the most (then it is killed), and takes what it left.
inline ProcessRun FinishRun(QProcess& process)
{
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    ProcessRun run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace zunk::test
