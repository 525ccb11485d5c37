/*
 * Runs a program to its end and collects its output, error output and exit status. The runner
 * opens two pipes, describes the child's three standard streams as spawn actions, starts the
 * child, closes its own write ends, drains both pipes and only then waits. Pipe and SpawnSetup
 * release what they hold in their destructors, so the early returns need no cleanup. A failure to
 * start is told through launchError.
 */
#include "host/RealProcessRunner.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quarrow {
namespace {

/// Closes the descriptors it holds when it goes out of scope.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;

    Pipe() = default;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    bool open()
    {
        std::array<int, 2> fds{};
        // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2
        // don't carry the flag and stay open.
        if (pipe2(fds.data(), O_CLOEXEC) != 0)
            return false;
        readEnd = fds[0];
        writeEnd = fds[1];
        return true;
    }
    void closeRead()
    {
        if (readEnd >= 0)
            ::close(readEnd);
        // -1 marks a closed end, so a second close does nothing and poll ignores the entry.
        readEnd = -1;
    }
    void closeWrite()
    {
        if (writeEnd >= 0)
            ::close(writeEnd);
        writeEnd = -1;
    }
};

/// Spawn attributes and file actions, destroyed with it.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    bool isReady = false;

    SpawnSetup() { isReady = posix_spawn_file_actions_init(&actions) == 0; }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup()
    {
        if (isReady)
            posix_spawn_file_actions_destroy(&actions);
    }
};

std::string errorText(int code)
{
    return std::strerror(code);
}

/// Reads both pipes until each reaches its end.
void drain(Pipe& out, Pipe& err, std::string& output, std::string& errorOutput)
{
    std::array<char, 8192> buffer{};
    while (out.readEnd >= 0 || err.readEnd >= 0) {
        std::array<pollfd, 2> fds{{{out.readEnd, POLLIN, 0}, {err.readEnd, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Accepts any event, because a pipe whose writers have gone may report POLLHUP without
            // POLLIN, and the read of 0 bytes below is what closes it.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            Pipe& pipe = i == 0 ? out : err;
            std::string& sink = i == 0 ? output : errorOutput;
            const ssize_t n = ::read(pipe.readEnd, buffer.data(), buffer.size());
            if (n > 0)
                sink.append(buffer.data(), std::size_t(n));
            else if (n == 0 || errno != EINTR)
                pipe.closeRead();
        }
    }
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

class RealProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override
    {
        ProcessResult result;
        Pipe out, err;
        SpawnSetup setup;
        if (!out.open() || !err.open() || !setup.isReady) {
            result.launchError = "Couldn’t set up the pipes: " + errorText(errno);
            return result;
        }
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, out.writeEnd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, err.writeEnd, STDERR_FILENO);

        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        // The pointers borrow the caller's strings, which outlive the spawn. The first argument is
        // by convention the program itself.
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, executable.c_str(), &setup.actions, nullptr, argv.data(), environ);
        // While this process holds a write end, the pipe never reaches its end and drain would
        // wait for ever.
        out.closeWrite();
        err.closeWrite();
        // posix_spawn returns its error code, so errno isn't consulted here.
        if (spawned != 0) {
            result.launchError = errorText(spawned);
            return result;
        }
        // Draining comes before waiting: a child blocked on a full pipe can't exit, so the
        // opposite order could hang.
        drain(out, err, result.output, result.errorOutput);
        result.exitStatus = waitForExit(pid);
        return result;
    }
};

} // namespace

std::unique_ptr<ProcessRunner> makeRealProcessRunner()
{
    return std::make_unique<RealProcessRunner>();
}

} // namespace quarrow
