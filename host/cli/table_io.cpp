#include "table_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "readable_file.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"

bool VokReadWholeFile(const std::string& path, std::string& text, std::ostream& err) {
    auto fail = [&](const char* what) {
        err << "vok: " << what << " '" << path << "': " << std::strerror(errno) << "\n";
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail("cannot read");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int cause = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = cause;
        return fail("cannot read");
    }
    // Sized up front for a file; a pipe has no size and grows as it comes.
    text.clear();
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        text.reserve(static_cast<size_t>(st.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int cause = errno;
            ::close(fd);
            errno = cause;
            return fail("cannot read whole");
        }
    }
    ::close(fd);
    return true;
}

CVokDocPartObj* VokFindPartNoCase(CVokPartList& parts, const std::string& name) {
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        if (part != nullptr && part->GetName().CompareNoCase(name.c_str()) == 0) {
            return part;
        }
    }
    return nullptr;
}

int VokCheckAndWriteTable(CVokPartList& parts, const std::string& path, const char* command,
                          std::ostream& err) {
    const CVokCheckResult check = VokRunCheck(parts, CString(path));
    if (check.outcome == CVokCheckResult::notPerformed) {
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok " << command << ": " << message.GetString() << "; '" << path
            << "' is unchanged\n";
        return 2;
    }
    if (check.outcome == CVokCheckResult::failed) {
        for (const CString& line : check.lines) {
            err << line.view() << "\n";
        }
        err << "vok " << command << ": the table would not read back; '" << path
            << "' is unchanged\n";
        return 1;
    }
    CFileException error;
    if (!VokWriteFileAtomically(
            path.c_str(), [&](std::ostream& file) { parts.Write(file); }, &error)) {
        err << "vok " << command << ": cannot write '" << path
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool VokOptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
                    std::string& value, bool& matched, std::ostream& err, const char* command,
                    const char* usage) {
    const std::string& arg = args[i];
    matched = false;
    if (arg == name) {
        matched = true;
        if (i + 1 == args.size()) {
            err << "vok " << command << ": " << name << " needs a value (" << usage << ")\n";
            return false;
        }
        value = args[++i];
    } else if (arg.rfind(name + "=", 0) == 0) {
        matched = true;
        value = arg.substr(name.size() + 1);
    }
    return true;
}

int VokLoadTableReporting(CVokPartList& parts, const std::string& path, std::ostream& err) {
    if (!VokCheckReadable(path, err)) {
        return 2;
    }
    theParseErrorList.RemoveAll();
    if (!parts.LoadFile(path.c_str())) {
        for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
            err << theParseErrorList.GetNext(pos).GetString() << "\n";
        }
        return 1;
    }
    return 0;
}
