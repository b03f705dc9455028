/*
 * Writes files whole and reads small ones back. The bytes go to a temporary file beside the
 * target, and that file is flushed before the rename: a rename that reached the disk ahead of its
 * data could leave a short file under the final name. The folder is flushed last. Both public
 * functions describe a failure as text that starts with the path concerned.
 */
#include "platform/core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Reads errno, so callers build the message before close() or unlink() can change it.
std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// Makes the rename itself durable.
void syncFolder(const fs::path& folder) {
    // A bare name such as "save.json" has an empty parent path, which stands for the current
    // folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, the open() below
    // fails and reports it.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Staying in the target's folder keeps the rename within one filesystem, which rename() needs.
    // The process id keeps two running processes from sharing a temporary file.
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failure(temp, "cannot create");
    std::size_t done = 0;
    // write() may take only part of the bytes, so `done` advances until all are out; an
    // interrupted call is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string e = failure(temp, "cannot write");
            ::close(fd);
            ::unlink(temp.c_str());
            return e;
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) {
        std::string e = failure(temp, "cannot flush to the disk");
        ::close(fd);
        ::unlink(temp.c_str());
        return e;
    }
    ::close(fd);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string e = failure(path, "cannot replace");
        ::unlink(temp.c_str());
        return e;
    }
    syncFolder(target.parent_path());
    return {};
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = path + ": no such file";
        return std::nullopt;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read its size";
        return std::nullopt;
    }
    if (size > maxBytes) {
        error = path + ": too large (" + std::to_string(size) + " bytes, at most " +
                std::to_string(maxBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(size, '\0');
    // Succeeds only if all `size` bytes arrive, so a file that shrank since it was measured gives
    // an error. An empty file gives an empty string, not nullopt.
    if (!in.read(text.data(), std::streamsize(size))) {
        error = path + ": cannot read";
        return std::nullopt;
    }
    return text;
}

}  // namespace eng
