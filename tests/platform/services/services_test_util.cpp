/*
 * Gives the service tests their temporary folders, files and child processes. Trouble with the
 * folder, a written file, the pipe or the start of a program is recorded as a test failure.
 */
#include "services_test_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char** environ;

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vok-services-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the real name is known
    // only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code is used because a destructor must not throw.
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failure here returns from this function alone; the calling test goes on.
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CopyExecutable(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

std::string RunProgram(const std::vector<std::string>& argv, int* pStatus) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop would never see the end of the
    // output.
    close(fds[1]);
    std::string output;
    char buf[4096];
    ssize_t n = 0;
    // The pipe is emptied before waiting, since a child blocked on a full pipe would never exit.
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
        output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = -1;
    if (rc == 0) {
        waitpid(pid, &status, 0);
    } else {
        ADD_FAILURE() << "cannot start " << argv[0];
    }
    if (pStatus != nullptr) {
        *pStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return output;
}
