#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor_test_env.h"
#include "grid/grid_wnd.h"
#include "vok/grids/props_ctrl.h"
#include "vok/resources/resource.h"
#include "vok/views/form_view.h"

namespace {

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
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_NE(Open(Example("resistors.vok")), nullptr);
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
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
            Form()->ScreenToClient(&rect);
            places[child] = rect;
        }
        return places;
    }
    void Resize(int width, int height) {
        Frame()->MoveWindow(0, 0, width, height, TRUE);
        Pump();
    }
};

// Shorter than its template, a form stands as the template has it and scrolls; taller, its grids
// take the extra height in equal shares, the controls below them move down with them, nothing
// overlaps and the last control keeps the template's margin to the bottom.
TEST_P(FormLayout, GridsTakeTheHeightThePaneHasBeyondTheForm) {
    const LayoutCase& c = GetParam();
    Resize(500, 400);
    Select(c.selection);
    ASSERT_NE(Form(), nullptr);
    const std::map<CWnd*, CRect> small = Places();
    const int total = static_cast<int>(Form()->GetTotalSize().cy);
    int lowest = 0;
    for (const auto& [control, rect] : small) {
        lowest = std::max(lowest, static_cast<int>(rect.bottom));
    }
    const int margin = total - lowest;
    ASSERT_GE(margin, 0);

    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{800, 600}, {1400, 900}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Resize(width, height);
        Picture(Frame(), (std::string("layout-") + c.name + "-" + std::to_string(width)).c_str());
        const std::map<CWnd*, CRect> now = Places();
        const int visible = Form()->GetScrollArea()->viewport()->height();
        const int extra = std::max(0, visible - total);
        if (width == 1400) {
            ASSERT_GT(extra, 100) << "the case must show growth";
        }
        int grown = 0;
        for (int nID : c.growing) {
            CWnd* grid = Form()->GetDlgItem(nID);
            const int by = now.at(grid).Height() - small.at(grid).Height();
            EXPECT_NEAR(by, extra / static_cast<int>(c.growing.size()), 1) << nID;
            grown += by;
        }
        EXPECT_EQ(grown, extra) << "the grids take all of it";
        int bottom = 0;
        for (const auto& [control, rect] : now) {
            bottom = std::max(bottom, static_cast<int>(rect.bottom));
            const bool grows = std::find(c.growing.begin(), c.growing.end(),
                                         control->GetDlgCtrlID()) != c.growing.end();
            if (!grows) {
                EXPECT_EQ(rect.Height(), small.at(control).Height()) << control->GetDlgCtrlID();
            }
            EXPECT_GE(rect.top, small.at(control).top) << "nothing moves up";
        }
        if (extra > 0) {
            EXPECT_EQ(visible - bottom, margin) << "no space is wasted below the last control";
        }
        for (const auto& [a, ra] : now) {
            for (const auto& [b, rb] : now) {
                const bool apart = ra.right <= rb.left || rb.right <= ra.left ||
                                   ra.bottom <= rb.top || rb.bottom <= ra.top;
                if (a < b && !apart) {
                    ADD_FAILURE() << "controls " << a->GetDlgCtrlID() << " and "
                                  << b->GetDlgCtrlID() << " overlap";
                }
            }
        }
    }
    Resize(500, 400);
    for (const auto& [control, rect] : Places()) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        EXPECT_EQ(rect.top, small.at(control).top) << "back at the template's places";
        EXPECT_EQ(rect.Height(), small.at(control).Height());
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormLayout, ::testing::ValuesIn(kForms), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// Spare width goes to names and values; the key grid's Yes/No columns keep their widths.
TEST_F(FormLayout, SpareWidthGoesToNameAndValueColumns) {
    Resize(1400, 900);
    Select("RES_0603/Header");
    auto* keys = dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(IDC_VOK_KEY_GRID));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetColWidth(2), 75) << "Optional";
    EXPECT_EQ(keys->GetColWidth(4), 75) << "Add As Phys";
    EXPECT_GT(keys->GetColWidth(1), 250);
    EXPECT_NEAR(keys->GetColWidth(1) - 100, keys->GetColWidth(3) - 100, 1) << "equal shares";
    EXPECT_EQ(keys->GetColWidth(1) + keys->GetColWidth(2) + keys->GetColWidth(3) +
                  keys->GetColWidth(4),
              keys->GetGridRect().Width() - 1);

    Select("RES_0603/Part Rows");
    auto* rows = dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(IDC_VOK_ROW_PART_ROWS));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetColCount(), 6u);
    int sum = 0;
    for (ROWCOL col = 1; col <= 6; ++col) {
        sum += rows->GetColWidth(col);
        EXPECT_GT(rows->GetColWidth(col), 120) << col;
    }
    EXPECT_EQ(sum, rows->GetGridRect().Width() - 1) << "the part rows fill their grid";
}

} // namespace
