#pragma once

#include <csignal>
#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zunk::test {

// Runs body in a child process, given a descriptor of dir's folder, with signal ignored first
// when ignoredBefore (as under nohup); the child ends inside body, or with 0 after it. Returns
// the child's wait status, or -1 when it could not be run.
inline int RunChildInFolder(const QTemporaryDir& dir, int signal, bool ignoredBefore,
                            const std::function<void(int folder)>& body)
{
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (ignoredBefore)
            std::signal(signal, SIG_IGN);
        body(folder);
        ::_exit(0);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::close(folder);
    return waited ? status : -1;
}

} // namespace zunk::test
