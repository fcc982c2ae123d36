#pragma once

#include "vok/file/line_map.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"

// A part list that frees the table it loaded; the model's lists never own their elements.
class VokLoadedTable {
public:
    VokLoadedTable() = default;
    VokLoadedTable(const VokLoadedTable&) = delete;
    VokLoadedTable& operator=(const VokLoadedTable&) = delete;
    ~VokLoadedTable() {
        // A check's line map points into this table.
        theLineMap.RemoveAll();
        VokDeleteAllParts(list);
    }

    CVokPartList list;
};
