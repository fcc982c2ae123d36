#include "vok/model/row_header_fit.h"

#include <strings.h>

#include "vok/model/header_obj.h"
#include "vok/model/row_obj.h"

namespace {

bool sameName(const CString& a, const CString& b) {
    return ::strcasecmp(a.GetString(), b.GetString()) == 0;
}

std::vector<CVokPropertyObj*> headerList(CVokDocHeaderObj& header, int list) {
    std::vector<CVokPropertyObj*> props;
    header.InitIteration(list);
    while (CVokPropertyObj* prop = VokAsProperty(header.GetNext(list))) {
        props.push_back(prop);
    }
    return props;
}

std::vector<CVokPropertyObj*> rowList(const CVokDocRowObj& row, CVokDocRowObj::propertyKind kind) {
    std::vector<CVokPropertyObj*> props;
    row.InitPropertyIteration(kind);
    while (CVokPropertyObj* prop = row.GetNextProperty(kind)) {
        props.push_back(prop);
    }
    return props;
}

bool holdsName(const std::vector<CVokPropertyObj*>& props, const CString& name) {
    for (const CVokPropertyObj* prop : props) {
        if (sameName(prop->GetName(), name)) {
            return true;
        }
    }
    return false;
}

bool sameNames(const std::vector<CVokPropertyObj*>& a, const std::vector<CVokPropertyObj*>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameName(a[i]->GetName(), b[i]->GetName())) {
            return false;
        }
    }
    return true;
}

} // namespace

CVokRowHeaderDifference VokCompareRowWithHeader(const CVokDocRowObj& row,
                                                CVokDocHeaderObj& header) {
    const auto headerKeys = headerList(header, CVokDocHeaderObj::keyList);
    const auto headerInjected = headerList(header, CVokDocHeaderObj::injectedList);
    const auto rowKeys = rowList(row, CVokDocRowObj::keyProperty);
    const auto rowInjected = rowList(row, CVokDocRowObj::injectedProperty);
    CVokRowHeaderDifference difference;
    difference.matches = sameNames(rowKeys, headerKeys) && sameNames(rowInjected, headerInjected);
    for (const auto* list : {&rowKeys, &rowInjected}) {
        for (const CVokPropertyObj* prop : *list) {
            if (!holdsName(headerKeys, prop->GetName()) &&
                !holdsName(headerInjected, prop->GetName())) {
                difference.rowOnly.push_back(prop->GetName());
            }
        }
    }
    for (const auto* list : {&headerKeys, &headerInjected}) {
        for (const CVokPropertyObj* prop : *list) {
            if (!holdsName(rowKeys, prop->GetName()) && !holdsName(rowInjected, prop->GetName())) {
                difference.headerOnly.push_back(prop->GetName());
            }
        }
    }
    return difference;
}

CString VokDescribeRowHeaderDifference(const CVokRowHeaderDifference& difference) {
    if (difference.matches) {
        return CString();
    }
    auto list = [](const std::vector<CString>& names) {
        CString text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ");
            text += names[i];
        }
        return text;
    };
    CString text;
    if (!difference.rowOnly.empty()) {
        text += "the row has " + list(difference.rowOnly) + ", which the header has not";
    }
    if (!difference.headerOnly.empty()) {
        text += text.IsEmpty() ? "" : "; ";
        text += "the header has " + list(difference.headerOnly) + ", which the row has not";
    }
    if (text.IsEmpty()) {
        text = "the row has the header's key and injected properties in another order or section";
    }
    return text;
}

void VokFitRowToHeader(CVokDocRowObj& row, CVokDocHeaderObj& header) {
    const CVokDocRowObj::propertyKind kinds[] = {
        CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty, CVokDocRowObj::addedProperty};
    // Every property of the row in list order (keys, injected, added), and whether the new
    // lists took it.
    struct Held {
        CVokPropertyObj* prop;
        CVokDocRowObj::propertyKind kind;
        bool used;
    };
    std::vector<Held> held;
    for (auto kind : kinds) {
        for (CVokPropertyObj* prop : rowList(row, kind)) {
            held.push_back({prop, kind, false});
        }
    }
    auto take = [&](const CVokPropertyObj& wanted) {
        for (Held& h : held) {
            if (!h.used && sameName(h.prop->GetName(), wanted.GetName())) {
                h.used = true;
                if (h.prop->GetName() != wanted.GetName()) {
                    h.prop->SetName(wanted.GetName());
                }
                return h.prop;
            }
        }
        return new CVokPropertyObj(wanted);
    };
    std::vector<CVokPropertyObj*> keys;
    for (CVokPropertyObj* prop : headerList(header, CVokDocHeaderObj::keyList)) {
        keys.push_back(take(*prop));
    }
    std::vector<CVokPropertyObj*> injected;
    for (CVokPropertyObj* prop : headerList(header, CVokDocHeaderObj::injectedList)) {
        injected.push_back(take(*prop));
    }
    // The added properties that stay, then the key and injected ones the header has no column
    // for.
    std::vector<CVokPropertyObj*> added;
    for (const Held& h : held) {
        if (!h.used && h.kind == CVokDocRowObj::addedProperty) {
            added.push_back(h.prop);
        }
    }
    for (const Held& h : held) {
        if (!h.used && h.kind != CVokDocRowObj::addedProperty) {
            added.push_back(h.prop);
        }
    }
    for (auto kind : kinds) {
        while (row.GetPropertyObjAt(0, kind) != nullptr) {
            row.DeletePropertyObj(0, kind);
        }
    }
    for (CVokPropertyObj* prop : keys) {
        row.AddPropertyObj(prop, CVokDocRowObj::keyProperty, 0);
    }
    for (CVokPropertyObj* prop : injected) {
        row.AddPropertyObj(prop, CVokDocRowObj::injectedProperty, 0);
    }
    for (CVokPropertyObj* prop : added) {
        row.AddPropertyObj(prop, CVokDocRowObj::addedProperty, 0);
    }
}
