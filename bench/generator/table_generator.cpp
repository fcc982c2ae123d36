/*
 * Builds a part table in memory from a shape and a seed, and frees it again. For each part the
 * header is filled first with its global, key and injected properties, then rows are added whose
 * key and injected property names repeat the header's. One random generator runs through the whole
 * table, so the same shape and seed give the same values, while an extra draw anywhere shifts
 * those after it.
 */
#include "table_generator.h"

#include <string>

#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/undo_hooks.h"

namespace {

// A small deterministic generator, so that runs compare.
class Rng {
public:
    // The added 1 keeps seed 0 away from state 0, where the shifts and xors below would yield 0
    // forever. Seed 0 starts at state 1.
    explicit Rng(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1; n must be positive, since 0 would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

const char* const kPacks[] = {"0402", "0603", "0805", "1206", "SOT23", "SOIC8", "QFN16", "TO220"};
const char* const kUnits[] = {"R", "K", "M", "pF", "nF", "uF", "V", "mA"};

CVokPropertyObj* newProp(const std::string& name, const std::string& value) {
    CString n(name), v(value);
    return new CVokPropertyObj(n, v);
}

} // namespace

void VokGenerateTable(CVokPartList& list, const VokTableShape& shape) {
    // A table made from nothing is no edit of the document being edited.
    const CVokUndoSuspend generating;
    Rng rng(shape.seed);
    for (int p = 0; p < shape.parts; ++p) {
        // The pack follows from the index, not from a draw: part 999 has 999 % 8 = 7 and becomes
        // PART_999_TO220.
        CString partName(std::string("PART_") + std::to_string(p) + "_" + kPacks[p % 8]);
        auto* part = new CVokDocPartObj(partName);
        list.AddObj(part, 0);
        CVokDocHeaderObj* header = part->GetHeaderObj();
        header->AddObj(newProp("CLASS", "DISCRETE"), CVokDocHeaderObj::globalList);
        header->AddObj(newProp("DESCRIPTION", "Generated part " + std::to_string(p)),
                       CVokDocHeaderObj::globalList);
        for (int k = 0; k < shape.keys; ++k) {
            CVokPropertyObj* key = newProp(k == 0 ? "PACK_TYPE" : "KEY_" + std::to_string(k), "");
            // The first two keys are mandatory and later ones optional; with the default four,
            // those are KEY_2 and KEY_3.
            key->SetValueOptional(k >= 2 ? 1 : 0);
            header->AddObj(key, CVokDocHeaderObj::keyList);
        }
        for (int j = 0; j < shape.injected; ++j) {
            header->AddObj(newProp("INJ_" + std::to_string(j), ""), CVokDocHeaderObj::injectedList);
        }
        for (int r = 0; r < shape.rowsPerPart; ++r) {
            auto* row = new CVokDocRowObj;
            for (int k = 0; k < shape.keys; ++k) {
                std::string value;
                if (k == 0) {
                    // The pack is drawn per row, so it need not match the one in the part's name.
                    value = kPacks[rng.below(8)];
                } else if (k == 1) {
                    // Unique per row, so that default row names never collide.
                    value = std::to_string(r) + kUnits[rng.below(8)];
                } else {
                    // Draws of 47 and 3 give "47.3%".
                    value =
                        std::to_string(rng.below(1000)) + "." + std::to_string(rng.below(10)) + "%";
                }
                row->AddPropertyObj(
                    newProp(k == 0 ? "PACK_TYPE" : "KEY_" + std::to_string(k), value),
                    CVokDocRowObj::keyProperty, 0);
            }
            for (int j = 0; j < shape.injected; ++j) {
                // The part and row numbers make the value unique in its column whatever is drawn,
                // as in "MPN-3-7-" and a number below 100000.
                row->AddPropertyObj(newProp("INJ_" + std::to_string(j),
                                            "MPN-" + std::to_string(p) + "-" + std::to_string(r) +
                                                "-" + std::to_string(rng.below(100000))),
                                    CVokDocRowObj::injectedProperty, 0);
            }
            for (int a = 0; a < shape.added; ++a) {
                row->AddPropertyObj(
                    newProp("ADD_" + std::to_string(a), std::to_string(rng.below(100)) + "W"),
                    CVokDocRowObj::addedProperty, 0);
            }
            part->AddRowObj(row);
            // Comes last, when the row has its properties and belongs to its part.
            row->UpdateName();
        }
    }
}

void VokFreeParts(CVokPartList& list) {
    VokDeleteAllParts(list);
}
