#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "test_app.h"

namespace {

// Logs the input messages it gets and lets Qt handle each event, so a widget that ignores the
// event passes it on to its parent widget.
class CInputLogWnd : public CWnd {
public:
    std::vector<std::pair<UINT, WPARAM>> m_messages;
    int m_nPreTranslatedKeyDowns = 0;
    // Where the handler of the next key down sends a key of its own before it lets Qt go on,
    // as a handler that runs a modal dialog does.
    QWidget* m_pNestedKeyTarget = nullptr;

    int Count(UINT nMsg, WPARAM wParam) const {
        int n = 0;
        for (const auto& [msg, w] : m_messages) {
            n += msg == nMsg && w == wParam ? 1 : 0;
        }
        return n;
    }
    int Count(UINT nMsg) const {
        int n = 0;
        for (const auto& m : m_messages) {
            n += m.first == nMsg ? 1 : 0;
        }
        return n;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) {
            ++m_nPreTranslatedKeyDowns;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }

protected:
    LRESULT OnInput(WPARAM wParam, LPARAM) {
        const UINT nMsg = GetCurrentMessage()->message;
        m_messages.emplace_back(nMsg, wParam);
        if (nMsg == WM_KEYDOWN && m_pNestedKeyTarget != nullptr) {
            QWidget* target = std::exchange(m_pNestedKeyTarget, nullptr);
            QTest::keyClick(target, Qt::Key_F9);
        }
        return Default();
    }
    LRESULT OnContext(WPARAM, LPARAM) {
        m_messages.emplace_back(WM_CONTEXTMENU, 0);
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInputLogWnd, CWnd)
ON_MESSAGE(WM_KEYDOWN, OnInput)
ON_MESSAGE(WM_KEYUP, OnInput)
ON_MESSAGE(WM_CHAR, OnInput)
ON_MESSAGE(WM_LBUTTONDOWN, OnInput)
ON_MESSAGE(WM_LBUTTONUP, OnInput)
ON_MESSAGE(WM_CONTEXTMENU, OnContext)
END_MESSAGE_MAP()

// A derived class that adds nothing: its map is empty and chains to the base's.
class CPlainChildWnd : public CInputLogWnd {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainChildWnd, CInputLogWnd)
END_MESSAGE_MAP()

// A top-level window with an inner area made of two adopted Qt widgets, as a grid's view and
// its viewport are; neither of them handles keys, clicks or context menus.
class InputBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestApp();
        ASSERT_TRUE(m_top.CreateEx(0, AFX_WND, "top", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200,
                                   nullptr, nullptr));
        m_pView = new QWidget(m_top.GetQWidget());
        m_pView->setGeometry(10, 10, 200, 150);
        m_pViewport = new QWidget(m_pView);
        m_pViewport->setGeometry(5, 5, 150, 100);
        m_pViewport->setFocusPolicy(Qt::StrongFocus);
        m_top.AddInputWidget(m_pView);
        m_top.AddInputWidget(m_pViewport);
        m_top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_top.GetQWidget()));
        QApplication::setActiveWindow(m_top.GetQWidget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_top.GetQWidget()));
    }
    void TearDown() override {
        if (m_top.m_hWnd != nullptr) {
            m_top.DestroyWindow();
        }
    }
    void CreateChild() {
        ASSERT_TRUE(m_child.Create(AFX_WND, "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                   CRect(220, 20, 280, 80), &m_top, 5));
        m_child.GetQWidget()->setFocusPolicy(Qt::StrongFocus);
    }

    CInputLogWnd m_top;
    CPlainChildWnd m_child;
    QWidget* m_pView = nullptr;
    QWidget* m_pViewport = nullptr;
};

TEST_F(InputBridgeTest, AKeyIgnoredByInnerWidgetsIsOneMessageOfTheirWindow) {
    m_pViewport->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m_pViewport; }));
    struct Case {
        const char* name;
        QWidget* receiver;
    };
    const Case cases[] = {
        {"viewport", m_pViewport}, {"view", m_pView}, {"window widget", m_top.GetQWidget()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_top.m_messages.clear();
        m_top.m_nPreTranslatedKeyDowns = 0;
        QTest::keyClick(c.receiver, Qt::Key_F5);
        QTest::keyClick(c.receiver, Qt::Key_A);
        EXPECT_EQ(m_top.Count(WM_KEYDOWN, VK_F5), 1);
        EXPECT_EQ(m_top.Count(WM_KEYUP, VK_F5), 1);
        EXPECT_EQ(m_top.Count(WM_KEYDOWN, 'A'), 1);
        EXPECT_EQ(m_top.Count(WM_KEYUP, 'A'), 1);
        EXPECT_EQ(m_top.Count(WM_CHAR, 'a'), 1);
        EXPECT_EQ(m_top.Count(WM_CHAR), 1);
        EXPECT_EQ(m_top.m_nPreTranslatedKeyDowns, 2);
    }
}

TEST_F(InputBridgeTest, AKeyIgnoredByAChildWindowsWidgetIsTheChildsMessageOnly) {
    CreateChild();
    // With the focus on the child, and with the key sent to the child while the parent's
    // inner widget has the focus: the window that received the key has it, once.
    for (QWidget* focus : {m_child.GetQWidget(), m_pViewport}) {
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }));
        m_top.m_messages.clear();
        m_child.m_messages.clear();
        m_top.m_nPreTranslatedKeyDowns = 0;
        m_child.m_nPreTranslatedKeyDowns = 0;
        QTest::keyClick(m_child.GetQWidget(), Qt::Key_F6);
        EXPECT_EQ(m_child.Count(WM_KEYDOWN, VK_F6), 1);
        EXPECT_EQ(m_child.Count(WM_KEYUP, VK_F6), 1);
        EXPECT_EQ(m_top.Count(WM_KEYDOWN), 0);
        EXPECT_EQ(m_top.Count(WM_KEYUP), 0);
        // The press passes PreTranslateMessage once, from the child up to the top.
        EXPECT_EQ(m_child.m_nPreTranslatedKeyDowns, 1);
        EXPECT_EQ(m_top.m_nPreTranslatedKeyDowns, 1);
    }
}

TEST_F(InputBridgeTest, SuccessiveKeysToAChildAndToItsParentReachEachWindow) {
    CreateChild();
    m_pViewport->setFocus();
    QTest::keyPress(m_child.GetQWidget(), Qt::Key_F7);
    QTest::keyPress(m_top.GetQWidget(), Qt::Key_F7);
    QTest::keyRelease(m_child.GetQWidget(), Qt::Key_F7);
    QTest::keyRelease(m_top.GetQWidget(), Qt::Key_F7);
    EXPECT_EQ(m_child.Count(WM_KEYDOWN, VK_F7), 1);
    EXPECT_EQ(m_top.Count(WM_KEYDOWN, VK_F7), 1);
    EXPECT_EQ(m_child.Count(WM_KEYUP, VK_F7), 1);
    EXPECT_EQ(m_top.Count(WM_KEYUP, VK_F7), 1);
}

TEST_F(InputBridgeTest, AKeySentByAHandlerIsADeliveryOfItsOwn) {
    CreateChild();
    // The handler of the first key sends a key of its own while the first key's delivery goes
    // on (and offers it to the parent widgets afterwards): each key is one message of the
    // window it was sent to, in either direction between child and parent.
    struct Case {
        const char* name;
        CInputLogWnd* sender;
        QWidget* first;
        CInputLogWnd* other;
        QWidget* nested;
    };
    const Case cases[] = {
        {"parent to child", &m_top, m_pViewport, &m_child, m_child.GetQWidget()},
        {"child to parent", &m_child, m_child.GetQWidget(), &m_top, m_pViewport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_top.m_messages.clear();
        m_child.m_messages.clear();
        c.first->setFocus();
        c.sender->m_pNestedKeyTarget = c.nested;
        QTest::keyClick(c.first, Qt::Key_F8);
        EXPECT_EQ(c.sender->Count(WM_KEYDOWN, VK_F8), 1);
        EXPECT_EQ(c.sender->Count(WM_KEYUP, VK_F8), 1);
        EXPECT_EQ(c.sender->Count(WM_KEYDOWN, VK_F9), 0);
        EXPECT_EQ(c.other->Count(WM_KEYDOWN, VK_F8), 0);
        EXPECT_EQ(c.other->Count(WM_KEYDOWN, VK_F9), 1);
        EXPECT_EQ(c.other->Count(WM_KEYUP, VK_F9), 1);
    }
}

TEST_F(InputBridgeTest, AClickIgnoredByInnerWidgetsIsOneMessageOfItsWindow) {
    CreateChild();
    QTest::mouseClick(m_pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_EQ(m_top.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_top.Count(WM_LBUTTONUP), 1);
    ASSERT_EQ(m_top.m_messages.size(), 2u);
    QTest::mouseClick(m_pView, Qt::LeftButton, Qt::NoModifier, QPoint(180, 130));
    EXPECT_EQ(m_top.Count(WM_LBUTTONDOWN), 2);
    EXPECT_EQ(m_top.Count(WM_LBUTTONUP), 2);

    QTest::mouseClick(m_child.GetQWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(m_child.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_child.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(m_top.Count(WM_LBUTTONDOWN), 2) << "the parent does not get the child's click";
}

TEST_F(InputBridgeTest, AContextMenuIgnoredByInnerWidgetsIsOneMessageOfItsWindow) {
    for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        m_top.m_messages.clear();
        QContextMenuEvent e(reason, QPoint(20, 30), m_pViewport->mapToGlobal(QPoint(20, 30)));
        QApplication::sendEvent(m_pViewport, &e);
        EXPECT_EQ(m_top.Count(WM_CONTEXTMENU), 1) << reason;
    }
}

TEST_F(InputBridgeTest, EverySendIsANewDeliveryWhateverTheEventCarries) {
    CreateChild();
    // One event object, with no time stamp, sent to an inner widget, then to a widget that
    // contains it, then to the inner one again: three deliveries, each a message of the window
    // of the widget it was sent to. Neither the object's address nor its content ties one send
    // to another. (A click is the message of the window under the pointer, so its three sends
    // stay inside the top window.)
    QWidget* child = m_child.GetQWidget();
    QWidget* top = m_top.GetQWidget();
    const QPoint local(10, 10);
    struct Case {
        const char* name;
        UINT nMsg;
        QWidget* inner;
        QWidget* outer;
        // The messages of the child and of the top window after each send. An unhandled
        // context menu of the child goes up to the top window through the child's default
        // handling, as one more message of the top window.
        int childAfter[3];
        int topAfter[3];
    };
    const Case cases[] = {
        {"key", WM_KEYDOWN, child, top, {1, 1, 2}, {0, 1, 1}},
        {"context menu", WM_CONTEXTMENU, child, top, {1, 1, 2}, {1, 2, 3}},
        {"mouse", WM_LBUTTONDOWN, m_pViewport, m_pView, {0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_top.m_messages.clear();
        m_child.m_messages.clear();
        const QPoint global = c.inner->mapToGlobal(local);
        std::unique_ptr<QInputEvent> e;
        if (c.nMsg == WM_KEYDOWN) {
            e = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        } else if (c.nMsg == WM_CONTEXTMENU) {
            e = std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, local, global);
        } else {
            e = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(local),
                                              QPointF(global), Qt::LeftButton, Qt::LeftButton,
                                              Qt::NoModifier);
        }
        ASSERT_EQ(e->timestamp(), 0u);
        QWidget* receivers[] = {c.inner, c.outer, c.inner};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            e->setAccepted(false);
            QApplication::sendEvent(receivers[i], e.get());
            EXPECT_EQ(m_child.Count(c.nMsg), c.childAfter[i]);
            EXPECT_EQ(m_top.Count(c.nMsg), c.topAfter[i]);
        }
    }
}

TEST_F(InputBridgeTest, TheSameKeyTwiceInARowIsTwoMessages) {
    m_pViewport->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m_pViewport; }));
    // QTest builds both events at the same address and gives them the same content.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(m_pViewport, Qt::Key_F3);
    }
    EXPECT_EQ(m_top.Count(WM_KEYDOWN, VK_F3), 2);
    EXPECT_EQ(m_top.Count(WM_KEYUP, VK_F3), 2);
}

} // namespace
