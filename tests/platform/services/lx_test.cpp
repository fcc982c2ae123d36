/*
 * Tests a documentation server that turns a book name and a tag into a page and hands the page's
 * file URL to a viewer hook. LxTest writes a small book to disk, starts the server on it and
 * compares what the hook stored in theShownUrls. The LxProgram tests run the probe as a child
 * process, so that lxInit has to find the installation from the executable's own place, and
 * ManualTest checks the files of the real manual. Server and hook are set through free functions
 * and outlast a test, so the fixtures shut the server down and LxTest puts the previous hook back.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "services/lx.h"
#include "services_test_util.h"

namespace {

// The hook is a plain function without a context argument, so its record and its answer have to be
// globals. SetUp resets both before each LxTest test.
std::vector<std::string> theShownUrls;
BOOL theViewerAnswer = TRUE;

BOOL RecordUrl(const char* pszUrl) {
    // The URL is stored before the answer is given, so a viewer that reports failure still leaves
    // an entry.
    theShownUrls.emplace_back(pszUrl);
    return theViewerAnswer;
}

// A small book "guide" in a build tree layout, and the hook that records what is shown.
class LxTest : public testing::Test {
protected:
    void SetUp() override {
        // The blank in "my docs" makes every URL of this book need percent-encoding.
        m_folder = m_tmp.path() + "/my docs/guide";
        WriteFile(m_folder + "/index.html", "<h1>Guide</h1>");
        WriteFile(m_folder + "/forms.html", "<h2 id=\"key\">Key</h2>");
        // Each line pairs a tag with a target. The targets cover a page with an anchor, a page
        // name without its extension, a page that does not exist and a path that leaves the book.
        WriteFile(m_folder + "/tags", "# tag page\n"
                                      "KeyGrid   forms.html#key\n"
                                      "\n"
                                      "start     index\n"
                                      "gone      missing.html\n"
                                      "escape    ../secret.html\n");
        // This page really exists outside the book, so "escape" and "../secret" must be refused
        // because of where they lead, not because the file is absent.
        WriteFile(m_tmp.path() + "/my docs/secret.html", "secret");
        m_inst.m_strRoot = CString(m_tmp.path());
        m_inst.m_bBuildTree = TRUE;
        m_inst.m_books.emplace_back(CString("guide"), CString(m_folder));
        theShownUrls.clear();
        theViewerAnswer = TRUE;
        m_previousHook = lxSetOpenDocumentHook(RecordUrl);
    }
    void TearDown() override {
        // This also runs after tests in which the server never started, so lxShutdown has to cope
        // with that.
        lxSetOpenDocumentHook(m_previousHook);
        lxShutdown();
    }

    // The URL of "page" or "page#anchor" in the book.
    std::string Url(const std::string& target) const {
        // The anchor is split off before the path is encoded, because lxFileUrl would turn its "#"
        // into "%23". It is appended as it stands, so a target has to carry an anchor that is
        // already encoded, such as "#a%20b".
        const size_t hash = target.find('#');
        const std::string anchor = hash == std::string::npos ? "" : target.substr(hash);
        return lxFileUrl(CString(m_folder + "/" + target.substr(0, hash))).str() + anchor;
    }

    TempDir m_tmp;
    std::string m_folder;
    CVokInstallation m_inst;
    LxOpenDocumentHook m_previousHook = nullptr;
};

struct TagCase {
    const char* tag;
    int status;
    const char* target; // page and anchor inside the book, for LX_STATUS_OK
};

TEST_F(LxTest, ResolvesTagsToPagesAndAnchors) {
    ASSERT_EQ(lxInitForInstallation(m_inst), 1);
    // The book's own name and an empty tag both open the index page. "forms" is not in the tags
    // file and is found as the page forms.html. "gone" is listed but its page is absent, which
    // gives a different status from "nothing", which is neither listed nor a page.
    const TagCase cases[] = {
        {"guide", LX_STATUS_OK, "index.html"},
        {"", LX_STATUS_OK, "index.html"},
        {"keygrid", LX_STATUS_OK, "forms.html#key"}, // tags file, letter case ignored
        {" KEYGRID ", LX_STATUS_OK, "forms.html#key"},
        {"start", LX_STATUS_OK, "index.html"},
        {"forms", LX_STATUS_OK, "forms.html"},
        {"forms.html", LX_STATUS_OK, "forms.html"},
        {"forms#other", LX_STATUS_OK, "forms.html#other"},
        {"forms#a b", LX_STATUS_OK, "forms.html#a%20b"},
        {"gone", LX_STATUS_MISSING_PAGE, nullptr},
        {"escape", LX_STATUS_UNKNOWN_TAG, nullptr},
        {"nothing", LX_STATUS_UNKNOWN_TAG, nullptr},
        {"../secret", LX_STATUS_UNKNOWN_TAG, nullptr},
        {".hidden", LX_STATUS_UNKNOWN_TAG, nullptr},
        {"sub/forms", LX_STATUS_UNKNOWN_TAG, nullptr},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // Without this the size check below would also count the URLs of earlier cases.
        theShownUrls.clear();
        int nStatus = -1;
        const int nResult = lxShowTag("guide", c.tag, 0, 0, 0, &nStatus);
        EXPECT_EQ(nStatus, c.status);
        EXPECT_EQ(nResult != 0, c.status == LX_STATUS_OK);
        if (c.status == LX_STATUS_OK) {
            ASSERT_EQ(theShownUrls.size(), 1u);
            EXPECT_EQ(theShownUrls[0], Url(c.target));
        } else {
            // A tag that fails must not reach the viewer at all.
            EXPECT_TRUE(theShownUrls.empty());
        }
    }
}

TEST_F(LxTest, HookGetsAnEncodedFileUrl) {
    ASSERT_EQ(lxInitForInstallation(m_inst), 1);
    int nStatus = -1;
    ASSERT_TRUE(lxShowTag("guide", "KeyGrid", 0, 0, 0, &nStatus));
    ASSERT_EQ(theShownUrls.size(), 1u);
    // The URL is written out by hand here, because an expectation built with lxFileUrl would
    // repeat any encoding mistake. This relies on the temporary folder's path having nothing to
    // encode.
    EXPECT_EQ(theShownUrls[0], "file://" + m_tmp.path() + "/my%20docs/guide/forms.html#key");
    // Encoding works on UTF-8 bytes, so the one letter é becomes the two groups %C3%A9, while the
    // slashes stay as separators.
    EXPECT_EQ(lxFileUrl(CString("/a b/é#%?.html")), "file:///a%20b/%C3%A9%23%25%3F.html");
}

TEST_F(LxTest, FailuresReportTheirStatusAndShowNothing) {
    int nStatus = -1;
    // The server has not been started yet, so even a valid book and tag fail.
    EXPECT_FALSE(lxShowTag("guide", "guide", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_NOT_RUNNING);

    ASSERT_EQ(lxInitForInstallation(m_inst), 1);
    EXPECT_FALSE(lxShowTag("other", "other", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_UNKNOWN_BOOK);
    EXPECT_FALSE(lxShowTag(nullptr, "guide", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_BAD_ARGUMENT);
    EXPECT_FALSE(lxShowTag("guide", nullptr, 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_BAD_ARGUMENT);
    // The status pointer may be null; the call must still fail quietly.
    EXPECT_FALSE(lxShowTag("guide", "nothing", 0, 0, 0, nullptr)); // no status wanted
    EXPECT_TRUE(theShownUrls.empty());

    // From here on the tag resolves and the viewer is what fails. The single recorded URL shows
    // that the hook was called this time.
    theViewerAnswer = FALSE;
    EXPECT_FALSE(lxShowTag("guide", "guide", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_VIEWER_FAILED);
    EXPECT_EQ(theShownUrls.size(), 1u);

    // A null hook means that there is no viewer, which has its own status. TearDown restores the
    // earlier hook afterwards.
    lxSetOpenDocumentHook(nullptr);
    EXPECT_FALSE(lxShowTag("guide", "guide", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_NO_VIEWER);
    // The loop needs the status values to run without gaps from LX_STATUS_OK to
    // LX_STATUS_VIEWER_FAILED. The value -1 is no status, so its text is the fallback that no real
    // status may share.
    for (int n = LX_STATUS_OK; n <= LX_STATUS_VIEWER_FAILED; ++n) {
        EXPECT_STRNE(lxStatusText(n), lxStatusText(-1)) << n;
    }
}

TEST_F(LxTest, BooksWithoutIndexPageDoNotStartTheServer) {
    // The page forms.html is still there, but a folder without index.html does not count as a
    // book, and with no book left the server does not run.
    std::filesystem::remove(m_folder + "/index.html");
    EXPECT_EQ(lxInitForInstallation(m_inst), 0);
    int nStatus = -1;
    EXPECT_FALSE(lxShowTag("guide", "forms", 0, 0, 0, &nStatus));
    EXPECT_EQ(nStatus, LX_STATUS_NOT_RUNNING);
}

TEST_F(LxTest, InstalledBooksLiveUnderShareDoc) {
    CVokInstallation installed;
    installed.m_strRoot = CString(m_tmp.path() + "/prefix");
    // An installed book takes its name from the folder above "manual". The folder "other" has no
    // manual/index.html and is passed over.
    WriteFile(m_tmp.path() + "/prefix/share/doc/vok/manual/index.html", "vok");
    WriteFile(m_tmp.path() + "/prefix/share/doc/other/README", "not a book");
    ASSERT_EQ(lxInitForInstallation(installed), 1);
    EXPECT_EQ(lxGetBookFolder("vok"), m_tmp.path() + "/prefix/share/doc/vok/manual");
    // An unknown book gives an empty string rather than an error.
    EXPECT_EQ(lxGetBookFolder("other"), "");
    EXPECT_EQ(lxGetBookFolder("guide"), ""); // the build tree's books do not count here
    CString strUrl;
    EXPECT_EQ(lxResolveTag("vok", "vok", strUrl), LX_STATUS_OK);
    EXPECT_EQ(strUrl, lxFileUrl(CString(m_tmp.path() + "/prefix/share/doc/vok/manual/index.html")));
}

TEST(LxProgram, FakedInstallationShowsItsOwnManual) {
    TempDir tmp;
    WriteFile(tmp.path() + "/share/doc/vok/manual/index.html", "<h1>Vok</h1>");
    CopyExecutable(VOK_SERVICES_PROBE, tmp.path() + "/bin/vok");
    int status = -1;
    const std::string out = RunProgram({tmp.path() + "/bin/vok", "show", "vok", "vok"}, &status);
    EXPECT_EQ(status, 0);
    // The url line comes first because the hook prints while the tag is being shown, and the probe
    // prints the other two lines after that.
    EXPECT_EQ(out,
              "url " +
                  std::string(lxFileUrl(CString(tmp.path() + "/share/doc/vok/manual/index.html"))) +
                  "\ninit 1\nstatus 0\n");
}

TEST(LxProgram, FakedInstallationWithoutManualFailsToStart) {
    TempDir tmp;
    CopyExecutable(VOK_SERVICES_PROBE, tmp.path() + "/bin/vok");
    const std::string out = RunProgram({tmp.path() + "/bin/vok", "show", "vok", "vok"}, nullptr);
    // No url line may appear, since the hook is never reached. The probe exits with 0 in this case
    // too, so its output is the thing to compare.
    EXPECT_EQ(out, "init 0\nstatus " + std::to_string(LX_STATUS_NOT_RUNNING) + "\n");
}

// The manual that ships with Vok, found from this build tree.
class ManualTest : public testing::Test {
protected:
    void SetUp() override {
        const char* const args[] = {"vok.exe"};
        DWORD dwSession = 0;
        // A fatal failure in SetUp makes the framework skip the test body, so a test that runs can
        // rely on m_folder.
        ASSERT_EQ(lxInit(1, args, &dwSession), 1);
        m_folder = lxGetBookFolder("vok").str();
    }
    void TearDown() override { lxShutdown(); }

    static std::vector<std::string> Pages(const std::string& folder) {
        std::vector<std::string> pages;
        // Subfolders are not searched, and the order of the pages is unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".html") {
                pages.push_back(entry.path().filename().string());
            }
        }
        return pages;
    }
    static std::set<std::string> Ids(const std::string& html) {
        std::set<std::string> ids;
        // The white space before "id" keeps attributes such as data-id from matching. Ids in
        // single quotes are not seen.
        const std::regex id("\\sid=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), id);
             it != std::sregex_iterator(); ++it) {
            ids.insert((*it)[1]);
        }
        return ids;
    }

    std::string m_folder;
};

TEST_F(ManualTest, BookVokIsTheSourceManualInTheBuildTree) {
    EXPECT_EQ(m_folder, VOK_SOURCE_DIR "/docs/manual");
    CString strUrl;
    EXPECT_EQ(lxResolveTag("vok", "vok", strUrl), LX_STATUS_OK);
    EXPECT_EQ(strUrl, lxFileUrl(CString(m_folder + "/index.html")));
}

TEST_F(ManualTest, WebPageDefaultsResolveWithoutTheServer) {
    // Finding a topic's URL reads the books without a running server, whereas lxResolveTag refuses
    // once the server has stopped.
    lxShutdown();
    for (const char* tag : {"support", "training", "community"}) {
        SCOPED_TRACE(tag);
        CString strUrl;
        ASSERT_EQ(lxFindTopicUrl("vok", tag, strUrl), LX_STATUS_OK);
        EXPECT_EQ(strUrl, lxFileUrl(CString(m_folder + "/" + tag + ".html")));
    }
    CString strUrl;
    EXPECT_EQ(lxResolveTag("vok", "support", strUrl), LX_STATUS_NOT_RUNNING);
    EXPECT_EQ(lxFindTopicUrl("vok", "no-such-topic", strUrl), LX_STATUS_UNKNOWN_TAG);
}

// The seam's installation stands for the running one until the server stops, so that tests can
// play an installation without its manual.
TEST_F(ManualTest, WebPageDefaultsReadTheSeamsInstallationUntilShutdown) {
    CVokInstallation bare;
    bare.m_strRoot = "/nonexistent-vok-root";
    // The start fails, yet the bare installation stays in force, so the next lookup finds no book
    // "vok".
    EXPECT_EQ(lxInitForInstallation(bare), 0);
    // A recognisable value shows that a failed lookup leaves the output string alone.
    CString strUrl = "unchanged";
    EXPECT_EQ(lxFindTopicUrl("vok", "support", strUrl), LX_STATUS_UNKNOWN_BOOK);
    EXPECT_EQ(strUrl, "unchanged");
    lxShutdown();
    EXPECT_EQ(lxFindTopicUrl("vok", "support", strUrl), LX_STATUS_OK);
}

TEST_F(ManualTest, EveryTagResolvesToAPageAndAnchorThatExist) {
    std::istringstream tags(ReadFile(m_folder + "/tags"));
    std::string line;
    int nTags = 0;
    while (std::getline(tags, line)) {
        std::istringstream fields(line);
        std::string tag;
        std::string target;
        // Blank lines and lines with a single word fail the extraction. When it succeeds the tag
        // is not empty, so looking at its first character is valid.
        if (!(fields >> tag >> target) || tag[0] == '#') {
            continue;
        }
        SCOPED_TRACE(tag);
        ++nTags;
        CString strUrl;
        ASSERT_EQ(lxResolveTag("vok", tag.c_str(), strUrl), LX_STATUS_OK);
        const size_t hash = target.find('#');
        if (hash != std::string::npos) {
            // The page is joined to the folder as written, so a target with an anchor has to name
            // the file in full, with its extension.
            const std::string page = target.substr(0, hash);
            EXPECT_TRUE(Ids(ReadFile(m_folder + "/" + page)).count(target.substr(hash + 1)))
                << target;
        }
    }
    // ReadFile gives empty text for a file it cannot open, so without this count a missing tags
    // file would pass.
    EXPECT_GT(nTags, 0);
    // These tags have to resolve whether or not the tags file lists them.
    for (const char* tag : {"support", "training", "community", "tutorial"}) {
        CString strUrl;
        EXPECT_EQ(lxResolveTag("vok", tag, strUrl), LX_STATUS_OK) << tag;
    }
}

TEST_F(ManualTest, PagesLinkOnlyToLocalPagesAndAnchorsThatExist) {
    const std::regex ref("(href|src)=\"([^\"]*)\"");
    for (const std::string& page : Pages(m_folder)) {
        SCOPED_TRACE(page);
        const std::string html = ReadFile(m_folder + "/" + page);
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_NE(html.find("<!DOCTYPE html>"), std::string::npos);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), ref);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[2];
            SCOPED_TRACE(target);
            EXPECT_EQ(target.find("://"), std::string::npos) << "no outside resources";
            if (target.starts_with("../")) {
                continue; // beside the book: docs/file-format.md, installed next to the manual
            }
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            // A link such as "#key" has no file part and points into the page that contains it.
            const std::string path = file.empty() ? m_folder + "/" + page : m_folder + "/" + file;
            ASSERT_TRUE(std::filesystem::exists(path));
            // Anchors are looked up in HTML pages only; for other files it is enough that they
            // exist.
            if (hash != std::string::npos && path.ends_with(".html")) {
                EXPECT_TRUE(Ids(ReadFile(path)).count(target.substr(hash + 1)));
            }
        }
    }
}

} // namespace
