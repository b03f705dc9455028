/*
 * Settles in the constructor which X display the tests use. With DISPLAY unset or empty it forks
 * an Xvfb, reads the display number back through a pipe and exports it for the whole process. Each
 * failure returns with available() still false and a reason set. An m_pid above zero marks a child
 * that the destructor must stop and reap.
 */
#include "display_fixture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace rendertest {

DisplayServer::DisplayServer() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        m_available = true;
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_reason = "no pipe for Xvfb";
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        // -displayfd picks a free display number and writes it to us once the server is up.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent must drop its own write end, or read() would not see end of file when the child
    // dies and the loop below would wait out its timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        m_reason = "cannot fork to start Xvfb";
        return;
    }
    m_pid = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Stops at the newline, so "99\n" gives ":99". The 10 s limit holds for each byte, not for the
    // whole start.
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_reason = "Xvfb could not be started (is the xvfb package installed?)";
        return;
    }
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) {
        m_oldDriver = old;
        m_hadDriver = true;
        unsetenv("SDL_VIDEODRIVER");
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    m_available = true;
}

DisplayServer::~DisplayServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        unsetenv("DISPLAY");
    }
    if (m_hadDriver) setenv("SDL_VIDEODRIVER", m_oldDriver.c_str(), 1);
}

}  // namespace rendertest
