#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vok/model/table_merge.h"

// A merge of three tables and the text of its result, as a save writes it and checked to read
// back as the merged table.
struct CVokPartMerge {
    std::vector<CVokMergeConflict> conflicts;
    std::string text;
};

// Merges theirs' changes since base into ours (VokMergeTables) building only the parts whose
// texts differ between the sides: a part theirs left as the base has it stays ours' as it stands,
// and is written from what the reader reads of it, through the same writer, so that the text is
// the one the whole merge writes. A part both sides kept and theirs changed is merged on its own,
// a batch of such parts at a time, each batch written and freed before the next: however many
// parts changed, the models built stay about a batch's. nullopt where this cannot be sure of the
// result, or where the whole merge would say more than the result (a table refused, text after
// END., a result that does not read back): the caller merges the whole tables then.
std::optional<CVokPartMerge> VokMergeByParts(const std::string& base, const std::string& ours,
                                             const std::string& theirs);
