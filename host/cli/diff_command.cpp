#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "table_file.h"
#include "table_parts.h"
#include "table_report.h"
#include "vok/file/merge_conflicts.h"
#include "vok/model/model_delete.h"
#include "vok/model/model_lists.h"

extern char** environ;

namespace {

// Whether the file is no part table at all, as the reader tells one: its first line does not
// begin with FILE_TYPE. A missing or empty side (git's /dev/null) is an empty table, and a table
// a merge left with conflicts is a table.
bool notATable(const std::string& path) {
    if (path == "/dev/null") {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(32, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.erase(0, 3);
    }
    return !head.empty() && !head.starts_with("FILE_TYPE") && !VokHasConflictSection(head);
}

// Git stops at a driver that fails, hiding the files after it; files that are not tables get
// the line diff git would have shown, from diff(1).
int lineDiff(const std::string& oldFile, const std::string& newFile, const std::string& oldLabel,
             const std::string& newLabel, std::ostream& out, std::ostream& err) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        err << "vok diff: cannot run diff\n";
        return 2;
    }
    std::string labels[2] = {"a/" + oldLabel, "b/" + newLabel};
    std::string args[] = {"diff",    "-u",      "--label", labels[0],
                          "--label", labels[1], oldFile,   newFile};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "diff", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        err << "vok diff: '" << newLabel << "' is not a part table, and diff(1) could not "
            << "compare it\n";
        return 2;
    }
    out << text;
    return 0;
}

// In git's driver mode a side the reader refuses is told in the diff, and git goes on.
std::unique_ptr<VokLoadedTable> loadForGit(const std::string& path, const std::string& label,
                                           const std::string& header, std::ostream& out) {
    std::ostringstream why;
    std::unique_ptr<VokLoadedTable> table = VokLoadTableFile(path, "vok diff", why);
    if (table == nullptr) {
        std::string text = why.str();
        for (size_t at = text.find(path); at != std::string::npos;
             at = text.find(path, at + label.size())) {
            text.replace(at, path.size(), label);
        }
        out << header << text;
    }
    return table;
}

// A line that is a comment of its own: "{", no other brace, "}" (a header's banner).
bool bannerLine(std::string_view line) {
    while (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line.size() >= 2 && line.front() == '{' && line.back() == '}' &&
           line.find_first_of("{}", 1) == line.size() - 1;
}

// Where the rows of a part's text begin (after its header line and the banner after it) and
// where its END_PART line begins. False where the part is not laid out so, or where a brace could
// make a comment of lines: braces in the header's lines but in banners, or in or after the rows.
bool rowSpan(std::string_view text, size_t& rows, size_t& end) {
    size_t at = text.starts_with(':') ? 0 : text.find("\n:");
    if (at == std::string_view::npos) {
        return false;
    }
    at += at > 0 || text.front() != ':' ? 1 : 0;
    size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) {
        return false;
    }
    rows = eol + 1;
    eol = text.find('\n', rows);
    if (eol != std::string_view::npos && bannerLine(text.substr(rows, eol - rows))) {
        rows = eol + 1;
    }
    end = text.rfind("\nEND_PART");
    if (end == std::string_view::npos || end + 1 < rows) {
        return false;
    }
    ++end;
    for (size_t line = 0; line < rows;) {
        const size_t next = text.find('\n', line) + 1;
        const std::string_view l = text.substr(line, next - line - 1);
        if (l.find_first_of("{}") != std::string_view::npos && !bannerLine(l)) {
            return false;
        }
        line = next;
    }
    const std::string_view rest = text.substr(rows);
    return std::memchr(rest.data(), '{', rest.size()) == nullptr &&
           std::memchr(rest.data(), '}', rest.size()) == nullptr;
}

// How many bytes a and b share at their start (forward) or end.
size_t sharedBytes(std::string_view a, std::string_view b, bool forward) {
    const size_t n = std::min(a.size(), b.size());
    const char* p = forward ? a.data() : a.data() + a.size() - n;
    const char* q = forward ? b.data() : b.data() + b.size() - n;
    constexpr size_t kBlock = 256;
    size_t same = 0;
    // Whole blocks by memcmp, then byte by byte in the first block that differs.
    if (forward) {
        while (same + kBlock <= n && std::memcmp(p + same, q + same, kBlock) == 0) {
            same += kBlock;
        }
        while (same < n && p[same] == q[same]) {
            ++same;
        }
    } else {
        while (same + kBlock <= n &&
               std::memcmp(p + n - same - kBlock, q + n - same - kBlock, kBlock) == 0) {
            same += kBlock;
        }
        while (same < n && p[n - 1 - same] == q[n - 1 - same]) {
            ++same;
        }
    }
    return same;
}

// The rows (lines that are not blank) of text.
int rowCount(std::string_view text) {
    int rows = 0;
    bool inRow = false;
    for (const char c : text) {
        if (c == '\n') {
            rows += inRow ? 1 : 0;
            inRow = false;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
            inRow = true;
        }
    }
    return rows + (inRow ? 1 : 0);
}

// Two parts of one name cut to the rows where their texts differ: each keeps its lines up to its
// rows and from its END_PART on. The rows they share at their start and end are the same rows
// (same part, same header, same line), which pair with each other and keep their order whatever
// the others do, so the comparison of what is left is that of the whole parts with rowsBefore
// rows fewer before. False where the parts do not share their header lines and at least one row.
bool cutToDifferentRows(std::string_view a, std::string_view b, std::string (&cut)[2],
                        int& rowsBefore) {
    size_t rowsA, endA, rowsB, endB;
    if (!rowSpan(a, rowsA, endA) || !rowSpan(b, rowsB, endB) || rowsA != rowsB ||
        a.substr(0, rowsA) != b.substr(0, rowsB)) {
        return false;
    }
    const std::string_view ra = a.substr(rowsA, endA - rowsA);
    const std::string_view rb = b.substr(rowsB, endB - rowsB);
    // Whole lines: the shared start ends after a line feed, the shared end begins after one
    // (or where the rows left begin) on both sides.
    size_t first = sharedBytes(ra, rb, true);
    const size_t feed = first > 0 ? ra.rfind('\n', first - 1) : std::string_view::npos;
    first = feed == std::string_view::npos ? 0 : feed + 1;
    size_t last = std::min(sharedBytes(ra, rb, false), std::min(ra.size(), rb.size()) - first);
    const auto lineStart = [&](std::string_view r, size_t at) {
        return at == first || r[at - 1] == '\n';
    };
    if (!lineStart(ra, ra.size() - last) || !lineStart(rb, rb.size() - last)) {
        const size_t inShared = ra.substr(ra.size() - last).find('\n');
        last = inShared == std::string_view::npos ? 0 : last - inShared - 1;
    }
    if (first == 0 && last == 0) {
        return false;
    }
    rowsBefore = rowCount(ra.substr(0, first));
    cut[0].assign(a.substr(0, rowsA));
    cut[0] += ra.substr(first, ra.size() - first - last);
    cut[0] += a.substr(endA);
    cut[1].assign(b.substr(0, rowsB));
    cut[1] += rb.substr(first, rb.size() - first - last);
    cut[1] += b.substr(endB);
    return true;
}

// The parts of two tables held as texts: a part whose text the other table holds under its name
// is not built (it has no change); the others are built a batch at a time, each batch freed
// once compared, and the changes then point at parts that stand in for them by name. Parts that
// move, or are added or removed, are named by those as well.
class TextPairs : public CVokPartPairs {
public:
    // False when either file cannot be read part by part.
    bool Open(const std::string& oldPath, const std::string& newPath) {
        if (!m_tables[0].Read(oldPath) || !m_tables[1].Read(newPath)) {
            return false;
        }
        std::unordered_map<std::string_view, size_t> newIndex;
        for (size_t j = 0; j < m_tables[1].Count(); ++j) {
            newIndex.emplace(m_tables[1].Names()[j], j);
        }
        for (int side = 0; side < 2; ++side) {
            m_partner[side].assign(m_tables[side].Count(), -1);
            m_same[side].assign(m_tables[side].Count(), false);
            m_built[side].assign(m_tables[side].Count(), nullptr);
            m_standIns[side].assign(m_tables[side].Count(), nullptr);
        }
        for (size_t i = 0; i < m_tables[0].Count(); ++i) {
            const auto it = newIndex.find(m_tables[0].Names()[i]);
            if (it == newIndex.end()) {
                continue;
            }
            m_partner[0][i] = static_cast<int>(it->second);
            m_partner[1][it->second] = static_cast<int>(i);
            if (VokSamePartText(m_tables[0], i, m_tables[1], it->second)) {
                m_same[0][i] = m_same[1][it->second] = true;
            }
        }
        // Every part is read by the reader: those the tables share once, on the old side, the
        // others on both sides (those of one name are mostly read cut, those added or removed
        // not built at all). All of it on threads, before anything is built.
        std::vector<CVokScanBatch> batches;
        for (int side = 0; side < 2; ++side) {
            m_scanned[side].assign(m_tables[side].Count(), false);
            size_t bytes = kBatchBytes;
            for (size_t k = 0; k < m_tables[side].Count(); ++k) {
                if (side == 1 && m_same[1][k]) {
                    continue;
                }
                if (bytes >= kBatchBytes) {
                    batches.push_back({&m_tables[side], {}});
                    bytes = 0;
                }
                batches.back().indexes.push_back(k);
                bytes += m_tables[side].Text(k).size();
                m_scanned[side][k] = true;
            }
        }
        return VokScanBatches(batches);
    }
    ~TextPairs() override {
        for (auto& side : m_standIns) {
            for (CVokDocPartObj* part : side) {
                VokDeletePart(part);
            }
        }
    }

    const std::vector<std::string_view>& Names(bool newSide) override {
        return m_tables[newSide].Names();
    }
    bool Same(int i, int j) override {
        return m_same[0][static_cast<size_t>(i)] && m_partner[0][static_cast<size_t>(i)] == j;
    }
    std::pair<CVokDocPartObj*, CVokDocPartObj*> Parts(int i, int j) override {
        if ((i >= 0 && built(0, i) == nullptr) || (j >= 0 && built(1, j) == nullptr)) {
            build(i, j);
        }
        return {i >= 0 ? built(0, i) : nullptr, j >= 0 ? built(1, j) : nullptr};
    }
    CVokDocPartObj* Named(bool newSide, int index) override {
        CVokDocPartObj*& standIn = m_standIns[newSide][static_cast<size_t>(index)];
        if (standIn == nullptr) {
            CString name(std::string(m_tables[newSide].Names()[static_cast<size_t>(index)]));
            standIn = new CVokDocPartObj(name);
        }
        return standIn;
    }
    void Compared(std::vector<CVokTableChange>& changes, size_t first) override {
        for (size_t k = first; k < changes.size(); ++k) {
            CVokTableChange& c = changes[k];
            // A row's place counts the rows a cut part left out.
            const auto cut = m_rowsBefore.find(c.oldPart != nullptr ? c.oldPart : c.newPart);
            if (c.where == CVokTableChange::row && cut != m_rowsBefore.end()) {
                c.oldIndex += c.oldIndex >= 0 ? cut->second : 0;
                c.newIndex += c.newIndex >= 0 ? cut->second : 0;
            }
            c.oldPart = standInFor(c.oldPart);
            c.newPart = standInFor(c.newPart);
            // The report asks only whether a side has the row or property.
            c.oldRow = c.oldRow != nullptr ? &m_row : nullptr;
            c.newRow = c.newRow != nullptr ? &m_row : nullptr;
            c.oldProperty = c.oldProperty != nullptr ? &m_property : nullptr;
            c.newProperty = c.newProperty != nullptr ? &m_property : nullptr;
        }
    }

private:
    // Scans and batches of about this much text: the reader's table of a batch and its model
    // are a few times that, whatever the size of the tables.
    static constexpr size_t kBatchBytes = size_t{1} << 20;

    CVokDocPartObj* built(int side, int index) const {
        return m_built[side][static_cast<size_t>(index)];
    }

    // Builds old part i (-1: none), the old parts after it that are to be compared, up to a
    // batch, and the new parts paired with them, and new part j; frees the batch before.
    void build(int i, int j) {
        for (int side = 0; side < 2; ++side) {
            for (size_t index : m_batchIndexes[side]) {
                m_built[side][index] = nullptr;
            }
            m_batchIndexes[side].clear();
            m_batch[side] = std::make_unique<VokLoadedTable>();
        }
        m_batchParts.clear();
        std::vector<size_t>& olds = m_batchIndexes[0];
        std::vector<size_t>& news = m_batchIndexes[1];
        size_t bytes = 0;
        for (size_t k = i >= 0 ? static_cast<size_t>(i) : m_tables[0].Count();
             k < m_tables[0].Count() && bytes < kBatchBytes; ++k) {
            if (m_same[0][k] && static_cast<int>(k) != i) {
                continue;
            }
            olds.push_back(k);
            bytes += m_tables[0].Text(k).size();
            if (m_partner[0][k] >= 0) {
                news.push_back(static_cast<size_t>(m_partner[0][k]));
            }
        }
        if (j >= 0) {
            news.push_back(static_cast<size_t>(j));
        }
        std::sort(news.begin(), news.end());
        news.erase(std::unique(news.begin(), news.end()), news.end());
        // Pairs of one name are read cut to the rows where they differ, once the reader has read
        // them whole without building them.
        std::unordered_map<size_t, std::string> cuts[2];
        std::unordered_map<size_t, int> rowsBefore[2];
        std::vector<size_t> scanned[2];
        for (size_t k : olds) {
            const int n = m_partner[0][k];
            std::string cut[2];
            int before = 0;
            if (n < 0 || m_same[0][k] ||
                !cutToDifferentRows(m_tables[0].Text(k), m_tables[1].Text(static_cast<size_t>(n)),
                                    cut, before)) {
                continue;
            }
            const size_t index[2] = {k, static_cast<size_t>(n)};
            for (int side = 0; side < 2; ++side) {
                cuts[side][index[side]] = std::move(cut[side]);
                rowsBefore[side][index[side]] = before;
                scanned[side].push_back(index[side]);
            }
        }
        std::sort(scanned[1].begin(), scanned[1].end());
        for (int side = 0; side < 2; ++side) {
            std::erase_if(scanned[side], [&](size_t k) { return m_scanned[side][k]; });
        }
        m_rowsBefore.clear();
        for (int side = 0; side < 2; ++side) {
            if (m_batchIndexes[side].empty()) {
                continue;
            }
            std::vector<std::string_view> texts;
            for (size_t index : m_batchIndexes[side]) {
                const auto cut = cuts[side].find(index);
                texts.push_back(cut != cuts[side].end() ? std::string_view(cut->second)
                                                        : m_tables[side].Text(index));
            }
            if (!VokScanParts(m_tables[side], scanned[side]) ||
                !VokReadParts(m_tables[side], m_batchIndexes[side], m_batch[side]->list, nullptr,
                              &texts)) {
                throw CVokPartsUnsure();
            }
            size_t k = 0;
            for (CVokDocPartObj* part : VokPartsOf(m_batch[side]->list)) {
                const size_t index = m_batchIndexes[side][k++];
                m_built[side][index] = part;
                m_batchParts.emplace(part, std::make_pair(side, index));
                if (const auto before = rowsBefore[side].find(index);
                    before != rowsBefore[side].end()) {
                    m_rowsBefore.emplace(part, before->second);
                }
            }
        }
    }

    CVokDocPartObj* standInFor(CVokDocPartObj* part) {
        const auto it = m_batchParts.find(part);
        return it != m_batchParts.end()
                   ? Named(it->second.first == 1, static_cast<int>(it->second.second))
                   : part;
    }

    CVokTableParts m_tables[2];
    // By side and part: the part of the other side with its name (-1: none), whether the two
    // hold the same text, the part as built in the batch, the part that stands in for it.
    std::vector<int> m_partner[2];
    std::vector<bool> m_same[2];
    std::vector<bool> m_scanned[2];
    std::vector<CVokDocPartObj*> m_built[2];
    std::vector<CVokDocPartObj*> m_standIns[2];
    std::unique_ptr<VokLoadedTable> m_batch[2];
    std::vector<size_t> m_batchIndexes[2];
    std::unordered_map<CVokDocPartObj*, std::pair<int, size_t>> m_batchParts;
    // The rows left out before the first of a part read cut to the rows that differ.
    std::unordered_map<const CVokDocPartObj*, int> m_rowsBefore;
    CVokDocRowObj m_row;
    CVokPropertyObj m_property;
};

} // namespace

int VokDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokDiffCommandBy(VokTablePath::parts, args, out, err);
}

int VokDiffCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, VokTablePath* taken) {
    if (taken != nullptr) {
        *taken = VokTablePath::model;
    }
    VokArgs parsed;
    if (const int status = VokParseArgs("diff", args, parsed, out, err); status >= 0) {
        return status;
    }
    const bool json = parsed.value("format") == "json";
    std::vector<std::string> files = parsed.operands;
    // As GIT_EXTERNAL_DIFF: path old-file old-hex old-mode new-file new-hex new-mode. Git stops a
    // diff whose driver exits non-zero, so differences are reported with status 0 there.
    // A renamed path adds the new path and git's note of the rename; an unmerged path comes alone,
    // and git gives no options.
    if (files.size() == 1 && args.size() == 1) {
        out << "* Unmerged path " << files[0] << "\n";
        return VokFinishOutput(out, "diff", err) ? 0 : 2;
    }
    const bool gitDriver = files.size() == 7 || files.size() == 9;
    std::string label, newLabel;
    if (gitDriver) {
        label = files[0];
        newLabel = files.size() == 9 ? files[7] : files[0];
        files = {files[1], files[4]};
    }
    if (files.size() != 2) {
        return VokUsageError("diff", "two files are compared", err);
    }
    if (VokIsStandardInputName(files[0]) && VokIsStandardInputName(files[1])) {
        return VokUsageError("diff", "standard input is given twice", err);
    }
    VokInput oldInput, newInput;
    const std::string stdinName = parsed.value("stdin-filename");
    if (const int status = oldInput.Open(files[0], stdinName, "diff", err)) {
        return status;
    }
    if (const int status = newInput.Open(files[1], stdinName, "diff", err)) {
        return status;
    }

    const bool useColor = VokUseColor(parsed.value("color"), out);
    const std::string header = std::string(useColor ? "\x1b[1m" : "") + "diff --vok a/" + label +
                               " b/" + newLabel + (useColor ? "\x1b[0m" : "") + "\n";
    if (gitDriver && (notATable(files[0]) || notATable(files[1]))) {
        return lineDiff(files[0], files[1], label, newLabel, out, err);
    }
    CVokCompareOptions options;
    options.matchRowsByKeys = true;
    options.columnsByHeader = true;
    // The changes may point at parts that stand in for those compared, which pairs keeps.
    std::unique_ptr<TextPairs> pairs;
    std::vector<CVokTableChange> changes;
    bool compared = false;
    if (path != VokTablePath::model) {
        pairs = std::make_unique<TextPairs>();
        try {
            if (pairs->Open(oldInput.path(), newInput.path())) {
                changes = VokReviewChanges(VokCompareTables(*pairs, options));
                compared = true;
                if (taken != nullptr) {
                    *taken = VokTablePath::parts;
                }
            }
        } catch (const CVokPartsUnsure&) {
        }
        if (!compared) {
            pairs.reset();
        }
    }
    std::unique_ptr<VokLoadedTable> oldTable, newTable;
    if (!compared && gitDriver) {
        oldTable = loadForGit(files[0], "a/" + label, header, out);
        newTable = loadForGit(files[1], "b/" + newLabel, oldTable != nullptr ? header : "", out);
        if (oldTable == nullptr || newTable == nullptr) {
            return VokFinishOutput(out, "diff", err) ? 0 : 2;
        }
    } else if (!compared) {
        oldTable = VokLoadTableFile(oldInput.path(), "vok diff", err, nullptr, oldInput.name());
        if (oldTable == nullptr) {
            return 2;
        }
        newTable = VokLoadTableFile(newInput.path(), "vok diff", err, nullptr, newInput.name());
        if (newTable == nullptr) {
            return 2;
        }
    }
    if (!compared) {
        changes = VokReviewChanges(VokCompareTables(oldTable->list, newTable->list, options));
    }

    if (json) {
        VokWriteChangeJson(changes, out);
    } else if (!changes.empty()) {
        if (gitDriver) {
            out << header;
        }
        VokWriteChangeReport(changes, out, useColor);
    }
    if (!VokFinishOutput(out, "diff", err)) {
        return 2;
    }
    return gitDriver || changes.empty() ? 0 : 1;
}
