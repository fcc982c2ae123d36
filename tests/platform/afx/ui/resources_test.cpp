/*
 * Checks how string, dialog, menu, toolbar and accelerator resources are looked up: first in the
 * host's tables, installed by InstallTestApp, then in the tables of two extension modules in the
 * order they were set up. A test starts with the host alone and calls LoadExtensions when it needs
 * the rest of the chain. The module chain and the set resource handle outlast a test object, so
 * TearDown undoes both. Texts differ between modules, so the text that comes back shows which
 * module answered.
 */
#include <gtest/gtest.h>

#include "test_app.h"

namespace {

// The overlaps are deliberate: IDS_SHARED also exists in the host and 501 also exists in the
// second extension, while 500 is in this table alone.
const AFX_STRING_ENTRY kExtStrings[] = {
    {IDS_SHARED, "extension version"},
    {500, "only in the first extension"},
    {501, "first"},
};
const AFX_STRING_ENTRY kExt2Strings[] = {
    {501, "second"},
    {502, "only in the second extension"},
};
const AFX_DLGITEM kExtItems[] = {
    {"OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 5, 40, 14}};
const AFX_DLGTEMPLATE kExtDialogs[] = {{600, WS_POPUP | WS_CAPTION, 0, 0, 0, 60, 30,
                                        "From the extension", "MS Sans Serif", 8, kExtItems}};
const AFX_RESOURCE_TABLE kExtResources = {kExtDialogs, kExtStrings, {}, {}, {}};
const AFX_RESOURCE_TABLE kExt2Resources = {{}, kExt2Strings, {}, {}, {}};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTestApp(); }
    void TearDown() override {
        // This also runs after tests that never called LoadExtensions or that already terminated
        // m_first, so termination has to accept a module in either state.
        AfxTermExtensionModule(m_first);
        AfxTermExtensionModule(m_second);
        AfxSetResourceHandle(nullptr);
    }
    void LoadExtensions() {
        ASSERT_TRUE(
            AfxInitExtensionModule(m_first, AfxRegisterModule("first-ext", &kExtResources)));
        // The object is created for its effect on the module chain, so the pointer is not kept.
        // Setting up the first extension before the second is what makes 501 resolve to "first".
        new CDynLinkLibrary(m_first);
        ASSERT_TRUE(
            AfxInitExtensionModule(m_second, AfxRegisterModule("second-ext", &kExt2Resources)));
        new CDynLinkLibrary(m_second);
    }
    static CString Load(UINT nID) {
        CString s;
        if (!s.LoadString(nID)) {
            return "<none>";
        }
        return s;
    }

    AFX_EXTENSION_MODULE m_first;
    AFX_EXTENSION_MODULE m_second;
};

TEST_F(ResourcesTest, StringsComeFromTheHostFirstThenTheExtensionsInRegistrationOrder) {
    LoadExtensions();
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {IDS_GREETING, "Hello from the host"}, {IDS_SHARED, "host version"},
        {500, "only in the first extension"},  {501, "first"},
        {502, "only in the second extension"}, {503, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Load(c.id), c.text);
    }
    EXPECT_EQ(AfxFindResourceHandle(500, RT_STRING), m_first.hModule);
    EXPECT_EQ(AfxFindResourceHandle(IDS_SHARED, RT_STRING), AfxGetHostModule());
    EXPECT_EQ(AfxGetExtensionModules().size(), 2u);
}

TEST_F(ResourcesTest, TerminatingAnExtensionTakesItsResourcesOutOfTheChain) {
    LoadExtensions();
    AfxTermExtensionModule(m_first);
    EXPECT_EQ(Load(500), "<none>");
    // With the first extension gone, 501 falls through to the second one's entry.
    EXPECT_EQ(Load(501), "second");
    EXPECT_EQ(AfxGetExtensionModules().size(), 1u);
}

TEST_F(ResourcesTest, ASetResourceHandleIsSearchedBeforeTheHost) {
    LoadExtensions();
    AfxSetResourceHandle(m_first.hModule);
    EXPECT_EQ(Load(IDS_SHARED), "extension version");
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(Load(IDS_SHARED), "host version");
}

TEST_F(ResourcesTest, DialogsFromAnExtensionAreFoundAndCreated) {
    EXPECT_EQ(AfxFindDialogTemplate(600), nullptr);
    LoadExtensions();
    const AFX_DLGTEMPLATE* tpl = AfxFindDialogTemplate(600);
    ASSERT_NE(tpl, nullptr);
    EXPECT_STREQ(tpl->lpszCaption, "From the extension");
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(600));
    EXPECT_NE(dlg.GetDlgItem(IDOK), nullptr);
    dlg.DestroyWindow();
    // A lookup in a named module does not fall back to the host, which does have IDD_TEST_DIALOG.
    EXPECT_EQ(AfxFindDialogTemplate(m_first.hModule, IDD_TEST_DIALOG), nullptr);
}

TEST_F(ResourcesTest, MenusToolBarsAndAcceleratorsAreTables) {
    const AFX_MENU_TEMPLATE* menu = AfxFindMenuTemplate(IDR_TEST_MENU);
    ASSERT_NE(menu, nullptr);
    // The count includes the closing MF_END entry: popup, New, separator, Exit, end.
    ASSERT_EQ(menu->items.size(), 5u);
    EXPECT_EQ(menu->items[0].nFlags, MF_POPUP);
    EXPECT_EQ(menu->items[1].nID, ID_FILE_NEW);
    EXPECT_EQ(menu->items[4].nFlags, MF_END);
    const AFX_TOOLBAR_TEMPLATE* bar = AfxFindToolBarTemplate(IDR_TEST_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttons.size(), 3u);
    EXPECT_EQ(bar->buttons[1].nID, ID_SEPARATOR);
    EXPECT_EQ(AfxFindMenuTemplate(IDR_TEST_TOOLBAR), nullptr);

    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WND, "acc", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    HACCEL acc = LoadAccelerators(nullptr, IDR_TEST_ACCEL);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(LoadAccelerators(nullptr, 9999), nullptr);
    MSG f5{wnd.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &f5), 1);
    // The F5 entry carries ID_TEST_COMMAND, whose handler raises m_nCommands, so the command has
    // already run when TranslateAccelerator returns.
    EXPECT_EQ(wnd.m_nCommands, 1);
    MSG f6{wnd.m_hWnd, WM_KEYDOWN, VK_F5 + 1, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &f6), 0);
    MSG ctrlN{wnd.m_hWnd, WM_KEYDOWN, 'N', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &ctrlN), 0) << "Ctrl is not held";
    MSG up{wnd.m_hWnd, WM_KEYUP, VK_F5, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &up), 0);
    wnd.DestroyWindow();
}

} // namespace
