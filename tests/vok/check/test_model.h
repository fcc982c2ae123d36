/*
 * Builds a table on the heap for a test and deletes it when the object goes out of scope. A part
 * has to be made first, because header properties and rows are added to a part already in the
 * list. The destructor walks that same public list, so an object a test takes out of it is no
 * longer freed here.
 */
#pragma once

#include <utility>
#include <vector>

#include "vok/file/part_list.h"

// Builds part tables in memory and frees them afterwards; the model's lists own nothing.
class TestModel {
public:
    using Values = std::vector<std::pair<const char*, const char*>>;

    TestModel() = default;
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;
    // Frees from the inside out: properties before their row, rows and header properties before
    // their part, since each is reached through its owner.
    ~TestModel() {
        list.InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(list.GetNext(0))) {
            if (CVokDocHeaderObj* header = part->GetHeaderObj()) {
                freeProps(*header);
            }
            part->InitRowIteration();
            while (CVokDocRowObj* row = part->GetNextRow()) {
                freeProps(*row);
                delete row;
            }
            delete part;
        }
    }

    // The returned part stays with the model; a caller that deletes it causes a second delete in
    // the destructor.
    CVokDocPartObj* part(const char* name) {
        CString n(name);
        auto* p = new CVokDocPartObj(n);
        list.AddObj(p, 0);
        return p;
    }
    static void header(CVokDocPartObj* part, int kind, const char* name, const char* value = "",
                       int optional = 1) {
        CString n(name), v(value);
        auto* p = new CVokPropertyObj(n, v);
        p->SetValueOptional(optional);
        part->GetHeaderObj()->AddObj(p, kind);
    }
    // Passes 0 for the optional flag, whereas injected() takes the default of 1. An optional key,
    // or one with a preset value, needs a direct call to header().
    static void keys(CVokDocPartObj* part, std::vector<const char*> names) {
        for (const char* name : names) {
            header(part, CVokDocHeaderObj::keyList, name, "", 0);
        }
    }
    static void injected(CVokDocPartObj* part, std::vector<const char*> names) {
        for (const char* name : names) {
            header(part, CVokDocHeaderObj::injectedList, name);
        }
    }
    static CVokDocRowObj* row(CVokDocPartObj* part, const Values& keyValues,
                              const Values& injectedValues, const Values& added = {},
                              int subType = CVokDocRowObj::subTypeDefault,
                              const char* subString = "") {
        auto* r = new CVokDocRowObj;
        add(*r, keyValues, CVokDocRowObj::keyProperty);
        add(*r, injectedValues, CVokDocRowObj::injectedProperty);
        add(*r, added, CVokDocRowObj::addedProperty);
        r->SetSubType(subType);
        r->SetSubString(subString);
        part->AddRowObj(r);
        // Naming comes last because the name depends on the part, the key values, the subtype and
        // the text set above.
        r->UpdateName();
        return r;
    }

    CVokPartList list;

private:
    static void add(CVokDocRowObj& row, const Values& values, CVokDocRowObj::propertyKind kind) {
        for (const auto& [name, value] : values) {
            CString n(name), v(value);
            row.AddPropertyObj(new CVokPropertyObj(n, v), kind, 0);
        }
    }
    static void freeProps(CVokGenList<3>& owner) {
        for (int k = 0; k < 3; ++k) {
            owner.InitIteration(k);
            while (CObject* o = owner.GetNext(k)) {
                delete o;
            }
        }
    }
};
