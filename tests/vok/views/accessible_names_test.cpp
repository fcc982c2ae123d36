/*
 * Checks that the editor's controls carry accessible names that say what they act on. With a
 * document open and the find bar showing, it selects one tree item after another, walks the
 * accessibility tree of the window and looks for the expected pairs of name and role. A second
 * walk over the form pane alone rejects buttons whose name is a single word.
 */
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMainWindow>
#include <QTest>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor_test_env.h"
#include "vok/resources/resource.h"

namespace {

using Named = std::pair<std::string, QAccessible::Role>;

// Every named element below iface in the accessibility tree, as assistive technology sees it.
void collect(QAccessibleInterface* iface, std::vector<Named>& out, int depth = 0) {
    // Children can be null, and the depth limit ends the walk if the tree is unexpectedly deep or
    // loops back on itself.
    if (iface == nullptr || depth > 40) {
        return;
    }
    // Elements with an empty name are recorded too, so an unnamed button reaches the checks below
    // instead of being passed over.
    out.emplace_back(iface->text(QAccessible::Name).toStdString(), iface->role());
    for (int i = 0; i < iface->childCount(); ++i) {
        collect(iface->child(i), out, depth + 1);
    }
}

// A tree path to select, with its levels separated by slashes, and the names and roles its form
// must then offer.
struct FormCase {
    const char* item;
    std::vector<Named> expected;
};

class AccessibleNames : public EditorTest {
protected:
    // Walks the tree afresh on each call, because selecting another item changes which form is
    // shown.
    std::vector<Named> Tree() {
        std::vector<Named> out;
        collect(QAccessible::queryAccessibleInterface(Frame()->GetMainWindow()->window()), out);
        return out;
    }
};

// The tree, each form's grids and buttons, and the find bar say what they act on.
TEST_F(AccessibleNames, ControlsAreNamedForWhatTheyActOn) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    QWidget* window = Frame()->GetMainWindow()->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Opens the find bar, whose controls are among the names expected with each form.
    Command(ID_VOK_FIND);
    const FormCase cases[] = {
        {"RES_0603/Header",
         {{"Key properties", QAccessible::Table},
          {"Add key property", QAccessible::Button},
          {"Delete key property", QAccessible::Button},
          {"Injected properties", QAccessible::Table},
          {"Add injected property", QAccessible::Button},
          {"Delete injected property", QAccessible::Button},
          {"Global properties", QAccessible::Table},
          {"Add global property", QAccessible::Button},
          {"Delete global property", QAccessible::Button}}},
        {"RES_0603/Part Rows",
         {{"Part rows", QAccessible::Table},
          {"Add part row", QAccessible::Button},
          {"Delete selected part rows", QAccessible::Button},
          {"Added properties of the row", QAccessible::Table},
          {"Add added property", QAccessible::Button},
          {"Delete added property", QAccessible::Button},
          {"Name the row by its keys", QAccessible::CheckBox}}},
        {"RES_0603/Part Rows/RES_0603_SMD-JUMPER",
         {{"Row properties", QAccessible::Table},
          {"Add row property", QAccessible::Button},
          {"Delete row property", QAccessible::Button}}},
    };
    const std::vector<Named> always = {{"Parts and rows", QAccessible::Tree},
                                       {"Find text", QAccessible::EditableText},
                                       {"Find next match", QAccessible::Button},
                                       {"Close the find bar", QAccessible::Button}};
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.item);
        Select(c.item);
        const std::vector<Named> tree = Tree();
        // The set merges repeated entries, so the count below is 1 when the pair is present,
        // however often it occurs. Name and role must both match exactly.
        const std::set<Named> names(tree.begin(), tree.end());
        for (const std::vector<Named>* list : {&c.expected, &always}) {
            for (const Named& want : *list) {
                EXPECT_EQ(names.count(want), 1u) << want.first << " (role " << want.second << ")";
            }
        }
        // A caption alone does not say what a form's button acts on.
        std::vector<Named> form;
        // Limits the walk to the pane that holds the form, so buttons elsewhere in the window are
        // not held to the rule below.
        collect(QAccessible::queryAccessibleInterface(
                    Frame()->GetSplitterWnd()->GetPane(0, 1)->GetQWidget()),
                form);
        for (const auto& [name, role] : form) {
            if (role == QAccessible::Button) {
                // A space stands for a name of more than one word: "Add" would fail, "Add part
                // row" passes. An empty name fails as well.
                EXPECT_NE(name.find(' '), std::string::npos)
                    << "button named only '" << name << "'";
            }
        }
    }
}

} // namespace
