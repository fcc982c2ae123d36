#pragma once

#include <string>
#include <vector>

// A temporary folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writes text to path, creating the folders on the way.
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
void CopyExecutable(const std::string& from, const std::string& to);

// Runs a program with an argument vector and returns what it wrote to standard output; the
// exit status goes to *pStatus.
std::string RunProgram(const std::vector<std::string>& argv, int* pStatus);
