#pragma once

#include <string_view>

#include "afx/core/afx.h"

// The cell clipboard that every grid of the process shares: copied cells go here, and paste
// reads only this buffer. Its content is the cell text format: per copied row one line ended by
// LF, per cell its text and a TAB; a backslash goes before every space, backslash and TAB of a
// text.
class CVokGridClipboard : public CSharedFile {
public:
    explicit CVokGridClipboard(UINT nAllocFlags = 0x2002, UINT nGrowBytes = 4096);

    BOOL Write(const void* lpBuf, UINT nCount) override;
    // A block for nBytes in all, in whole steps, for a writer that knows its size: the block
    // then grows once.
    void Reserve(size_t nBytes);
    // Length 0, position 0.
    void Empty();
    BOOL IsAtEnd() const;

    UINT GetAllocFlags() const { return m_nAllocFlags; }
    UINT GetGrowBytes() const { return m_nGrowBytes; }
    // The size of the memory block, a whole number of grow steps; 0 when empty.
    size_t GetBlockSize() const { return m_data.capacity(); }

private:
    UINT m_nAllocFlags;
    UINT m_nGrowBytes;
};

extern CVokGridClipboard theGridClipboard;

// The system clipboard's format of a part, header or row copied in the tree: part table text,
// which a grid's paste does not take as cells.
inline constexpr const char* kVokPartTableMimeType = "application/x-vok-part-table";

// How the reading of a cell ended.
enum class VokGridCellEnd {
    separator, // an unescaped space or TAB: the cell is complete
    lineEnd    // an LF or the end of the data: the text read so far is dropped
};

// Writes one cell at the file's position: the escaped text, then TAB.
void VokWriteGridCell(CFile& file, const CString& strText);
// Reads one cell from the file's position.
VokGridCellEnd VokReadGridCell(CFile& file, CString& strText);
