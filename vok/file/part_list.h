#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vok/model/gen_list.h"
#include "vok/model/part_obj.h"

class CVokParser;
class CVokTableText;
struct kplScanPart;

// Texts to write in place of some of the model's, by the address of the model's text (a name,
// value or sub type text): the check reads a table once more with every text that no file can
// hold replaced, to hear what else the reader has to say about it.
using CVokTextStandIns = std::unordered_map<const CString*, CString>;

enum class VokPartTextRows { all, none, one };
// The text of a file that holds only part: with all its rows, none (its header alone) or the one
// row pRow. The document's line map stays as it is.
std::string VokPartTableText(CVokDocPartObj& part, VokPartTextRows rows = VokPartTextRows::all,
                             const CVokDocRowObj* pRow = nullptr);

// A table's text as CVokPartList::Write writes it, made one part at a time for a table that
// never stands whole in the model; no line map is kept. The file's head is written first, each
// part's text is handed to out once it is written, and Finish writes the end.
class CVokPartTextWriter {
public:
    explicit CVokPartTextWriter(std::ostream& out);
    ~CVokPartTextWriter();
    CVokPartTextWriter(const CVokPartTextWriter&) = delete;
    CVokPartTextWriter& operator=(const CVokPartTextWriter&) = delete;

    void WritePart(CVokDocPartObj& part);
    void Finish();

private:
    std::ostream& m_out;
    std::unique_ptr<CVokTableText> m_text;
};

// Writes part with text's writer, after what it holds, leaving the line map as it is: for a
// table written part by part, some parts from the model and some as they were read.
void VokWritePartText(CVokTableText& text, CVokDocPartObj& part);

// The document's parts in table order, with the parser that loads them and the writer that
// stores them as part table text.
class CVokPartList : public CVokGenList<1> {
public:
    CVokPartList();
    CVokPartList(const CVokPartList&) = delete;
    CVokPartList& operator=(const CVokPartList&) = delete;
    ~CVokPartList() override;

    // Appends the parts of the file at path; 1 on success, 0 when the reader refuses it (the
    // list is then as it was). Each part is built as soon as the reader has read it, so that
    // the reader's copy of the whole table never stands beside the model; the parser is left
    // closed.
    int LoadFile(const char* path);
    // Builds the model from the parser, opened on a file.
    int BuildParts();
    // Appends the parser's next part: 1 when one was read, 0 when none is left, -1 when a step
    // failed. A table can be read part by part this way, each freed before the next.
    int ReadNextPart();
    // Appends the part the parser stands on: 1, or -1 when a step failed.
    int BuildCurrentPart();

    // Writes the whole table and fills theLineMap, one entry per line; always 1.
    int Write(std::ostream& out);
    // As Write, with the texts of standIns written in place of the model's.
    int Write(std::ostream& out, const CVokTextStandIns& standIns);
    void WriteFileHeader(std::ostream& out);
    void WriteFileEnd(std::ostream& out);

    static void QuoteValue(CString& value);
    static void PadToWidth(CString& text, int width);

    CVokParser& GetParser() { return *m_pParser; }

    // The line of the loaded file that part, header or row (by address) was read on; 0 for an
    // object that was not loaded by the last LoadFile or BuildParts. Only meaningful while the
    // loaded objects are alive: the addresses are not watched.
    int SourceLineOf(const void* obj) const;
    // Whether a whole load records those lines (it does unless told otherwise): a table of a
    // million objects spends megabytes on them, which only a report of problems by line needs.
    void SetKeepSourceLines(bool keep) { m_keepSourceLines = keep; }

private:
    class PartSink;
    // Appends a part as the reader's scan hands it on.
    void AddScannedPart(const kplScanPart& scanned);
    // Starts and ends a whole load: source lines and the shared values live for one load.
    void BeginLoad();
    void EndLoad();

    CVokParser* m_pParser;
    // Sorted by address once the load is done.
    std::vector<std::pair<const void*, int>> m_sourceLines;
    bool m_keepLines = false;
    bool m_keepSourceLines = true;
    // The values the parts read so far share: made by a whole load, whose slots only borrow their
    // texts, and let go when it is done; or by the first part read alone, with slots that hold
    // their texts, as such a reader frees each part before the next.
    std::unique_ptr<CVokSharedTexts> m_pValues;
};
