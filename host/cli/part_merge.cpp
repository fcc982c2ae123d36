#include "part_merge.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "kpl/kpl.h"
#include "kpl/part_scan.h"
#include "loaded_table.h"
#include "table_parts.h"
#include "vok/check/save_check.h"
#include "vok/file/file_output.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"
#include "vok/file/part_cutter.h"
#include "vok/file/table_text.h"
#include "vok/model/model_lists.h"
#include "vok/model/table_compare.h"

namespace {

constexpr size_t kBatchBytes = size_t{1} << 20;

// One table of the merge: its texts, and its parts as the merge takes them, built where they may
// differ, elsewhere stood in for by a part of the same name with an empty header. The merge only
// ever compares a stand-in with the stand-in of a part of the same text: they compare without a
// change, as those parts would, and the merge leaves them as they are.
struct Side {
    CVokTableParts table;
    std::vector<bool> built;
    VokLoadedTable parts;
    std::unordered_map<const CVokDocPartObj*, size_t> standIns;
    bool noted = false;
};

void append(VokLoadedTable& to, CVokPartList& from) {
    for (CVokDocPartObj* part : VokPartsOf(from)) {
        to.list.AddObj(static_cast<CVokNamedObj*>(part), 0);
    }
    from.GetList(0)->RemoveAll();
}

// The side's parts in its order: runs of parts to build a batch at a time, the others stood in
// for. False when the reader says anything about a part it builds.
bool buildSide(Side& side) {
    std::vector<size_t> batch;
    size_t bytes = 0;
    const auto flush = [&] {
        if (batch.empty()) {
            return true;
        }
        CVokPartList read;
        const bool ok = VokReadParts(side.table, batch, read, &side.noted);
        append(side.parts, read);
        batch.clear();
        bytes = 0;
        return ok;
    };
    for (size_t k = 0; k < side.table.Count(); ++k) {
        if (side.built[k]) {
            batch.push_back(k);
            bytes += side.table.Text(k).size();
            if (bytes >= kBatchBytes && !flush()) {
                return false;
            }
            continue;
        }
        if (!flush()) {
            return false;
        }
        CString name{std::string(side.table.Names()[k])};
        auto* part = new CVokDocPartObj(name);
        auto* header = new CVokDocHeaderObj;
        part->SetHeaderObj(header);
        header->SetPart(part);
        side.parts.list.AddObj(static_cast<CVokNamedObj*>(part), 0);
        side.standIns.emplace(part, k);
    }
    return flush();
}

unsigned long theReports = 0;
void countReport(const char*, int) {
    ++theReports;
}

// Where a part of the result was written and what it was written from.
struct Written {
    size_t begin = 0;
    size_t end = 0;
    CVokDocPartObj* part = nullptr;
    const size_t* oursIndex = nullptr; // a part of ours stood in for
};

// How much text has written into out, once it has handed on what it holds.
size_t writtenSize(CVokTableText& text, const std::string& out) {
    text.Flush();
    return out.size();
}

// Writes the parts of a run of ours as the reader's scan hands them on, noting where each went.
class RunSink : public kplPartSink {
public:
    RunSink(CVokTableText& text, const std::string& out, const CVokTableParts& table,
            const std::vector<size_t>& run, std::vector<Written>& written,
            const std::vector<size_t>& runWritten)
        : m_text(text), m_out(out), m_table(table), m_run(run), m_written(written),
          m_runWritten(runWritten) {}
    void part(const kplScanPart& part) override {
        if (m_next >= m_run.size() || part.name != m_table.Names()[m_run[m_next]]) {
            m_whole = false;
            return;
        }
        Written& w = m_written[m_runWritten[m_next++]];
        w.begin = writtenSize(m_text, m_out);
        VokWriteScannedPart(m_text, part);
        w.end = writtenSize(m_text, m_out);
    }
    // Whether every part of the run was written, under its name.
    bool Whole() const { return m_whole && m_next == m_run.size(); }

private:
    CVokTableText& m_text;
    const std::string& m_out;
    const CVokTableParts& m_table;
    const std::vector<size_t>& m_run;
    std::vector<Written>& m_written;
    const std::vector<size_t>& m_runWritten;
    size_t m_next = 0;
    bool m_whole = true;
};

// Whether the written parts read back without a word as the parts they were written from, as
// the save check asks (VokRunSaveCheck): the parts of ours written as they stand need no reading,
// the others are read back a batch at a time and compared with the model of what was written.
bool readsBack(const std::string& text, const std::vector<Written>& written, Side& ours) {
    std::unordered_set<std::string> names;
    for (const Written& w : written) {
        if (!names.insert(VokUpperName(w.part->GetName().view())).second) {
            return false;
        }
    }
    const CVokTableParts& table = ours.table;
    std::vector<const Written*> batch;
    size_t bytes = 0;
    const auto flush = [&] {
        if (batch.empty()) {
            return true;
        }
        // The models written: ours' parts that were written otherwise than they stand are built.
        CVokPartList models;
        VokLoadedTable built;
        std::string joined;
        for (const Written* w : batch) {
            CVokDocPartObj* model = w->part;
            if (w->oursIndex != nullptr) {
                CVokPartList read;
                if (!VokReadParts(table, {*w->oursIndex}, read)) {
                    return false;
                }
                model = VokPartsOf(read).front();
                append(built, read);
            }
            models.AddObj(static_cast<CVokNamedObj*>(model), 0);
            joined.append(text, w->begin, w->end - w->begin);
        }
        std::string piece;
        VokFramePiece(piece, joined, false, false);
        CVokPartList readBack;
        theReports = 0;
        int opened;
        {
            const CVokReportHandlerScope handler(countReport);
            opened = readBack.GetParser().OpenMemory(piece);
        }
        const bool same =
            opened == 0 && theReports == 0 && VokCompareReadBack(models, readBack).empty();
        models.GetList(0)->RemoveAll();
        batch.clear();
        bytes = 0;
        return same;
    };
    for (const Written& w : written) {
        const std::string_view out(text.data() + w.begin, w.end - w.begin);
        if (w.oursIndex != nullptr) {
            // What the reader read of ours' part is what reads back from the same text.
            const size_t k = *w.oursIndex;
            std::string_view source = table.Text(k);
            if (k == 0) {
                source.remove_prefix(table.Head().size());
            }
            if (k + 1 == table.Count() && source.ends_with(kVokFileEnd)) {
                source.remove_suffix(kVokFileEnd.size());
            }
            if (source == out && (k + 1 < table.Count() || table.Text(k).ends_with(kVokFileEnd))) {
                continue;
            }
        }
        batch.push_back(&w);
        bytes += out.size();
        if (bytes >= kBatchBytes && !flush()) {
            return false;
        }
    }
    return flush();
}

} // namespace

std::optional<CVokPartMerge> VokMergeByParts(const std::string& basePath,
                                             const std::string& oursPath,
                                             const std::string& theirsPath, bool always) {
    Side sides[3];
    Side& base = sides[0];
    Side& ours = sides[1];
    Side& theirs = sides[2];
    if (!base.table.Read(basePath) || !ours.table.Read(oursPath) ||
        !theirs.table.Read(theirsPath)) {
        return std::nullopt;
    }
    for (Side& side : sides) {
        side.built.assign(side.table.Count(), false);
    }
    const std::vector<int> toO = VokMatchPartNames(base.table.Names(), ours.table.Names());
    const std::vector<int> toT = VokMatchPartNames(base.table.Names(), theirs.table.Names());
    std::vector<int> oursBase(ours.table.Count(), -1);
    std::vector<bool> theirsFromBase(theirs.table.Count(), false);
    // Names a part of theirs may be added under: ours' part of that name is compared with it.
    std::unordered_set<std::string_view> addedNames;
    const auto buildTriple = [&](size_t i) {
        base.built[i] = true;
        if (toO[i] >= 0) {
            ours.built[static_cast<size_t>(toO[i])] = true;
        }
        if (toT[i] >= 0) {
            theirs.built[static_cast<size_t>(toT[i])] = true;
        }
    };
    for (size_t i = 0; i < base.table.Count(); ++i) {
        const int o = toO[i];
        const int t = toT[i];
        if (o >= 0) {
            oursBase[static_cast<size_t>(o)] = static_cast<int>(i);
        }
        if (t >= 0) {
            theirsFromBase[static_cast<size_t>(t)] = true;
        }
        // Theirs left the part as it was: ours' stays, whatever it is.
        const bool untouched =
            t >= 0 && VokSamePartText(base.table, i, theirs.table, static_cast<size_t>(t));
        if (!untouched) {
            buildTriple(i);
            if (o < 0 && t >= 0) {
                addedNames.insert(theirs.table.Names()[static_cast<size_t>(t)]);
            }
        }
    }
    for (size_t j = 0; j < theirs.table.Count(); ++j) {
        if (!theirsFromBase[j]) {
            theirs.built[j] = true;
            addedNames.insert(theirs.table.Names()[j]);
        }
    }
    for (size_t k = 0; k < ours.table.Count(); ++k) {
        if (addedNames.count(ours.table.Names()[k]) != 0) {
            ours.built[k] = true;
            if (oursBase[k] >= 0) {
                buildTriple(static_cast<size_t>(oursBase[k]));
            }
        }
    }

    // Where theirs changed most parts, there is little to leave out and the texts would stand
    // beside the models: the whole merge is cheaper then.
    size_t builtBytes = 0;
    size_t allBytes = 0;
    for (Side& side : sides) {
        for (size_t k = 0; k < side.table.Count(); ++k) {
            builtBytes += side.built[k] ? side.table.Text(k).size() : 0;
        }
        allBytes += side.table.Size();
    }
    if (builtBytes > allBytes / 2 && !always) {
        return std::nullopt;
    }

    // Every part is read once: those of base and theirs that stand in for each other through
    // base, ours' through the writing below; and each side's end, for the reader's notes.
    // The base's notes do not matter: the whole merge reads the base without a word on them.
    std::vector<CVokScanBatch> batches;
    size_t bytes = kBatchBytes;
    for (size_t i = 0; i < base.table.Count(); ++i) {
        if (base.built[i]) {
            continue;
        }
        if (bytes >= kBatchBytes) {
            batches.push_back({&base.table, {}});
            bytes = 0;
        }
        batches.back().indexes.push_back(i);
        bytes += base.table.Text(i).size();
    }
    if (!VokScanBatches(batches)) {
        return std::nullopt;
    }
    for (Side* side : {&ours, &theirs}) {
        const size_t last = side->table.Count() - 1;
        if (!side->built[last] && !VokScanParts(side->table, {last}, &side->noted)) {
            return std::nullopt;
        }
    }
    for (Side& side : sides) {
        if (!buildSide(side)) {
            return std::nullopt;
        }
    }
    // The whole merge stops at text after END. in ours or theirs, which the result would drop.
    if (ours.noted || theirs.noted) {
        return std::nullopt;
    }

    CVokPartMerge merged;
    merged.conflicts = VokMergeTables(base.parts.list, ours.parts.list, theirs.parts.list);

    // The writer hands the text on as it goes, so that it is not held twice.
    // Room for about ours' size at once: growing would hold the old room and the new at a time.
    merged.text.reserve(ours.table.Size() + ours.table.Size() / 8);
    CVokStringOutput stream(merged.text);
    CVokTableText text(stream);
    text.Append(kVokFileHeader);
    std::vector<Written> written;
    // Ours' parts written as the reader reads them, a run of parts that follow each other in
    // ours at a time; the indexes into written of the run's parts.
    std::vector<size_t> run;
    std::vector<size_t> runWritten;
    size_t runSize = 0;
    const auto flushRun = [&] {
        if (run.empty()) {
            return true;
        }
        RunSink sink(text, merged.text, ours.table, run, written, runWritten);
        std::string joined;
        for (size_t k : run) {
            joined += ours.table.Text(k);
        }
        std::string piece;
        VokFramePiece(piece, joined, run.front() == 0, run.back() + 1 == ours.table.Count());
        theReports = 0;
        int read;
        {
            const CVokReportHandlerScope handler(countReport);
            read = kplScanPptMemory(piece.data(), piece.size(), "merge", sink);
        }
        const bool whole = read == 1 && theReports == 0 && sink.Whole();
        run.clear();
        runWritten.clear();
        runSize = 0;
        return whole;
    };
    size_t standInsWritten = 0;
    for (CVokDocPartObj* part : VokPartsOf(ours.parts.list)) {
        const auto standIn = ours.standIns.find(part);
        if (standIn != ours.standIns.end()) {
            if (!run.empty() && (run.back() + 1 != standIn->second || runSize >= kBatchBytes) &&
                !flushRun()) {
                return std::nullopt;
            }
            run.push_back(standIn->second);
            runSize += ours.table.Text(standIn->second).size();
            runWritten.push_back(written.size());
            written.push_back({0, 0, part, &standIn->second});
            ++standInsWritten;
            continue;
        }
        if (base.standIns.count(part) != 0 || theirs.standIns.count(part) != 0 || !flushRun()) {
            return std::nullopt;
        }
        const size_t from = writtenSize(text, merged.text);
        VokWritePartText(text, *part);
        written.push_back({from, writtenSize(text, merged.text), part, nullptr});
    }
    if (!flushRun() || standInsWritten != ours.standIns.size()) {
        return std::nullopt;
    }
    text.Append(kVokFileEnd);
    text.Flush();
    if (!readsBack(merged.text, written, ours)) {
        return std::nullopt;
    }
    return merged;
}
