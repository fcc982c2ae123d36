/*
 * Checks how the forms in the editor's right-hand pane share out their space as the window grows
 * and shrinks. SetUp opens an example table in a shown window; a test then resizes the frame,
 * selects a tree item and measures the form which that selection brings up. Places supplies the
 * rectangles, TemplateHeight the heights they started from, and ExpectFilled judges a whole
 * layout. Selection has to come before Form or Places, because both read whatever the pane holds
 * at that moment.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "afx/ui/resources.h"
#include "editor_test_env.h"
#include "grid/grid_wnd.h"
#include "vok/grids/props_ctrl.h"
#include "vok/resources/resource.h"
#include "vok/views/form_view.h"

namespace {

// One form to measure: the name ends up in picture names and in the test's suffix, and the
// selection is the tree path that brings the form up.
struct LayoutCase {
    const char* name;
    const char* selection;
    std::vector<int> growing; // the grids that take the height, in equal shares
};

const LayoutCase kForms[] = {
    {"header", "RES_0603/Header", {IDC_VOK_KEY_GRID, IDC_VOK_INJECTED_GRID, IDC_VOK_GLOBAL_GRID}},
    {"part-rows", "RES_0603/Part Rows", {IDC_VOK_ROW_PART_ROWS}},
    {"row-properties", "RES_0603/Part Rows/RES_0603_SMD-10,1%", {IDC_VOK_ROW_PROPS}},
};

class FormLayout : public EditorTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Sizes are measured in real pixels, so the window has to be on screen before a test resizes
    // it. A fatal failure here makes googletest skip the test body.
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_NE(Open(Example("resistors.vok")), nullptr);
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Looked up afresh on each call because the pane's view depends on the tree selection; the
    // cast gives null when the pane holds something other than a CFormView.
    CFormView* Form() const {
        return dynamic_cast<CFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Every control of the form by its window, in the form's own coordinates.
    std::map<CWnd*, CRect> Places() const {
        std::map<CWnd*, CRect> places;
        for (CWnd* child = Form()->GetTopWindow(); child != nullptr;
             child = child->GetNextWindow()) {
            CRect rect;
            child->GetWindowRect(&rect);
            // GetWindowRect answers in screen coordinates; converting them lets rectangles taken
            // at different frame sizes be compared.
            Form()->ScreenToClient(&rect);
            places[child] = rect;
        }
        return places;
    }
    void Resize(int width, int height) {
        Frame()->MoveWindow(0, 0, width, height, TRUE);
        Pump();
    }
    // The height the template gives control nID.
    int TemplateHeight(int nID) const {
        const AFX_DLGTEMPLATE* dialog = AfxFindDialogTemplate(Form()->GetTemplateID());
        for (const AFX_DLGITEM& item : dialog->items) {
            if (static_cast<int>(item.nID) == nID) {
                // The template stores dialog units, so the item's rectangle is mapped to pixels
                // before its height can be set against a measured one.
                CRect units(item.x, item.y, item.x + item.cx, item.y + item.cy);
                Form()->MapDialogRect(&units);
                return units.Height();
            }
        }
        ADD_FAILURE() << "no control " << nID;
        return 0;
    }
    bool Grows(CWnd* control) const {
        const std::vector<int>& growing = GetParam().growing;
        return std::find(growing.begin(), growing.end(), control->GetDlgCtrlID()) != growing.end();
    }
    // No two controls overlap, and the last one keeps the template's margin to the form's
    // bottom: nothing is clipped, nothing wasted.
    void ExpectFilled(const std::map<CWnd*, CRect>& places, int margin) {
        // Grows to the lowest bottom edge of all controls, which the margin check after the loops
        // needs.
        int bottom = 0;
        for (const auto& [a, ra] : places) {
            bottom = std::max(bottom, static_cast<int>(ra.bottom));
            for (const auto& [b, rb] : places) {
                const bool apart = ra.right <= rb.left || rb.right <= ra.left ||
                                   ra.bottom <= rb.top || rb.bottom <= ra.top;
                // Comparing the pointers visits each pair once and leaves out a control paired
                // with itself. Edges that merely touch count as apart: a right edge of 100 beside
                // a left edge of 100 is no overlap.
                if (a < b && !apart) {
                    ADD_FAILURE() << "controls " << a->GetDlgCtrlID() << " and "
                                  << b->GetDlgCtrlID() << " overlap";
                }
            }
        }
        EXPECT_EQ(Form()->GetScrollArea()->viewport()->height() - bottom, margin);
        EXPECT_FALSE(Form()->GetScrollArea()->verticalScrollBar()->isVisible());
    }
};

// Taller than its template, a form's grids take the extra height in equal shares; shorter, they
// give it back down to a few rows each before the form scrolls. The controls below a grid move
// with it and keep their heights.
TEST_P(FormLayout, GridsTakeTheHeightThePaneHasAndGiveItBack) {
    const LayoutCase& c = GetParam();
    Resize(1400, 900);
    Select(c.selection);
    ASSERT_NE(Form(), nullptr);
    const int templateHeight = static_cast<int>(Form()->GetTotalSize().cy);
    const std::map<CWnd*, CRect> tall = Places();
    int lowest = 0;
    for (const auto& [control, rect] : tall) {
        lowest = std::max(lowest, static_cast<int>(rect.bottom));
    }
    // With 300 spare pixels the header's three grids should gain 100 each, and a form with one
    // growing grid all 300.
    const int extra = Form()->GetScrollArea()->viewport()->height() - templateHeight;
    ASSERT_GT(extra, 100) << "the case must show growth";
    // Measured in the tall layout and used again at 800 by 600, so the smaller layout has to end
    // at the same distance from the pane's bottom.
    const int margin = Form()->GetScrollArea()->viewport()->height() - lowest;
    EXPECT_GT(margin, 0);
    int grown = 0;
    for (int nID : c.growing) {
        const int by = tall.at(Form()->GetDlgItem(nID)).Height() - TemplateHeight(nID);
        // One pixel of tolerance covers the remainder of the division: 301 spare pixels over three
        // grids give shares of 100 and one of 101. The sum checked afterwards must still be exact.
        EXPECT_NEAR(by, extra / static_cast<int>(c.growing.size()), 1) << nID;
        grown += by;
    }
    EXPECT_EQ(grown, extra) << "the grids take all of it";
    ExpectFilled(tall, margin);
    Picture(Frame(), (std::string("layout-") + c.name + "-1400").c_str());

    Resize(800, 600);
    Picture(Frame(), (std::string("layout-") + c.name + "-800").c_str());
    const std::map<CWnd*, CRect> small = Places();
    for (const auto& [control, rect] : small) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        if (Grows(control)) {
            auto* grid = dynamic_cast<CGXGridWnd*>(control);
            ASSERT_NE(grid, nullptr);
            // The smaller of the two limits applies, so a grid whose template height is under four
            // rows need not grow to reach them. With rows of 20 pixels the floor is 80, or 60 for
            // a grid that is 60 high in its template.
            EXPECT_GE(rect.Height(),
                      std::min(TemplateHeight(control->GetDlgCtrlID()), 4 * grid->GetRowHeight(1)))
                << "a header and three rows stay";
        } else {
            EXPECT_EQ(rect.Height(), tall.at(control).Height());
        }
        EXPECT_EQ(rect.left, tall.at(control).left);
    }
    ExpectFilled(small, margin);

    Resize(1400, 900);
    for (const auto& [control, rect] : Places()) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        const CRect& before = tall.at(control);
        EXPECT_EQ(rect.top, before.top) << "back as it was at this size";
        EXPECT_EQ(rect.Height(), before.Height());
    }
}

// googletest accepts only letters, digits and underscores in a parameter's name, so "part-rows"
// becomes "part_rows".
INSTANTIATE_TEST_SUITE_P(Forms, FormLayout, ::testing::ValuesIn(kForms), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// Spare width goes to names and values; the key grid's Yes/No columns keep their widths.
TEST_F(FormLayout, SpareWidthGoesToNameAndValueColumns) {
    // This test runs without a parameter, so it must not call Grows, which reads GetParam.
    Resize(1400, 900);
    Select("RES_0603/Header");
    auto* keys = dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(IDC_VOK_KEY_GRID));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetColWidth(2), 75) << "Optional";
    EXPECT_EQ(keys->GetColWidth(4), 75) << "Add As Phys";
    EXPECT_GT(keys->GetColWidth(1), 250);
    // Both columns start at 100, so the differences are what each has gained; 340 beside 341
    // passes.
    EXPECT_NEAR(keys->GetColWidth(1) - 100, keys->GetColWidth(3) - 100, 1) << "equal shares";
    EXPECT_EQ(keys->GetColWidth(1) + keys->GetColWidth(2) + keys->GetColWidth(3) +
                  keys->GetColWidth(4),
              keys->GetGridRect().Width() - 1);

    Select("RES_0603/Part Rows");
    auto* rows = dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(IDC_VOK_ROW_PART_ROWS));
    ASSERT_NE(rows, nullptr);
    // Fixes the column count first, so that the loop below covers the whole row and its sum can be
    // held against the grid's width.
    ASSERT_EQ(rows->GetColCount(), 6u);
    int sum = 0;
    for (ROWCOL col = 1; col <= 6; ++col) {
        sum += rows->GetColWidth(col);
        EXPECT_GT(rows->GetColWidth(col), 120) << col;
    }
    EXPECT_EQ(sum, rows->GetGridRect().Width() - 1) << "the part rows fill their grid";
}

} // namespace
