/*
 * Shows a grid core and its Qt view in a real window and checks column layout, header painting,
 * row insertion, selection, copying and scrolling. Each test builds a Shown, changes the grid
 * through its own calls or through simulated mouse and key events, and reads the outcome back from
 * the grid, the view, its model or the clipboard. Grid rows and columns count from 1, with 0 for
 * the headers, while the Qt model and header sections count from 0, so many checks shift by one.
 * Sizes are read after Settle(), because layout work is posted and not finished when a setter
 * returns.
 */
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "grid/grid_core.h"
#include "grid/grid_view.h"

namespace {

// The width rule of the library's grids: the last column fills what the columns before it
// leave of the grid rectangle.
class LastColumnFillsGrid : public CGXGridCore {
public:
    // Columns other than the last get their normal width. The last one gets the remaining room but
    // never less than its normal width: in a 498 pixel rectangle after a column of 175 it becomes
    // 498 - 175 - 1 = 322.
    int GetColWidth(ROWCOL nCol) override {
        const int w = GetNormalColWidth(nCol);
        if (nCol != GetColCount()) {
            return w;
        }
        const QRect rect = GetGridRectPixels();
        const ROWCOL k = GetClientCol(nCol);
        // Client column 0 means the column is not in view. There is then no run of visible columns
        // before it to subtract, and k - 1 below would not name a column.
        if (k == 0) {
            return w;
        }
        // The sum stops at k - 1, so the column being measured is not part of it. It starts at
        // client column 0 to take in the row headers when they are shown.
        const int available = rect.width() - CalcSumOfClientColWidths(0, k - 1) - 1;
        return std::max(w, available);
    }
};

// Layouts and scroll bars settle over a few rounds of posted events.
void Settle() {
    // The number of rounds is fixed, with no condition checked. Work driven by timers needs a
    // timed wait instead, as in the auto scroll test.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// Owns the window and the grid by value and takes the grid type as a parameter, so a test can put
// in a subclass that overrides GetColWidth.
template <class Grid>
struct Shown {
    // The view is attached before Initialize(), and the window is shown last and waited for, so
    // that tests start with an exposed window. The check is an EXPECT because the fatal gtest
    // assertions return from the function and cannot be used in a constructor.
    explicit Shown(int width = 500, int height = 220) : view(new CGXGridView(&grid, &window)) {
        window.resize(width, height);
        view->setGeometry(0, 0, width, height);
        grid.AttachView(view);
        grid.Initialize();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The column must be 1 or more: column 1 is section 0, and column 0 belongs to the vertical
    // header.
    int SectionWidth(ROWCOL c) const { return view->horizontalHeader()->sectionSize(int(c) - 1); }
    // The order of these members matters. They are initialised from top to bottom, and the
    // initialiser of view takes the addresses of window and grid, so view has to come last.
    QWidget window;
    Grid grid;
    CGXGridView* view;
};

TEST(GridLayout, TheLastColumnFillsTheGridAndFollowsResizes) {
    Shown<LastColumnFillsGrid> s;
    s.grid.SetRowCount(3);
    s.grid.SetColCount(2);
    // Column 0 holds the row headers. With it hidden, column 1 is all that stands before the last
    // column, and the expected widths subtract only its 175 pixels and the 1 pixel of the width
    // rule.
    s.grid.HideCols(0, 0);
    s.grid.SetColWidth(1, 2, 175);
    Settle();

    const int gridWidth = s.grid.GetGridRectPixels().width();
    EXPECT_EQ(gridWidth, s.view->viewport()->width()) << "no row headers, no vertical scroll bar";
    EXPECT_EQ(s.SectionWidth(1), 175);
    EXPECT_EQ(s.SectionWidth(2), gridWidth - 175 - 1);
    EXPECT_FALSE(s.view->horizontalScrollBar()->isVisible());

    // More rows than fit: the vertical scroll bar takes its room from the last column.
    s.grid.SetRowCount(60);
    Settle();
    EXPECT_TRUE(s.view->verticalScrollBar()->isVisible());
    EXPECT_LT(s.grid.GetGridRectPixels().width(), gridWidth);
    EXPECT_EQ(s.SectionWidth(2), s.grid.GetGridRectPixels().width() - 175 - 1);
    EXPECT_FALSE(s.view->horizontalScrollBar()->isVisible());

    for (const int width : {700, 420, 300}) {
        SCOPED_TRACE(width);
        // The view sits in no layout, so it is resized directly and the window around it keeps its
        // size.
        s.view->resize(width, 220);
        Settle();
        const int w = s.grid.GetGridRectPixels().width();
        // At 300 at most 300 - 176 = 124 pixels remain, so the last column stays at its normal 175
        // and the columns together are wider than the grid.
        EXPECT_EQ(s.SectionWidth(2), std::max(175, w - 175 - 1));
    }
}

TEST(GridLayout, ALastColumnScrolledOutOfViewKeepsItsNormalWidth) {
    Shown<LastColumnFillsGrid> s(300);
    s.grid.SetRowCount(3);
    s.grid.SetColCount(4);
    s.grid.HideCols(0, 0);
    // Four columns of 120 start at 0, 120, 240 and 360, so in a view 300 wide the fourth begins
    // out of sight.
    s.grid.SetColWidth(1, 4, 120);
    Settle();
    EXPECT_EQ(s.grid.GetClientCol(4), 0u) << "column 4 starts beyond the right edge";
    EXPECT_EQ(s.SectionWidth(4), 120);
    EXPECT_EQ(s.grid.GetClientCol(1), 1u);
    EXPECT_EQ(s.grid.GetClientCol(2), 2u);

    // Scrolled to the right, the columns before the first in view are off screen, and the last
    // one, now on screen, fills what is left.
    s.grid.ScrollCellInView(1, 4);
    Settle();
    const ROWCOL left = s.grid.GetLeftCol();
    // The checks below need at least one column scrolled off to the left. Were left still 1,
    // column 1 would be in view and its client column would not be 0.
    ASSERT_GT(left, 1u);
    EXPECT_EQ(s.grid.GetClientCol(1), 0u);
    EXPECT_EQ(s.grid.GetClientCol(left), 1u);
    const ROWCOL k = s.grid.GetClientCol(4);
    ASSERT_GT(k, 0u);
    EXPECT_EQ(s.grid.GetClientColumn(k), 4u);
    // The k - 1 columns in view before the last are 120 wide each and the hidden column 0 adds
    // nothing. With k = 2 and a rectangle of 298 the last column gets 298 - 120 - 1 = 177.
    EXPECT_EQ(s.SectionWidth(4),
              std::max(120, s.grid.GetGridRectPixels().width() - int(k - 1) * 120 - 1));
}

TEST(GridLayout, ColumnWidthsComeFromGetColWidthAtEveryLayout) {
    // Counts the width requests and passes them on to the base class, so the layout itself is the
    // ordinary one.
    struct Counting : CGXGridCore {
        int asked = 0;
        int GetColWidth(ROWCOL nCol) override {
            ++asked;
            return CGXGridCore::GetColWidth(nCol);
        }
    };
    Shown<Counting> s;
    s.grid.SetRowCount(2);
    s.grid.SetColCount(3);
    Settle();
    // Reset only after the first layout has settled, so that the count covers just what the resize
    // causes.
    s.grid.asked = 0;
    s.view->resize(350, 200);
    Settle();
    // A lower bound, one request for each of the three columns, since a layout may ask for a width
    // more than once.
    EXPECT_GE(s.grid.asked, 3);
}

TEST(GridLayout, HeaderCellsShowTheirWeightAndColourAndHiddenColumnZeroHidesRowHeaders) {
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(2);
    s.grid.SetColCount(2);
    EXPECT_TRUE(s.view->verticalHeader()->isVisibleTo(&s.window));
    // Row 0 holds the column headers, so cell (0, 1) is what the model returns as horizontal
    // section 0, and (0, 2) is section 1.
    s.grid.SetStyleRange(
        CGXRange(0, 1),
        CGXStyle().SetValue("KEY").SetFont(CGXFont().SetWeight(700)).SetTextColor(0x00080808));
    s.grid.SetStyleRange(
        CGXRange(0, 2),
        CGXStyle().SetValue("INJ").SetFont(CGXFont().SetWeight(400)).SetTextColor(0x00080008));
    s.grid.HideCols(0, 0);
    EXPECT_FALSE(s.view->verticalHeader()->isVisibleTo(&s.window));

    QAbstractItemModel* model = s.view->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "KEY");
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(8, 0, 8));
    // The header draws the bold text with more ink than the same text in the normal weight.
    const auto ink = [&] {
        // Renders the header as it is now and counts the pixels of section 0 darker than mid grey,
        // so the result depends on real painting and not on the model's font role.
        const QImage image = s.view->horizontalHeader()->grab().toImage();
        const int width = s.view->horizontalHeader()->sectionSize(0);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    // Taken before the weight changes, because each call of ink() draws the header anew.
    const int bold = ink();
    s.grid.SetStyleRange(CGXRange(0, 1), CGXStyle().SetFont(CGXFont().SetWeight(400)));
    EXPECT_GT(bold, ink());
}

// A key property with an empty name has an empty column header, not the column's number.
TEST(GridLayout, AnEmptyHeaderTextShowsEmpty) {
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(2);
    s.grid.SetColCount(3);
    s.grid.SetStyleRange(CGXRange(0, 1), CGXStyle().SetValue("KEY"));
    s.grid.SetStyleRange(CGXRange(0, 2), CGXStyle().SetValue("7"));
    Settle();
    QHeaderView* header = s.view->horizontalHeader();
    // Remembered while two headers still have text, to compare with the height once all three are
    // empty.
    const int height = header->height();
    // Counts dark pixels in one column's section. The margin of 3 pixels on every side keeps the
    // border lines out, so that a header without text can be expected to give exactly 0.
    const auto ink = [&](ROWCOL c) {
        const QImage image = header->grab().toImage();
        const int left = header->sectionViewportPosition(int(c) - 1);
        const int width = header->sectionSize(int(c) - 1);
        int dark = 0;
        // Inside the section's borders.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = left + 3; x < left + width - 3; ++x) {
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(ink(1), 0);
    EXPECT_GT(ink(2), 0) << "a header whose text is a number";
    EXPECT_EQ(ink(3), 0) << "the empty header draws no text";
    // Section 2 is column 3, which was given no value. The default headerData of
    // QAbstractItemModel would return section + 1, here 3, so an empty string shows that the
    // number does not come through.
    EXPECT_EQ(s.view->model()->headerData(2, Qt::Horizontal).toString(), "");

    // The four arguments are top, left, bottom and right: row 0, columns 1 to 3.
    s.grid.SetStyleRange(CGXRange(0, 1, 0, 3), CGXStyle().SetValue(""));
    Settle();
    EXPECT_EQ(ink(1), 0);
    EXPECT_EQ(header->height(), height) << "empty headers keep the header row's height";
}

TEST(GridStructure, InsertingAndRemovingRowsKeepsCellsCurrentCellAndViewInStep) {
    Shown<CGXGridCore> s;
    s.grid.SetColCount(2);
    s.grid.SetRowCount(4);
    // Each row is labelled with its original number, so the values show where a row has moved to
    // after the insertions and removals.
    for (ROWCOL r = 1; r <= 4; ++r) {
        s.grid.SetValueRange(CGXRange(r, 1), std::to_string(r).c_str());
    }
    ASSERT_TRUE(s.grid.SetCurrentCell(3, 1));

    // Puts two empty rows before row 2. The column then reads 1, empty, empty, 2, 3, 4, so the row
    // labelled 3, which is the current one, moves from 3 to 5.
    EXPECT_TRUE(s.grid.InsertRows(2, 2));
    EXPECT_EQ(s.view->model()->rowCount(), 6);
    EXPECT_EQ(s.grid.GetValueRowCol(2, 1), "");
    EXPECT_EQ(s.grid.GetValueRowCol(5, 1), "3");
    ROWCOL r = 0, c = 0;
    s.grid.GetCurrentCell(r, c);
    EXPECT_EQ(r, 5u) << "the current cell stays on its row";
    ROWCOL col = 0;
    // The pointer form takes nullptr for a coordinate the caller does not want.
    EXPECT_TRUE(s.grid.GetCurrentCell(nullptr, &col));
    EXPECT_EQ(col, 1u);

    // With 6 rows, 7 is the last position accepted. After that there are 7 rows, so 9 would leave
    // a gap: the call is refused and the count stays as it was.
    EXPECT_TRUE(s.grid.InsertRows(7, 1)) << "one past the last appends";
    EXPECT_FALSE(s.grid.InsertRows(9, 1));
    EXPECT_EQ(s.grid.GetRowCount(), 7u);

    // The arguments are the first and the last row, not a count. Removing row 5 moves the row
    // labelled 4 up from 6 to 5, and the current position keeps its number.
    EXPECT_TRUE(s.grid.RemoveRows(5, 5));
    EXPECT_EQ(s.grid.GetValueRowCol(5, 1), "4");
    s.grid.GetCurrentCell(r, c);
    EXPECT_EQ(r, 5u) << "the row that took the removed row's place is current";
    EXPECT_EQ(s.view->currentIndex().row(), 4);

    EXPECT_TRUE(s.grid.RemoveRows(1, 6));
    EXPECT_EQ(s.grid.GetRowCount(), 0u);
    // With no rows left there is no cell to be current, and the call reports that by returning
    // false.
    EXPECT_FALSE(s.grid.GetCurrentCell(r, c));
    EXPECT_EQ(s.view->model()->rowCount(), 0);
}

TEST(GridSelection, SelectedRowsAndColumnsFallBackToTheCurrentCell) {
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(6);
    s.grid.SetColCount(4);
    s.view->setFocus();
    CRowColArray starts, ends;
    EXPECT_EQ(s.grid.GetSelectedRows(starts, ends), 0u) << "no current cell, no selection";

    // The centre of a cell is in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the view.
    const auto center = [&](ROWCOL r, ROWCOL c) { return s.view->CellRect(r, c).center(); };
    QTest::mouseClick(s.view->viewport(), Qt::LeftButton, {}, center(2, 3));
    ASSERT_EQ(s.grid.GetSelectedRows(starts, ends), 1u);
    EXPECT_EQ(starts[0], 2u);
    EXPECT_EQ(ends[0], 2u);
    // The last flag turns off the fallback to the current cell, and the one before it, when TRUE,
    // counts only rows selected as a whole. A click alone makes a current cell but no selection,
    // so nothing is left here.
    EXPECT_EQ(s.grid.GetSelectedRows(starts, ends, FALSE, FALSE), 0u);
    ASSERT_EQ(s.grid.GetSelectedCols(starts, ends), 1u);
    EXPECT_EQ(starts[0], 3u);

    // Dragging from the current cell selects the rectangle up to the mouse.
    QTest::mousePress(s.view->viewport(), Qt::LeftButton, {}, center(2, 1));
    QTest::mouseMove(s.view->viewport(), center(3, 2));
    QTest::mouseMove(s.view->viewport(), center(4, 2));
    QTest::mouseRelease(s.view->viewport(), Qt::LeftButton, {}, center(4, 2));
    ASSERT_EQ(s.grid.GetSelectedRows(starts, ends), 1u);
    EXPECT_EQ(starts[0], 2u);
    EXPECT_EQ(ends[0], 4u);
    ASSERT_EQ(s.grid.GetSelectedCols(starts, ends), 1u);
    EXPECT_EQ(starts[0], 1u);
    EXPECT_EQ(ends[0], 2u);
    EXPECT_TRUE(s.grid.IsCellSelected(3, 2));
    EXPECT_EQ(s.grid.GetSelectedRows(starts, ends, TRUE, FALSE), 0u) << "not whole rows";

    // Shift+arrows grow it; ranges come back sorted, the touching ones merged.
    QTest::keyClick(s.view, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(s.grid.GetSelectedRows(starts, ends), 1u);
    EXPECT_EQ(ends[0], 5u);
    s.grid.ClearSelection();
    s.grid.SelectRange(CGXRange(5, 2, 6, 2));
    s.grid.SelectRange(CGXRange().SetRows(1));
    s.grid.SelectRange(CGXRange(4, 4));
    // The selected rows are 5 to 6, then 1, then 4. Sorted, 4 touches 5 and joins it, which gives
    // 1 to 1 and 4 to 6.
    ASSERT_EQ(s.grid.GetSelectedRows(starts, ends), 2u);
    EXPECT_EQ(starts[0], 1u);
    EXPECT_EQ(ends[0], 1u);
    EXPECT_EQ(starts[1], 4u);
    EXPECT_EQ(ends[1], 6u);
    EXPECT_EQ(s.grid.GetSelectedRows(starts, ends, TRUE, FALSE), 1u) << "row 1 is a whole row";

    // FALSE as the second argument takes cells out of the selection. This range starts at column
    // 1, so it does not reach the header cell (1, 0) that selecting the whole row had included.
    s.grid.SelectRange(CGXRange(1, 1, 6, 4), FALSE);
    EXPECT_TRUE(s.grid.IsCellSelected(1, 0)) << "the header cell of the whole row stays";
    // The table range covers the header cells as well, so nothing stays selected. The fallback is
    // off in the check, or the current cell would be reported.
    s.grid.SelectRange(CGXRange().SetTable(), FALSE);
    EXPECT_EQ(s.grid.GetSelectedRows(starts, ends, FALSE, FALSE), 0u);
    QTest::mouseClick(s.view->viewport(), Qt::LeftButton, {}, center(5, 4));
    ASSERT_EQ(s.grid.GetSelectedRows(starts, ends), 1u);
    EXPECT_EQ(starts[0], 5u) << "a plain click drops the selection";
}

TEST(GridSelection, CopyPutsTheSelectedCellsOnTheClipboardAsTabSeparatedText) {
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(3);
    s.grid.SetColCount(3);
    s.grid.SetValueRange(CGXRange(0, 2), "Header");
    s.grid.SetValueRange(CGXRange(1, 2), "a");
    s.grid.SetValueRange(CGXRange(1, 3), "b\tc");
    s.grid.SetValueRange(CGXRange(2, 2), "say \"hi\"");
    s.grid.SetValueRange(CGXRange(2, 3), "\xc3\xa9");
    EXPECT_FALSE(s.grid.Copy()) << "nothing selected and no current cell";

    s.grid.SelectRange(CGXRange().SetCols(2, 3));
    // Cells are joined by tabs and each row ends with a newline, the last one too. A cell with a
    // tab or a quote is put in quotes and its inner quotes are doubled. Row 3 is empty and still
    // gives its one tab.
    EXPECT_EQ(s.grid.GetCopyText(), "a\t\"b\tc\"\n\"say \"\"hi\"\"\"\t\xc3\xa9\n\t\n")
        << "the header row is left out";
    EXPECT_TRUE(s.grid.Copy());
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("a\t\"b\tc\"\n\"say \"\"hi\"\"\"\t\u00e9\n\t\n"));

    s.grid.ClearSelection();
    s.grid.SetCurrentCell(1, 2);
    EXPECT_EQ(s.grid.GetCopyText(), "a\n") << "the current cell stands in";
}

// Rows and columns of several ranges: each copied row takes every selected column, in order,
// and the rows and columns between the ranges are left out.
TEST(GridSelection, CopyOfSeveralRangesGivesTheirCellsQuotedEscapedAndAsTheGridShowsThem) {
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(5);
    s.grid.SetColCount(5);
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: written in one piece, the F after \xb5 would become part of the number.
    const struct {
        ROWCOL row;
        ROWCOL col;
        const char* text;
    } cells[] = {
        {0, 1, "Header"},
        {1, 1, "plain"},
        {1, 3, "left out"},
        {1, 4, "tab\there"},
        {1, 5, "two\nlines"},
        {2, 1, "left out"},
        {3, 1, "cr\rx"},
        {3, 2, "say \"hi\""},
        {3, 4, "a&b<c>d"},
        {3, 5, "\xc3\xa9"},
        {4, 1,
         "\xb5"
         "F"},
        {4, 2, "\xe2\x82\xac"},
        {4, 5, "x"},
    };
    for (const auto& c : cells) {
        s.grid.SetValueRange(CGXRange(c.row, c.col), c.text);
    }
    s.grid.SelectRange(CGXRange(1, 1, 1, 2));
    // The two ranges give rows 1, 3 and 4 and columns 1, 2, 4 and 5, twelve cells in all. Cells
    // such as (1, 4) and (3, 1) are copied although neither range contains them, while row 2 and
    // column 3 are skipped.
    s.grid.SelectRange(CGXRange(3, 4, 4, 5));

    // (1,2) and (4,4) are empty; the Latin-1 micro sign of (4,1) is converted on its own, and
    // the UTF-8 cells beside it stay as they are.
    const std::string text = "plain\t\t\"tab\there\"\t\"two\nlines\"\n"
                             "\"cr\rx\"\t\"say \"\"hi\"\"\"\ta&b<c>d\t\xc3\xa9\n"
                             "\xc2\xb5"
                             "F\t\xe2\x82\xac\t\tx\n";
    // The HTML form escapes markup characters and quotes and turns a newline into a br tag. Tabs
    // and carriage returns pass unchanged, and the quoting of the text form is not applied.
    const std::string html =
        "<table>\n"
        "<tr><td>plain</td><td></td><td>tab\there</td><td>two<br>lines</td></tr>\n"
        "<tr><td>cr\rx</td><td>say &quot;hi&quot;</td><td>a&amp;b&lt;c&gt;d</td>"
        "<td>\xc3\xa9</td></tr>\n"
        "<tr><td>\xc2\xb5"
        "F</td><td>\xe2\x82\xac</td><td></td><td>x</td></tr>\n"
        "</table>\n";
    EXPECT_EQ(s.grid.GetCopyText().str(), text);
    EXPECT_EQ(s.grid.GetCopyHtml().str(), html);

    ASSERT_TRUE(s.grid.Copy());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString::fromStdString(text));
    EXPECT_EQ(data->html(), QString::fromStdString(html));
    CString foreign;
    EXPECT_FALSE(CGXGridCore::GetForeignClipboardText(foreign)) << "the copy is the grid's own";
    // Replacing the clipboard through Qt takes away the grid's own copy, so the same call now
    // succeeds and fills in the text.
    QApplication::clipboard()->setText(QString::fromStdString(text) + "more");
    ASSERT_TRUE(CGXGridCore::GetForeignClipboardText(foreign));
    EXPECT_EQ(foreign.str(), text + "more");
}

// Whatever bytes a cell holds, its copy is the text the grid shows for it.
TEST(GridSelection, CopyOfACellGivesTheTextTheGridShowsWhateverItsBytes) {
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"two-byte UTF-8", "\xc3\xa9t\xc3\xa9"},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80"},
        {"the last character", "\xf4\x8f\xbf\xbd"},
        {"a leading byte order mark", "\xef\xbb\xbf"
                                      "abc"},
        {"a byte order mark inside", "a\xef\xbb\xbf"
                                     "bc"},
        {"noncharacter U+FFFE", "a\xef\xbf\xbe"},
        {"noncharacter U+FDD0", "a\xef\xb7\x90"},
        {"noncharacter U+10FFFF", "\xf4\x8f\xbf\xbf"},
        {"overlong slash", "\xc0\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf"},
        {"a surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"a lead byte F5", "\xf5\x80\x80\x80"},
        {"cut short", "ab\xe2\x82"},
        {"a lone continuation byte", "a\x80"
                                     "b"},
        {"Latin-1 after UTF-8", "\xc3\xa9\xe9"},
        {"Latin-1 with markup", "<\xb0>"},
    };
    Shown<CGXGridCore> s;
    s.grid.SetRowCount(1);
    s.grid.SetColCount(1);
    s.grid.SetCurrentCell(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.grid.SetValueRange(CGXRange(1, 1), c.bytes);
        // The expected text is taken from the model and not written out per case, so the test ties
        // the copy to what is displayed without fixing how malformed bytes are to be shown.
        const QString shown = s.view->model()->data(s.view->model()->index(0, 0)).toString();
        const std::string utf8 = shown.toStdString();
        std::string escaped = utf8;
        // The search resumes at the position just replaced. That ends, because the inserted entity
        // contains neither of the two characters. Only these two are handled since no case holds
        // an ampersand or a quote.
        for (std::size_t at = 0; (at = escaped.find_first_of("<>", at)) != std::string::npos;) {
            escaped.replace(at, 1, escaped[at] == '<' ? "&lt;" : "&gt;");
        }
        EXPECT_EQ(s.grid.GetCopyText().str(), utf8 + "\n");
        EXPECT_EQ(s.grid.GetCopyHtml().str(),
                  "<table>\n<tr><td>" + escaped + "</td></tr>\n</table>\n");
        ASSERT_TRUE(s.grid.Copy());
        EXPECT_EQ(QApplication::clipboard()->text(), shown + "\n");
    }
}

TEST(GridScrolling, ScrollCellInViewBringsBackTheFirstCell) {
    Shown<CGXGridCore> s(300, 150);
    s.grid.SetRowCount(200);
    s.grid.SetColCount(8);
    // Making a cell current also scrolls it into view. The checks only bracket the position,
    // because the number of rows that fit depends on the row height.
    s.grid.SetCurrentCell(150, 8);
    EXPECT_GT(s.grid.GetTopRow(), 100u);
    EXPECT_GT(s.grid.GetLeftCol(), 1u);
    EXPECT_LE(s.grid.GetTopRow(), 150u);
    EXPECT_GE(s.grid.GetLastVisibleRow(), 150u);
    s.grid.ScrollCellInView(1, 1);
    EXPECT_EQ(s.grid.GetTopRow(), 1u);
    EXPECT_EQ(s.grid.GetLeftCol(), 1u);
}

TEST(GridScrolling, DraggingPastTheEdgeScrollsOnlyWithAutoScroll) {
    // Each pass has its own window and grid, so no scroll position or selection carries over from
    // the first mode to the second.
    for (const BOOL autoScroll : {FALSE, TRUE}) {
        SCOPED_TRACE(autoScroll);
        Shown<CGXGridCore> s(300, 150);
        s.grid.SetRowCount(100);
        s.grid.SetColCount(2);
        s.grid.SetAutoScrollMode(autoScroll);
        QWidget* area = s.view->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, s.view->CellRect(2, 1).center());
        // The pointer goes 30 pixels below the viewport with the button still down, which is the
        // state that auto scroll reacts to.
        QTest::mouseMove(area, QPoint(20, area->height() + 30));
        // Long enough for several scroll steps; with auto scroll the first one ends the wait.
        const int steps = 6 * CGXGridView::kAutoScrollIntervalMs;
        if (autoScroll) {
            // Returns as soon as the top row has moved, and gives up after 20 times the plain
            // wait. Without auto scroll the full wait is needed, since only elapsed time can show
            // that nothing scrolled.
            EXPECT_TRUE(QTest::qWaitFor([&] { return s.grid.GetTopRow() > 1; }, 20 * steps));
        } else {
            QTest::qWait(steps);
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(20, area->height() + 30));
        CRowColArray starts, ends;
        s.grid.GetSelectedRows(starts, ends);
        if (autoScroll) {
            EXPECT_GT(s.grid.GetTopRow(), 1u);
            // Allows one row of slack: if the last visible row is 10, the selection must reach at
            // least row 9.
            EXPECT_GT(ends[0], s.grid.GetLastVisibleRow() - 2) << "the selection follows";
        } else {
            EXPECT_EQ(s.grid.GetTopRow(), 1u);
        }
        // Read after the release, so any further movement during the wait would come from
        // scrolling that had not ended with the drag.
        const ROWCOL top = s.grid.GetTopRow();
        QTest::qWait(steps);
        EXPECT_EQ(s.grid.GetTopRow(), top) << "scrolling stops with the button";
    }
}

} // namespace
