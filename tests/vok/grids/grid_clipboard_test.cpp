/*
 * Checks the byte format in which grid cells are copied, the memory buffer that holds them, and
 * copy and paste between grids. The format tests send text through VokWriteGridCell and
 * VokReadGridCell on a plain CMemFile, and the fixture tests then drive real grids, whose copies
 * land in theGridClipboard in that same format. That buffer is shared by the grids and outlives a
 * test, so a test that pastes has to set its content first. Copying also puts text on the system
 * clipboard in a second form, without the escapes, which is checked apart from the buffer.
 */
#include <QClipboard>
#include <QGuiApplication>

#include <set>

#include "grids_fixture.h"
#include "vok/grids/grid_clipboard.h"

namespace {

using Log = std::vector<std::string>;

// Takes the content through Data() and not by reading, so the file position, which stands at the
// end after a write, does not matter and is not moved.
std::string Bytes(const CMemFile& file) {
    return std::string(file.Data().begin(), file.Data().end());
}

// The cells read from bytes, with "|" for each line end.
std::string ReadAll(const std::string& bytes) {
    CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    std::string cells;
    CString text;
    // The position decides when to stop, because the reader reports the end of the data as a line
    // end too. For "a\tb" the second call takes the b, reaches length 3 and adds the last "|".
    // Empty input never enters the loop and gives no "|".
    while (file.Seek(0, CFile::current) < static_cast<std::int64_t>(file.GetLength())) {
        // Text counts as a cell only when a separator ended it. What was read before a line end is
        // left out, so "a\tb\n" gives "[a]|".
        if (VokReadGridCell(file, text) == VokGridCellEnd::separator) {
            cells += "[" + text.str() + "]";
        } else {
            cells += "|";
        }
    }
    return cells;
}

// A space, a tab and a backslash get a backslash before them, and a bare tab closes the cell, so
// an empty cell is still one byte. Carriage returns and line feeds are written as they are.
TEST(GridCellFormatTest, CellsAreEscapedAndEndedByATab) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    // The bytes A0, DC and 89 are the space, the backslash and the tab with 0x80 added, so a test
    // for the escaped bytes that ignored the top bit would escape them by mistake.
    const Case cases[] = {
        {"a b\\c", "a\\ b\\\\c\t"},
        {"", "\t"},
        {"tab\there", "tab\\\there\t"},
        {"cr\r\nlf", "cr\r\nlf\t"},
        {"  ", "\\ \\ \t"},
        {"\xC3\xA9", "\xC3\xA9\t"},
        {"sixteen byte txt", "sixteen\\ byte\\ txt\t"},
        {"        ", "\\ \\ \\ \\ \\ \\ \\ \\ \t"},
        // The escaped bytes with the top bit set are other bytes.
        {"\xA0\xDC\x89\xA0\xDC\x89\xA0\xDC\x89", "\xA0\xDC\x89\xA0\xDC\x89\xA0\xDC\x89\t"},
        {"12345678\\\t", "12345678\\\\\\\t\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMemFile file;
        VokWriteGridCell(file, c.text);
        EXPECT_EQ(Bytes(file), c.bytes);
        // A line feed is written without an escape, so the reader would end the line in the middle
        // of the cell; such text cannot be read back as one cell.
        if (std::string(c.text).find('\n') == std::string::npos) {
            EXPECT_EQ(ReadAll(c.bytes), "[" + std::string(c.text) + "]") << "reads back";
        }
    }
}

// The reader accepts more than the writer produces: a bare space ends a cell as a tab does, and a
// backslash makes the next byte text, even a line feed that would otherwise end the line.
TEST(GridCellFormatTest, ReadingSplitsCellsAndLines) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* cells;
    };
    const Case cases[] = {
        {"two lines", "a\tb\t\nc\t\n", "[a][b]|[c]|"},
        {"a line without its last tab drops its last cell", "a\tb\n", "[a]|"},
        {"an unescaped space separates", "a b\t\n", "[a][b]|"},
        {"an escape takes any byte", "\\a\\\n\t\n", "[a\n]|"},
        {"the end of the data ends the line", "a\tb", "[a]|"},
        {"a backslash at the end takes nothing", "a\\", "|"},
        {"empty cells", "\t\t\n", "[][]|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.bytes), c.cells);
    }
}

TEST(GridClipboardTest, TheBufferIsASharedFileThatEmptiesToItsStart) {
    EXPECT_EQ(theGridClipboard.GetAllocFlags(), 0x2002u);
    EXPECT_EQ(theGridClipboard.GetGrowBytes(), 4096u);
    theGridClipboard.Empty();
    theGridClipboard.Write("abc", 3);
    // Emptying has to move the position back as well as drop the length. Left at 3, the next write
    // would start behind a gap of three bytes.
    theGridClipboard.Empty();
    EXPECT_EQ(theGridClipboard.GetLength(), 0u);
    EXPECT_EQ(theGridClipboard.Seek(0, CFile::current), 0);
    EXPECT_TRUE(theGridClipboard.IsAtEnd());
}

// Growing a step at a time would copy the whole block at every step: a large copy would take
// quadratic time.
TEST(GridClipboardTest, TheBlockGrowsInWholeStepsAndAtLeastDoubles) {
    CVokGridClipboard buffer;
    EXPECT_EQ(buffer.GetBlockSize(), 0u);
    const char bytes[10] = {};
    buffer.Write(bytes, 1);
    EXPECT_EQ(buffer.GetBlockSize(), 4096u);
    // The write ends at 4097 bytes. One more step and a doubling both give 8192 here, so only the
    // next write, ending at 8193, tells them apart: whole steps would give 12288, doubling gives
    // 16384.
    buffer.Seek(4096, CFile::begin);
    buffer.Write(bytes, 1);
    EXPECT_EQ(buffer.GetBlockSize(), 8192u);
    buffer.Seek(8192, CFile::begin);
    buffer.Write(bytes, 1);
    EXPECT_EQ(buffer.GetBlockSize(), 16384u) << "doubled, not one more step";
    buffer.Seek(0, CFile::begin);
    buffer.Write(bytes, 1);
    EXPECT_EQ(buffer.GetLength(), 8193u) << "a write inside keeps the length";

    buffer.Empty();
    std::set<size_t> sizes;
    bool bWholeSteps = true;
    // A million bytes fit in 4096 doubled eight times, 1048576, so the block can take at most nine
    // sizes on the way. The set keeps one entry for each size seen.
    for (int i = 0; i < 100000; ++i) {
        buffer.Write(bytes, 10);
        bWholeSteps = bWholeSteps && buffer.GetBlockSize() % 4096 == 0;
        sizes.insert(buffer.GetBlockSize());
    }
    EXPECT_TRUE(bWholeSteps);
    EXPECT_EQ(buffer.GetLength(), 1000000u);
    EXPECT_LE(sizes.size(), 9u) << "about 1 MB from 4 KB in doublings";
    buffer.Empty();
    EXPECT_EQ(buffer.GetBlockSize(), 0u) << "the block of a large copy is given back";
}

TEST(GridClipboardTest, AReservedBlockTakesItsBytesWithoutGrowing) {
    CVokGridClipboard buffer;
    buffer.Reserve(10000);
    // 10000 bytes round up to three steps of 4096. The reserve changes the block only; the length
    // stays 0 until something is written.
    EXPECT_EQ(buffer.GetBlockSize(), 12288u) << "whole steps";
    EXPECT_EQ(buffer.GetLength(), 0u);
    const std::string bytes(1000, 'x');
    for (int i = 0; i < 10; ++i) {
        buffer.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    EXPECT_EQ(buffer.GetBlockSize(), 12288u);
    buffer.Reserve(100);
    EXPECT_EQ(buffer.GetBlockSize(), 12288u) << "a reserve never shrinks the block";
    EXPECT_EQ(buffer.GetLength(), 10000u);
}

class GridClipboardGuiTest : public GridsFixture {
protected:
    static std::string Buffer() { return Bytes(theGridClipboard); }
    // Emptying first keeps the end of a longer earlier content from staying behind the new bytes.
    // The position is left at the end, so the paste has to go back to the start itself.
    static void SetBuffer(const std::string& bytes) {
        theGridClipboard.Empty();
        theGridClipboard.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
};

TEST_F(GridClipboardGuiTest, CopyWritesTheSelectionInTheCellFormat) {
    grid->SetGridEntry(1, 2, "a b\\c");
    grid->SetCurrentCell(1, 1);
    // The range covers rows 1 to 2 and columns 2 to 3. The current cell lies outside it and is not
    // copied.
    grid->SelectRange(CGXRange(1, 2, 2, 3));
    EXPECT_TRUE(grid->CopyToClipBoard());
    EXPECT_EQ(Buffer(), "a\\ b\\\\c\tx\t\n2\ty\t\n");
    EXPECT_EQ(host.statusTexts, (Log{kCopiedText}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a b\\c\tx\n2\ty\n")
        << "other programs get tab-separated text";
}

TEST_F(GridClipboardGuiTest, CopyOfSeveralRangesWritesEverySelectedColumnOfEverySelectedRow) {
    grid->SetGridEntry(1, 1, "");
    grid->SetGridEntry(1, 3, "back\\slash  two");
    grid->SetGridEntry(3, 1, "\xc3\xa9");
    grid->SetGridEntry(3, 3, "tab\there");
    grid->SetCurrentCell(1, 1);
    // The two ranges select rows 1 and 3 and columns 1 and 3, and the copy takes the four cells
    // where these cross, including 1,3 and 3,1, which lie in neither range.
    grid->SelectRange(CGXRange(1, 1));
    grid->SelectRange(CGXRange(3, 3));
    EXPECT_TRUE(grid->CopyToClipBoard());
    EXPECT_EQ(Buffer(), "\tback\\\\slash\\ \\ two\t\n\xc3\xa9\ttab\\\there\t\n")
        << "row 2 and column 2 lie between the ranges";
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "\tback\\slash  two\n\xc3\xa9\t\"tab\there\"\n");
    EXPECT_EQ(ReadAll(Buffer()), "[][back\\slash  two]|[\xc3\xa9][tab\there]|") << "reads back";
}

TEST_F(GridClipboardGuiTest, CopyOfTheCurrentCellAloneAndNoLineForTheHeaderRow) {
    grid->SetCurrentCell(3, 2);
    // With no range selected, the current cell is copied as a block of one.
    grid->CopyToClipBoard();
    EXPECT_EQ(Buffer(), "3\t\n");

    grid->SelectRange(CGXRange(0, 1, 1, 1));
    grid->CopyToClipBoard();
    EXPECT_EQ(Buffer(), "A\t\n") << "row 0 writes no line";
}

TEST_F(GridClipboardGuiTest, CopyOfWholeRowsLeavesTheRowHeaderOut) {
    grid->SetCurrentCell(2, 1);
    grid->SelectRange(CGXRange().SetRows(2, 3));
    grid->CopyToClipBoard();
    EXPECT_EQ(Buffer(), "B\t2\ty\t\nC\t3\tz\t\n");

    grid->ClearSelection();
    grid->SelectRange(CGXRange().SetTable());
    grid->CopyToClipBoard();
    EXPECT_EQ(Buffer(), "A\t1\tx\t\nB\t2\ty\t\nC\t3\tz\t\n");
}

TEST_F(GridClipboardGuiTest, PasteWritesFromTheCurrentCellThroughTheEditingCallbacks) {
    SetBuffer("p\\ q\\\\r\ts\t\nt\t\n");
    rows->SetCurrentCell(2, 1);
    // Setting the current cell can log a move, so the log is cleared to hold only what the paste
    // does.
    rows->log.clear();
    EXPECT_TRUE(rows->PasteFromClipBoard());
    EXPECT_EQ(rows->GetValueRowCol(2, 1), "p q\\r");
    EXPECT_EQ(rows->GetValueRowCol(2, 2), "s");
    EXPECT_EQ(rows->GetValueRowCol(3, 1), "t");
    // The second line has a single cell, so the cell to its right keeps its text.
    EXPECT_EQ(rows->GetValueRowCol(3, 2), "No");
    EXPECT_EQ(rows->log, (Log{"start 2,1", "end 2,1=p q\\r", "start 2,2", "end 2,2=s", "start 3,1",
                              "end 3,1=t"}));
    EXPECT_EQ(host.statusTexts, (Log{kPastedText}));
    EXPECT_EQ(rows->m_nAddedRows, 0);
}

TEST_F(GridClipboardGuiTest, PasteBeyondTheLastRowAddsRowsThroughTheGrid) {
    SetBuffer("a\t\nb\t\nc\t\n");
    rows->SetCurrentCell(3, 1);
    rows->PasteFromClipBoard();
    // Three lines from row 3 need rows up to 5, two more than the grid has.
    EXPECT_EQ(rows->m_nAddedRows, 2);
    ASSERT_EQ(rows->GetRowCount(), 5u);
    EXPECT_EQ(rows->GetValueRowCol(3, 1), "a");
    EXPECT_EQ(rows->GetValueRowCol(4, 1), "b");
    EXPECT_EQ(rows->GetValueRowCol(5, 1), "c");
}

TEST_F(GridClipboardGuiTest, PasteSkipsRefusedCellsAndDropsCellsBeyondTheLastColumn) {
    SetBuffer("a\tb\tc\td\t\n");
    rows->m_nRefusedCol = 1;
    rows->SetCurrentCell(1, 1);
    rows->log.clear();
    rows->PasteFromClipBoard();
    // The refused cell still uses up its text: "a" is dropped and "b" stays in column 2. Unlike
    // rows, columns are not added, so "c" and "d" are lost without a callback.
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "r1") << "refused";
    EXPECT_EQ(rows->GetValueRowCol(1, 2), "b");
    EXPECT_EQ(rows->GetColCount(), 2u);
    EXPECT_EQ(rows->log, (Log{"start 1,1 refused", "start 1,2", "end 1,2=b"}));
}

TEST_F(GridClipboardGuiTest, PastedTextIsTrimmedLikeATypedOne) {
    // The blanks are escaped because bare ones would split the cell.
    SetBuffer("\\ x\\ \t\n");
    rows->SetCurrentCell(1, 1);
    rows->PasteFromClipBoard();
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "x");
}

TEST_F(GridClipboardGuiTest, ALineWithoutItsLastTabDropsItsLastCell) {
    SetBuffer("a\tb\n");
    rows->SetCurrentCell(1, 1);
    rows->PasteFromClipBoard();
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "a");
    EXPECT_EQ(rows->GetValueRowCol(1, 2), "No");
}

TEST_F(GridClipboardGuiTest, AnEmptyBufferOrNoCurrentCellPastesNothingButSaysSo) {
    theGridClipboard.Empty();
    rows->SetCurrentCell(1, 1);
    rows->PasteFromClipBoard();
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "r1");

    SetBuffer("z\t\n");
    CGridTestHost other;
    ASSERT_TRUE(other.CreateHost());
    FillGrid(*other.Rows(), {{"o"}}, {"Row"});
    other.Rows()->PasteFromClipBoard();
    EXPECT_EQ(other.Rows()->GetValueRowCol(1, 1), "o");
    EXPECT_EQ(other.Rows()->GetValueRowCol(0, 1), "Row");
    // Both texts reach this host, though the second paste ran in the other window: they go to the
    // application's main window, not to the grid's parent.
    EXPECT_EQ(host.statusTexts, (Log{kPastedText, kPastedText}));
}

TEST_F(GridClipboardGuiTest, PasteEndsAnOpenEditFirst) {
    SetBuffer("pasted\t\n");
    Click(rows, 1, 1);
    Type(rows, "typed");
    ASSERT_TRUE(rows->IsEditing());
    // The edit has to end before the cells are written; ending later, it would put "typed" over
    // "pasted".
    rows->PasteFromClipBoard();
    QApplication::processEvents();
    EXPECT_FALSE(rows->IsEditing());
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "pasted");
}

TEST_F(GridClipboardGuiTest, CellsCopiedInOneGridPasteIntoAGridOfAnotherWindow) {
    grid->SetCurrentCell(1, 1);
    grid->SelectRange(CGXRange(2, 1, 3, 2));
    grid->CopyToClipBoard();

    CGridTestHost other;
    ASSERT_TRUE(other.CreateHost());
    // The target has one row and the copy has two, so the paste adds one.
    FillGrid(*other.Rows(), {{"", ""}}, {"Row", "Flag"});
    other.Rows()->SetCurrentCell(1, 1);
    other.Rows()->PasteFromClipBoard();
    EXPECT_EQ(other.Rows()->GetValueRowCol(1, 1), "B");
    EXPECT_EQ(other.Rows()->GetValueRowCol(1, 2), "2");
    EXPECT_EQ(other.Rows()->GetValueRowCol(2, 1), "C");
    EXPECT_EQ(other.Rows()->GetValueRowCol(2, 2), "3");
    EXPECT_EQ(other.Rows()->m_nAddedRows, 1);
}

} // namespace
