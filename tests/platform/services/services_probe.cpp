// Runs the services as a separate program, so that tests can copy it into a faked installation
// and see what it finds from there.
//   services_probe lom PLACE        prints lomGetInstPath(PLACE) or "(null)"
//   services_probe show BOOK TAG    starts the documentation server and shows TAG; prints the
//                                   URL the viewer got (if any), then "init N" and "status N"
#include <cstdio>
#include <cstring>

#include "services/lom.h"
#include "services/lx.h"

namespace {

BOOL PrintUrl(const char* pszUrl) {
    std::printf("url %s\n", pszUrl);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "lom") == 0) {
        const char* pszPath = lomGetInstPath(argv[2]);
        std::printf("%s\n", pszPath != nullptr ? pszPath : "(null)");
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "show") == 0) {
        lxSetOpenDocumentHook(PrintUrl);
        const char* const args[] = {"vok.exe"};
        DWORD dwSession = 0;
        const int nInit = lxInit(1, args, &dwSession);
        int nStatus = -1;
        lxShowTag(argv[2], argv[3], 0, 0, 0, &nStatus);
        std::printf("init %d\nstatus %d\n", nInit, nStatus);
        return 0;
    }
    std::fprintf(stderr, "usage: services_probe lom PLACE | show BOOK TAG\n");
    return 2;
}
