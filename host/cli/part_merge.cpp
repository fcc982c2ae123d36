#include "part_merge.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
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
// Many small parts cost more in their bookkeeping than in their text.
constexpr size_t kBatchParts = 512;

// One table of the merge: its texts, and its parts as the merge takes them, built where they may
// differ, elsewhere stood in for by a part of the same name with an empty header. The merge only
// ever compares a stand-in with the stand-in of a part of the same text: they compare without a
// change, as those parts would, and the merge leaves them as they are.
struct Side {
    CVokTableParts table;
    std::vector<bool> built;
    // Parts merged on their own after the table-wide merge, which has them stood in for.
    std::vector<bool> later;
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
// Their names, in capitals, join names: false where one stands there already.
bool readsBack(const std::string& text, const std::vector<Written>& written, Side& ours,
               std::unordered_set<std::string>& names) {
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

// A part of the base both sides kept and theirs changed, by its index on each side. Such a part
// merges on its own: the merge of the three tables compares it with nothing else, and leaves it
// in ours' place. The table-wide merge takes it as unchanged, all three versions stood in for,
// and it is merged afterwards, a batch at a time.
struct Later {
    size_t index[3] = {0, 0, 0};
};

using ConflictsOfBase = std::unordered_map<size_t, std::vector<CVokMergeConflict>>;

// Builds the parts of a batch of later merges, merges each on its own as the whole merge does,
// writes ours' merged parts and checks that they read back; the models are freed on return.
// The conflicts are noted under their base part. False where the reader says anything about a
// part, or the written parts do not read back.
bool mergeBatch(const std::vector<const Later*>& batch, Side (&sides)[3], CVokTableText& text,
                const std::string& out, std::unordered_set<std::string>& names,
                ConflictsOfBase& conflictsOf) {
    VokLoadedTable read[3];
    std::unordered_map<size_t, CVokDocPartObj*> parts[3];
    for (int s = 0; s < 3; ++s) {
        std::vector<size_t> indexes;
        indexes.reserve(batch.size());
        for (const Later* later : batch) {
            indexes.push_back(later->index[s]);
        }
        std::sort(indexes.begin(), indexes.end());
        // The base's notes do not matter: the whole merge reads the base without a word on them.
        if (!VokReadParts(sides[s].table, indexes, read[s].list,
                          s == 0 ? nullptr : &sides[s].noted)) {
            return false;
        }
        size_t k = 0;
        for (CVokDocPartObj* part : VokPartsOf(read[s].list)) {
            parts[s].emplace(indexes[k++], part);
        }
    }
    std::vector<Written> written;
    written.reserve(batch.size());
    for (const Later* later : batch) {
        CVokGenList<1> lists[3];
        for (int s = 0; s < 3; ++s) {
            lists[s].AddObj(static_cast<CVokNamedObj*>(parts[s].at(later->index[s])), 0);
        }
        std::vector<CVokMergeConflict> conflicts = VokMergeTables(lists[0], lists[1], lists[2]);
        const std::vector<CVokDocPartObj*> result = VokPartsOf(lists[1]);
        // Merged in place: anything else is not the merge this one stands for.
        if (result.size() != 1 || result.front() != parts[1].at(later->index[1])) {
            return false;
        }
        const size_t from = writtenSize(text, out);
        VokWritePartText(text, *result.front());
        written.push_back({from, writtenSize(text, out), result.front(), nullptr});
        if (!conflicts.empty()) {
            conflictsOf.emplace(later->index[0], std::move(conflicts));
        }
    }
    return readsBack(out, written, sides[1], names);
}

// The conflicts in the whole merge's order: the base's parts in its order, then the parts theirs
// added in theirs'. Those of later parts come from their own merges; the table-wide merge's
// (tableWide) name the base part's ours' name, or the base's where ours has no such part: those
// it gave for later parts come from their stand-ins and are left out. Nullopt where tableWide
// holds what this cannot place.
std::optional<std::vector<CVokMergeConflict>>
orderedConflicts(std::vector<CVokMergeConflict> tableWide, ConflictsOfBase& conflictsOf,
                 const Side& base, const Side& ours, const std::vector<int>& toO) {
    // A part theirs added differently from ours' of its name: the first of the added parts'.
    const auto added = std::find_if(tableWide.begin(), tableWide.end(), [](const auto& c) {
        return c.row.empty() && c.property.empty() && c.base == "(none)";
    });
    const size_t fromBase = static_cast<size_t>(added - tableWide.begin());
    std::vector<CVokMergeConflict> out;
    size_t next = 0;
    for (size_t i = 0; i < base.table.Count(); ++i) {
        const std::string_view name =
            toO[i] >= 0 ? ours.table.Names()[static_cast<size_t>(toO[i])] : base.table.Names()[i];
        for (; next < fromBase && tableWide[next].part == name; ++next) {
            if (!base.later[i]) {
                out.push_back(std::move(tableWide[next]));
            }
        }
        const auto own = conflictsOf.find(i);
        if (own != conflictsOf.end()) {
            for (CVokMergeConflict& c : own->second) {
                out.push_back(std::move(c));
            }
        }
    }
    if (next != fromBase) {
        return std::nullopt;
    }
    for (size_t k = fromBase; k < tableWide.size(); ++k) {
        out.push_back(std::move(tableWide[k]));
    }
    return out;
}

// Reads and cuts the three files, ours and theirs on threads of their own: the reading and the
// cut touch nothing but their own table.
bool readTables(Side (&sides)[3], const std::string* const (&paths)[3]) {
    bool read[3] = {false, false, false};
    // Not read is what becomes of a failure here: the whole merge, which reads them again, says
    // what it is.
    const auto work = [&](size_t s) {
        try {
            read[s] = sides[s].table.Read(*paths[s]);
        } catch (const std::exception&) {
            read[s] = false;
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(2);
    for (size_t s = 1; s < 3; ++s) {
        try {
            threads.emplace_back(work, s);
        } catch (const std::system_error&) {
            // No thread to be had: this one reads it.
            work(s);
        }
    }
    work(0);
    for (std::thread& t : threads) {
        t.join();
    }
    return read[0] && read[1] && read[2];
}

} // namespace

std::optional<CVokPartMerge> VokMergeByParts(const std::string& basePath,
                                             const std::string& oursPath,
                                             const std::string& theirsPath) {
    Side sides[3];
    Side& base = sides[0];
    Side& ours = sides[1];
    Side& theirs = sides[2];
    const std::string* const paths[3] = {&basePath, &oursPath, &theirsPath};
    if (!readTables(sides, paths)) {
        return std::nullopt;
    }
    for (Side& side : sides) {
        side.built.assign(side.table.Count(), false);
        side.later.assign(side.table.Count(), false);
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
    // The parts that merge on their own are left to the batches: those on both sides whose
    // ours is no part theirs' added ones meet.
    std::vector<Later> later;
    std::vector<int> laterOfOurs(ours.table.Count(), -1);
    for (size_t i = 0; i < base.table.Count(); ++i) {
        if (!base.built[i] || toO[i] < 0 || toT[i] < 0) {
            continue;
        }
        const size_t o = static_cast<size_t>(toO[i]);
        const size_t t = static_cast<size_t>(toT[i]);
        if (addedNames.count(ours.table.Names()[o]) != 0) {
            continue;
        }
        laterOfOurs[o] = static_cast<int>(later.size());
        later.push_back({{i, o, t}});
        for (int s = 0; s < 3; ++s) {
            sides[s].built[later.back().index[s]] = false;
            sides[s].later[later.back().index[s]] = true;
        }
    }

    // Every part is read once: those of base and theirs that stand in for each other through
    // base, ours' through the writing below, the later ones in their batches; and each side's
    // end, for the reader's notes.
    // The base's notes do not matter: the whole merge reads the base without a word on them.
    std::vector<CVokScanBatch> batches;
    size_t bytes = kBatchBytes;
    for (size_t i = 0; i < base.table.Count(); ++i) {
        if (base.built[i] || base.later[i]) {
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
        if (!side->built[last] && !side->later[last] &&
            !VokScanParts(side->table, {last}, &side->noted)) {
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

    std::vector<CVokMergeConflict> tableWide =
        VokMergeTables(base.parts.list, ours.parts.list, theirs.parts.list);

    CVokPartMerge merged;
    // The writer hands the text on as it goes, so that it is not held twice.
    // Room for about ours' size at once: growing would hold the old room and the new at a time.
    merged.text.reserve(ours.table.Size() + ours.table.Size() / 8);
    CVokStringOutput stream(merged.text);
    CVokTableText text(stream);
    text.Append(kVokFileHeader);
    std::vector<Written> written;
    std::unordered_set<std::string> names;
    ConflictsOfBase conflictsOf;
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
    std::vector<const Later*> batch;
    size_t batchSize = 0;
    const auto flushBatch = [&] {
        if (batch.empty()) {
            return true;
        }
        const bool ok = mergeBatch(batch, sides, text, merged.text, names, conflictsOf);
        batch.clear();
        batchSize = 0;
        return ok;
    };
    size_t standInsWritten = 0;
    for (CVokDocPartObj* part : VokPartsOf(ours.parts.list)) {
        const auto standIn = ours.standIns.find(part);
        if (standIn != ours.standIns.end()) {
            ++standInsWritten;
            const size_t k = standIn->second;
            if (laterOfOurs[k] >= 0) {
                if (!flushRun()) {
                    return std::nullopt;
                }
                const Later& l = later[static_cast<size_t>(laterOfOurs[k])];
                batch.push_back(&l);
                for (int s = 0; s < 3; ++s) {
                    batchSize += sides[s].table.Text(l.index[s]).size();
                }
                if ((batchSize >= kBatchBytes || batch.size() >= kBatchParts) && !flushBatch()) {
                    return std::nullopt;
                }
                continue;
            }
            if (!flushBatch() ||
                (!run.empty() && (run.back() + 1 != k || runSize >= kBatchBytes) && !flushRun())) {
                return std::nullopt;
            }
            run.push_back(k);
            runSize += ours.table.Text(k).size();
            runWritten.push_back(written.size());
            written.push_back({0, 0, part, &standIn->second});
            continue;
        }
        if (base.standIns.count(part) != 0 || theirs.standIns.count(part) != 0 || !flushRun() ||
            !flushBatch()) {
            return std::nullopt;
        }
        const size_t from = writtenSize(text, merged.text);
        VokWritePartText(text, *part);
        written.push_back({from, writtenSize(text, merged.text), part, nullptr});
    }
    if (!flushRun() || !flushBatch() || standInsWritten != ours.standIns.size() || ours.noted ||
        theirs.noted) {
        return std::nullopt;
    }
    text.Append(kVokFileEnd);
    text.Flush();
    if (!readsBack(merged.text, written, ours, names)) {
        return std::nullopt;
    }
    std::optional<std::vector<CVokMergeConflict>> conflicts =
        orderedConflicts(std::move(tableWide), conflictsOf, base, ours, toO);
    if (!conflicts) {
        return std::nullopt;
    }
    merged.conflicts = std::move(*conflicts);
    return merged;
}
