#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/part_scan.h"
#include "kpl/row_name.h"
#include "vok/file/model_walk.h"

// One way to walk a part for the JSON and CSV writers, whether it stands in the model or is
// the reader's scan of it, so that both give the same bytes from one writer.
//
// A part offers Name(), Globals(Fn(name, value)), Keys(Fn(name, value, optional, addAsPhys)),
// Injected(Fn(name, value)) and Rows(Fn(row)); a row offers Name(), SubType(), SubString(),
// Keys(Fn(name, value)), Injected(Fn(name, value)), HasAdded() and Added(Fn(name, value)).

class CVokModelRowSource {
public:
    explicit CVokModelRowSource(CVokDocRowObj& row) : m_row(row) {}
    std::string_view Name() const { return m_row.GetName().view(); }
    int SubType() const { return m_row.GetSubType(); }
    std::string_view SubString() const { return m_row.GetSubString().view(); }
    template <class Fn>
    void Keys(Fn fn) const {
        Each(CVokDocRowObj::keyProperty, fn);
    }
    template <class Fn>
    void Injected(Fn fn) const {
        Each(CVokDocRowObj::injectedProperty, fn);
    }
    bool HasAdded() const { return !m_row.GetList(CVokDocRowObj::addedProperty)->IsEmpty(); }
    template <class Fn>
    void Added(Fn fn) const {
        Each(CVokDocRowObj::addedProperty, fn);
    }

private:
    template <class Fn>
    void Each(int k, Fn& fn) const {
        VokForEachProperty(m_row, k, [&](CVokPropertyObj& prop) {
            fn(prop.GetName().view(), prop.GetValue().view());
        });
    }
    CVokDocRowObj& m_row;
};

class CVokModelPartSource {
public:
    explicit CVokModelPartSource(CVokDocPartObj& part) : m_part(part) {}
    std::string_view Name() const { return m_part.GetName().view(); }
    bool HasHeader() const { return m_part.GetHeaderObj() != nullptr; }
    template <class Fn>
    void Globals(Fn fn) const {
        Each(CVokDocHeaderObj::globalList,
             [&](CVokPropertyObj& prop) { fn(prop.GetName().view(), prop.GetValue().view()); });
    }
    template <class Fn>
    void Keys(Fn fn) const {
        Each(CVokDocHeaderObj::keyList, [&](CVokPropertyObj& prop) {
            fn(prop.GetName().view(), prop.GetValue().view(), prop.IsValueOptional() != 0,
               prop.IsAddAsPhys() != 0);
        });
    }
    template <class Fn>
    void Injected(Fn fn) const {
        Each(CVokDocHeaderObj::injectedList,
             [&](CVokPropertyObj& prop) { fn(prop.GetName().view(), prop.GetValue().view()); });
    }
    template <class Fn>
    void Rows(Fn fn) const {
        VokForEachRow(m_part, [&](CVokDocRowObj& row) {
            const CVokModelRowSource source(row);
            fn(source);
        });
    }

private:
    template <class Fn>
    void Each(int k, Fn fn) const {
        if (CVokDocHeaderObj* header = m_part.GetHeaderObj()) {
            VokForEachProperty(*header, k, fn);
        }
    }
    CVokDocPartObj& m_part;
};

// A part as the reader's scan hands it on, with what the loader would put into the model: the
// row names the reader gives, header keys that are never added as physical, header injected
// properties without a value.
class CVokScannedPartSource {
public:
    class Row {
    public:
        Row(const CVokScannedPartSource& part, const kplScanRow& row)
            : m_part(part), m_row(row), m_cells(part.m_scan.cells.data() + row.firstCell) {}
        // Valid until the next row's name is asked for.
        std::string_view Name() const {
            std::vector<kplRowKey>& keys = m_part.m_nameKeys;
            keys.clear();
            for (size_t i = 0; i < m_part.m_scan.keys.size(); ++i) {
                keys.push_back(kplRowKey{m_part.m_scan.keys[i].name, m_cells[i]});
            }
            kplRowNameInto(m_part.m_name, m_part.m_scan.name, keys, m_row.subClass,
                           m_row.subString);
            return m_part.m_name;
        }
        int SubType() const { return m_row.subClass; }
        std::string_view SubString() const { return m_row.subString; }
        template <class Fn>
        void Keys(Fn fn) const {
            for (size_t i = 0; i < m_part.m_scan.keys.size(); ++i) {
                fn(m_part.m_scan.keys[i].name, m_cells[i]);
            }
        }
        template <class Fn>
        void Injected(Fn fn) const {
            const std::string_view* cells = m_cells + m_part.m_scan.keys.size();
            for (size_t i = 0; i < m_part.m_scan.injected.size(); ++i) {
                fn(m_part.m_scan.injected[i], cells[i]);
            }
        }
        bool HasAdded() const { return m_row.nAdded > 0; }
        template <class Fn>
        void Added(Fn fn) const {
            const std::string_view* cells =
                m_cells + m_part.m_scan.keys.size() + m_part.m_scan.injected.size();
            for (uint32_t i = 0; i < m_row.nAdded; ++i) {
                fn(cells[2 * i], cells[2 * i + 1]);
            }
        }

    private:
        const CVokScannedPartSource& m_part;
        const kplScanRow& m_row;
        const std::string_view* m_cells;
    };

    explicit CVokScannedPartSource(const kplScanPart& scan) : m_scan(scan) {}
    std::string_view Name() const { return m_scan.name; }
    bool HasHeader() const { return true; }
    template <class Fn>
    void Globals(Fn fn) const {
        for (const kplScanProp& global : m_scan.globals) {
            fn(global.name, global.value);
        }
    }
    template <class Fn>
    void Keys(Fn fn) const {
        for (const kplScanKey& key : m_scan.keys) {
            fn(key.name, key.value, key.optional, false);
        }
    }
    template <class Fn>
    void Injected(Fn fn) const {
        for (std::string_view name : m_scan.injected) {
            fn(name, std::string_view());
        }
    }
    template <class Fn>
    void Rows(Fn fn) const {
        for (const kplScanRow& row : m_scan.rows) {
            const Row source(*this, row);
            fn(source);
        }
    }

private:
    const kplScanPart& m_scan;
    mutable std::vector<kplRowKey> m_nameKeys;
    mutable std::string m_name;
};
