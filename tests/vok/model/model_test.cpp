/*
 * Builds small properties, rows, parts and headers by hand and checks how they compare, link, name
 * and copy themselves, and who frees them. The lists hold plain pointers, so unlinking leaves an
 * element alive: the tests park their objects in a Pool, or delete them by hand where a copy made
 * them. Two kinds of lookup must be kept apart: finding or deleting by an element goes by its name
 * and takes the first match, while asking for a position goes by identity. The last test covers
 * the hint object, which carries a code, a text, an index and the objects concerned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vok/model/hint_object.h"
#include "vok/model/part_obj.h"

namespace {

// Owns what a test creates, since the model's lists never destroy their elements.
struct Pool {
    // Tests declare their Pool before any list or copy on the stack, so those are destroyed first
    // and the elements last. An object in here must not be deleted by the test as well, or it
    // would be freed twice.
    std::vector<std::unique_ptr<CObject>> objects;
    // The returned pointer is for linking and reading; the pool stays the owner even after the
    // property has been put into a list and taken out again.
    CVokPropertyObj* prop(const char* name, const char* value = "") {
        CString n(name), v(value);
        auto* p = new CVokPropertyObj(n, v);
        objects.emplace_back(p);
        return p;
    }
    CVokDocRowObj* row(const char* name = "") {
        CString n(name);
        auto* r = new CVokDocRowObj(n);
        objects.emplace_back(r);
        return r;
    }
    CVokDocPartObj* part(const char* name) {
        CString n(name);
        auto* p = new CVokDocPartObj(n);
        objects.emplace_back(p);
        return p;
    }
};

// Walks list k with the list's own cursor, so calling this in the middle of another iteration of
// the same list would restart it. The walk ends at the first null, which is the end of the list
// but also a NULL element. The cast is unchecked: the list must hold named objects.
std::vector<std::string> names(CVokGenList<3>& list, int k) {
    std::vector<std::string> out;
    list.InitIteration(k);
    while (CObject* o = list.GetNext(k)) {
        out.push_back(static_cast<CVokNamedObj*>(o)->GetName().str());
    }
    return out;
}

// A CObject that has no name, to compare a named object with something it cannot match by name.
class Other : public CObject {};

// The comparison answers with the numbers 0 and 1 and goes by the exact name: letter case counts
// and a space is not trimmed, while two separate objects with empty names are equal.
TEST(NamedObj, EqualityIsExactNameOrIdentity) {
    Pool pool;
    CVokPropertyObj* upper = pool.prop("TOL");
    CVokPropertyObj* lower = pool.prop("tol");
    CVokPropertyObj* same = pool.prop("TOL");
    EXPECT_EQ(*upper == *lower, 0);
    EXPECT_EQ(*upper == *same, 1);
    EXPECT_EQ(*pool.prop("") == *pool.prop(""), 1);
    EXPECT_EQ(*pool.prop("") == *pool.prop(" "), 0);

    Other a, b;
    // Compared through the base type against an object without a name: the answer is a plain 0, so
    // a mixed list can be searched without checking the types first.
    CVokNamedObj& named = *upper;
    EXPECT_EQ(named == a, 0);
    // A row compares by name with a property of the same name.
    EXPECT_EQ(*pool.row("TOL") == *upper, 1);
    (void)b;
}

// A new property has an optional value and is not added as phys. The copy takes name, value and
// flags but not the parent, because it is not yet in any row.
TEST(PropertyObj, DefaultsAndCopy) {
    CVokPropertyObj fresh;
    EXPECT_EQ(fresh.IsValueOptional(), 1);
    EXPECT_EQ(fresh.IsAddAsPhys(), 0);
    EXPECT_STREQ(fresh.GetName(), "");
    EXPECT_STREQ(fresh.GetValue(), "");

    Pool pool;
    CVokDocRowObj* owner = pool.row("R");
    CVokPropertyObj* src = pool.prop("VALUE", "10K");
    // Both flags are turned away from their defaults, 1 to 0 and 0 to 1, so that a copy which
    // merely started fresh would fail below.
    src->SetValueOptional(0);
    src->SetAddAsPhys(1);
    src->SetParent(owner);
    CVokPropertyObj copy(*src);
    EXPECT_STREQ(copy.GetName(), "VALUE");
    EXPECT_STREQ(copy.GetValue(), "10K");
    EXPECT_EQ(copy.IsValueOptional(), 0);
    EXPECT_EQ(copy.IsAddAsPhys(), 1);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_TRUE(copy.IsKindOf(RUNTIME_CLASS(CVokNamedObj)));
}

// The texts a table being built shares: equal texts are one text, and what was handed out stays
// itself however many texts come after it and take the slots.
TEST(SharedTexts, EqualTextsAreOneAndWhatWasHandedOutStays) {
    // Both slot modes must give the same texts; they differ only in the number of holders checked
    // below.
    for (const auto mode : {CVokSharedTexts::Slots::hold, CVokSharedTexts::Slots::borrow}) {
        SCOPED_TRACE(mode == CVokSharedTexts::Slots::hold ? "hold" : "borrow");
        CVokSharedTexts texts(mode);
        // This name is kept through the whole round. It keeps the text alive when the slot that
        // pointed to it is taken by a later one.
        const CVokSharedName smd = texts.Share("SMD");
        EXPECT_TRUE(texts.Share("SMD").SharesTextWith(smd));
        EXPECT_FALSE(texts.Share("SMT").SharesTextWith(smd));
        EXPECT_TRUE(texts.Share("").SharesTextWith(CVokSharedName::Empty()));
        // Borrowing slots are no holders: the first edit of a text held once need not copy it.
        EXPECT_EQ(smd.Holders(), mode == CVokSharedTexts::Slots::hold ? 2u : 1u);
        // Two texts in one call: the second may take the first one's slot.
        CVokPropertyObj prop(texts.Share("NAME"), texts.Share("VALUE"));
        std::vector<CVokSharedName> held;
        // Floods the table with 200000 different texts, each kept in held, so that slots are taken
        // over while the earlier texts are still in use.
        for (int i = 0; i < 200000; ++i) {
            held.push_back(texts.Share("T" + std::to_string(i)));
        }
        EXPECT_EQ(smd.Get().str(), "SMD");
        EXPECT_EQ(prop.GetName().str(), "NAME");
        EXPECT_EQ(prop.GetValue().str(), "VALUE");
        // Looks at every 997th text, 201 of them, which spreads the check over the whole range
        // without 200000 comparisons.
        for (int i = 0; i < 200000; i += 997) {
            EXPECT_EQ(held[static_cast<std::size_t>(i)].Get().str(), "T" + std::to_string(i));
        }
        // After the flood the slot may have gone to another text, so this asks only for the right
        // characters and not for sharing with smd.
        EXPECT_EQ(texts.Share("SMD").Get().str(), "SMD");
    }
}

TEST(PropertyFlags, StayWithThePropertyWhateverItsValueAndAreNotShared) {
    CVokSharedTexts texts;
    CVokPropertyObj a(texts.Share("KEY"), texts.Share("10K"));
    CVokPropertyObj b(texts.Share("KEY"), texts.Share("10K"));
    // The rest of the test means something only if both properties really hold one text: flags
    // stored with the text would then show up in b as well.
    ASSERT_TRUE(a.GetSharedValue().SharesTextWith(b.GetSharedValue()));
    EXPECT_EQ(a.IsValueOptional(), 1);
    EXPECT_EQ(a.IsAddAsPhys(), 0);
    a.SetValueOptional(0);
    // Any nonzero number sets the flag and it reads back as 1, so callers may compare the result
    // with 1.
    a.SetAddAsPhys(7);
    EXPECT_EQ(a.IsValueOptional(), 0);
    EXPECT_EQ(a.IsAddAsPhys(), 1);
    // b shares a's text, not its flags.
    EXPECT_EQ(b.IsValueOptional(), 1);
    EXPECT_EQ(b.IsAddAsPhys(), 0);
    // The values cover an empty text, a new one, the very text b still holds, and a long one,
    // since each may be stored in a different way. The flags of a and the value of b must survive
    // each change.
    for (const char* value : {"", "22K", "10K", "a value longer than any text kept in place"}) {
        SCOPED_TRACE(value);
        a.SetValue(value);
        EXPECT_STREQ(a.GetValue(), value);
        EXPECT_EQ(a.IsValueOptional(), 0);
        EXPECT_EQ(a.IsAddAsPhys(), 1);
        EXPECT_STREQ(b.GetValue(), "10K");
    }
    const CVokPropertyObj copy(a);
    EXPECT_EQ(copy.IsValueOptional(), 0);
    EXPECT_EQ(copy.IsAddAsPhys(), 1);
    // Changed after the copy was made, to show that the copy has flags of its own, and that
    // clearing one flag of a leaves the other as it was.
    a.SetAddAsPhys(0);
    EXPECT_EQ(copy.IsAddAsPhys(), 1);
    EXPECT_EQ(a.IsAddAsPhys(), 0);
    EXPECT_EQ(a.IsValueOptional(), 0);
}

// Uses list 0 of a header as a plain list. The two properties named B are what tells lookup by
// name from lookup by identity.
TEST(GenList, FindDeleteInsertAndPositions) {
    Pool pool;
    CVokDocHeaderObj list;
    CVokPropertyObj* a = pool.prop("A");
    CVokPropertyObj* b1 = pool.prop("B");
    CVokPropertyObj* b2 = pool.prop("B");
    list.AddObj(a, 0);
    list.AddObj(b1, 0);
    list.AddObj(b2, 0);
    // Searching with b2 gives b1, because the search compares names and stops at the first match.
    // A caller that needs this very object must go by its position.
    EXPECT_EQ(list.FindObj(b2, 0), b1);
    EXPECT_EQ(list.FindObj(nullptr, 0), nullptr);
    // The position is looked up by identity: b2 is at 2 although b1 has the same name at 1, and
    // another property named A is not found.
    EXPECT_EQ(list.GetObjPosition(b2, 0), 2);
    EXPECT_EQ(list.GetObjPosition(nullptr, 0), -1);
    EXPECT_EQ(list.GetObjPosition(pool.prop("A"), 0), -1);

    // Deleting by a key unlinks the first element of that name, not the key itself.
    list.DeleteObj(b2, 0);
    // Of A, b1, b2 the middle one was unlinked, so b2 moved up from 2 to 1. The next line reads b1
    // to show that it was not freed.
    EXPECT_EQ(list.GetObjAt(1, 0), b2);
    EXPECT_STREQ(b1->GetName(), "B");

    struct Insert {
        int index;
        std::vector<std::string> expected;
    };
    // The cases run one after another on the same list, which starts as A, B, so each expectation
    // includes the inserts before it. Index 3 equals the count and appends, 9 is past the end and
    // appends too, and -1 inserts nothing.
    const std::vector<Insert> inserts = {{0, {"X", "A", "B"}},
                                         {3, {"X", "A", "B", "X"}},
                                         {9, {"X", "A", "B", "X", "X"}},
                                         {-1, {"X", "A", "B", "X", "X"}}};
    for (const Insert& c : inserts) {
        SCOPED_TRACE(c.index);
        // With index -1 the new property is linked nowhere, but the pool has it and frees it all
        // the same.
        list.InsertObjAt(pool.prop("X"), c.index, 0);
        EXPECT_EQ(names(list, 0), c.expected);
    }
    EXPECT_EQ(list.GetObjAt(-1, 0), nullptr);
    // The list now has five elements at 0 to 4, so 5 is the first index outside. Reading there
    // gives null, and deleting at 7 below is ignored.
    EXPECT_EQ(list.GetObjAt(5, 0), nullptr);
    list.DeleteObjAt(7, 0);
    EXPECT_EQ(list.GetList(0)->GetCount(), 5);
    list.DeleteAllObjects(0);
    // No iteration was started here: emptying the list must also leave the cursor at the end and
    // not on an element that is gone.
    EXPECT_EQ(list.GetNext(0), nullptr);
    EXPECT_STREQ(a->GetName(), "A");
}

// A null from GetNext can mean a NULL element as well as the end, so a loop that runs until null
// stops early in a list that holds one. Once at the end, further calls keep giving null until
// InitIteration.
TEST(GenList, IterationEndsAndStaysEndedUntilRestarted) {
    Pool pool;
    CVokDocHeaderObj list;
    list.AddObj(pool.prop("A"), 1);
    list.AddObj(nullptr, 1);
    list.AddObj(pool.prop("C"), 1);
    list.InitIteration(1);
    EXPECT_NE(list.GetNext(1), nullptr);
    EXPECT_EQ(list.GetNext(1), nullptr); // the NULL element
    // Steps over C, the element after the NULL one, so that the next two calls are made at the
    // end.
    list.GetNext(1);
    EXPECT_EQ(list.GetNext(1), nullptr);
    EXPECT_EQ(list.GetNext(1), nullptr);
    list.InitIteration(1);
    EXPECT_NE(list.GetNext(1), nullptr);
}

TEST(GenList, UnlinkingTheCursorsElementKeepsIterationSafe) {
    Pool pool;
    CVokDocHeaderObj list;
    list.AddObj(pool.prop("A"), 0);
    list.AddObj(pool.prop("B"), 0);
    list.AddObj(pool.prop("C"), 0);
    list.InitIteration(0);
    list.GetNext(0); // cursor stands on B
    // Removes B, the element the cursor stands on. The cursor has to move on to C; left alone it
    // would refer to a list node that no longer exists.
    list.DeleteObjAt(1, 0);
    CObject* next = list.GetNext(0);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(static_cast<CVokNamedObj*>(next)->GetName(), "C");
}

TEST(RowObj, AddPropertyPositionsAndParent) {
    Pool pool;
    CVokDocRowObj* row = pool.row("R");
    for (const char* n : {"A", "B", "C"}) {
        // Position 0 means append here, so the properties end up in the order A, B, C. This
        // differs from InsertObjAt, where index 0 is the front.
        row->AddPropertyObj(pool.prop(n), CVokDocRowObj::addedProperty, 0);
    }
    struct Case {
        int position;
        std::vector<std::string> expected;
    };
    // The cases build on each other. Position 1 inserts before B; 7 is past the end and appends;
    // -1 leaves the list as it is.
    const std::vector<Case> cases = {
        {0, {"A", "B", "C", "N"}},
        {1, {"A", "N", "B", "C", "N"}},
        {7, {"A", "N", "B", "C", "N", "N"}},
        {-1, {"A", "N", "B", "C", "N", "N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CVokPropertyObj* p = pool.prop("N");
        row->AddPropertyObj(p, CVokDocRowObj::addedProperty, c.position);
        EXPECT_EQ(names(*row, CVokDocRowObj::addedProperty), c.expected);
        // Holds for position -1 too: the property gets the row as its parent although it was not
        // linked, so a parent alone does not prove that the row lists it.
        EXPECT_EQ(p->GetParent(), row);
    }
    EXPECT_EQ(row->GetPropertyObjAt(-1, CVokDocRowObj::addedProperty), nullptr);
    // The list has six entries at 0 to 5 after the cases, so 6 is just outside.
    EXPECT_EQ(row->GetPropertyObjAt(6, CVokDocRowObj::addedProperty), nullptr);
    // Deleting by name takes the first N, at index 1, and leaves the two at the end. The overload
    // with a number, used further down, takes an index instead.
    row->DeletePropertyObj(CString("N"), CVokDocRowObj::addedProperty);
    EXPECT_EQ(names(*row, 2), (std::vector<std::string>{"A", "B", "C", "N", "N"}));
    row->DeletePropertyObj(0, CVokDocRowObj::addedProperty);
    EXPECT_EQ(names(*row, 2), (std::vector<std::string>{"B", "C", "N", "N"}));
}

// The name is the part's name, an underscore and the PACK_TYPE value, a dash, then the other key
// values joined by commas: R0805, SMD, 10K and 1% give R0805_SMD-10K,1%. In suffix mode the
// substring stands in for the joined values, and in name mode it is the whole name.
TEST(RowObj, UpdateNameFollowsTheRuleAndNeedsAPart) {
    Pool pool;
    CVokDocPartObj* part = pool.part("R0805");
    CVokDocRowObj* row = pool.row("OLD");
    row->AddPropertyObj(pool.prop("PACK_TYPE", "SMD"), CVokDocRowObj::keyProperty, 0);
    row->AddPropertyObj(pool.prop("VALUE", "10K"), CVokDocRowObj::keyProperty, 0);
    row->AddPropertyObj(pool.prop("TOL", "1%"), CVokDocRowObj::keyProperty, 0);
    // The row belongs to no part yet, so there is no name to start from and the old one stays.
    row->UpdateName();
    EXPECT_STREQ(row->GetName(), "OLD");
    part->AddRowObj(row);
    row->UpdateName();
    EXPECT_STREQ(row->GetName(), "R0805_SMD-10K,1%");
    row->SetSubType(CVokDocRowObj::subTypeSuffix);
    row->SetSubString("A");
    EXPECT_STREQ(row->GetName(), "R0805_SMD-10K,1%"); // only UpdateName renames
    row->UpdateName();
    EXPECT_STREQ(row->GetName(), "R0805_SMD-A");
    row->SetSubType(CVokDocRowObj::subTypeName);
    row->SetSubString("MYROW");
    row->UpdateName();
    EXPECT_STREQ(row->GetName(), "MYROW");
}

TEST(RowObj, CopyIsDeepAndBelongsToNothing) {
    Pool pool;
    CVokDocPartObj* part = pool.part("P");
    CVokDocRowObj* src = pool.row("P-1");
    src->AddPropertyObj(pool.prop("VALUE", "1"), CVokDocRowObj::keyProperty, 0);
    src->AddPropertyObj(pool.prop("PN", "X"), CVokDocRowObj::injectedProperty, 0);
    src->AddPropertyObj(pool.prop("NOTE", "n"), CVokDocRowObj::addedProperty, 0);
    src->SetSubType(CVokDocRowObj::subTypeSuffix);
    src->SetSubString("S");
    part->AddRowObj(src);

    // The copy has the source's lists, naming mode and name, but no part: it must be added to one
    // before UpdateName can rename it.
    CVokDocRowObj copy(*src);
    EXPECT_STREQ(copy.GetName(), "P-1");
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetSubType(), CVokDocRowObj::subTypeSuffix);
    EXPECT_STREQ(copy.GetSubString(), "S");
    // The numbers 0 to 2 are the three property kinds, which are also the indexes of the row's
    // lists. For each, the copy must hold a new object with equal texts whose parent is the copy
    // and not the source.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto kind = static_cast<CVokDocRowObj::propertyKind>(k);
        CVokPropertyObj* a = src->GetPropertyObjAt(0, kind);
        CVokPropertyObj* b = copy.GetPropertyObjAt(0, kind);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetValue(), b->GetValue());
        EXPECT_EQ(b->GetParent(), &copy);
    }
    // The copy's properties are its own to free.
    for (int k = 0; k < 3; ++k) {
        // Has to come last, as the copy's lists still hold these pointers after the objects are
        // freed. The pool owns the originals only.
        delete copy.GetPropertyObjAt(0, static_cast<CVokDocRowObj::propertyKind>(k));
    }
}

// A copy shares its original's name texts; renaming or destroying either leaves the other's.
TEST(RowObj, CopiesKeepTheirNamesWhenTheOriginalIsRenamedOrGone) {
    CString rowName("R-1"), keyName("VALUE"), value("1");
    // These objects stay out of a Pool because the test itself destroys the original first and
    // goes on using the copy.
    auto* src = new CVokDocRowObj(rowName);
    src->AddPropertyObj(new CVokPropertyObj(keyName, value), CVokDocRowObj::keyProperty, 0);
    auto* copy = new CVokDocRowObj(*src);
    CVokPropertyObj* copied = copy->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
    // Without shared texts at this point the renaming and deleting below would prove nothing about
    // sharing.
    ASSERT_TRUE(copied->GetSharedName().SharesTextWith(
        src->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetSharedName()));

    CString renamed("OHMS");
    src->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->SetName(renamed);
    EXPECT_STREQ(copied->GetName(), "VALUE");
    // The property goes before its row: the row does not free it, and once the row is gone there
    // is no way to reach it.
    delete src->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
    delete src;
    EXPECT_STREQ(copy->GetName(), "R-1");
    EXPECT_STREQ(copied->GetName(), "VALUE");
    // A rename after the original is gone, when the copy no longer shares its text with it.
    copied->SetName(renamed);
    EXPECT_STREQ(copied->GetName(), "OHMS");
    delete copied;
    delete copy;
}

TEST(PartObj, NewPartHeaderAndRowLookups) {
    Pool pool;
    CVokDocPartObj* part = pool.part("P");
    // A new part comes with an empty header that already points back to it, so callers need not
    // create one before adding columns.
    ASSERT_NE(part->GetHeaderObj(), nullptr);
    EXPECT_EQ(part->GetHeaderObj()->GetPart(), part);
    part->InitRowIteration();
    EXPECT_EQ(part->GetNextRow(), nullptr);

    CVokDocRowObj* r1 = pool.row("SAME");
    CVokDocRowObj* r2 = pool.row("SAME");
    CVokDocRowObj* r3 = pool.row("OTHER");
    part->AddRowObj(r1);
    part->AddRowObj(r2);
    part->AddRowObj(r3);
    EXPECT_EQ(r2->GetParent(), part);
    CString lookup("other");
    EXPECT_EQ(part->FindRowObj(lookup), nullptr);
    lookup = "OTHER";
    // The lookup by name is exact, letter case included: other was not found above, OTHER is.
    EXPECT_EQ(part->FindRowObj(lookup), r3);
    EXPECT_EQ(part->GetRowPosition(r3), 2);
    EXPECT_EQ(part->GetRowPosition(pool.row("X")), -1);
    EXPECT_EQ(part->GetRowPosition(nullptr), -1);
    EXPECT_EQ(part->GetRowObjAt(3), nullptr);

    part->DeleteRowObj(r2);
    // Deleting with r2 as the key unlinked r1, the first row named SAME, so r2 is now at the
    // front.
    EXPECT_EQ(part->GetRowObjAt(0), r2);
    // The cast picks the overload that takes a row, not the one that takes an index. A null row
    // and the index 5 are both ignored.
    part->DeleteRowObj(static_cast<CVokDocRowObj*>(nullptr));
    part->DeleteRowObj(5);
    part->DeleteAllRowObjects();
    EXPECT_EQ(part->GetNextRow(), nullptr);
    EXPECT_STREQ(r1->GetName(), "SAME");
}

TEST(PartObj, SetHeaderObjReplacesWithoutLinkingBack) {
    Pool pool;
    CVokDocPartObj* part = pool.part("P");
    // Not given to the pool, because SetHeaderObj hands it to the part. The part frees the header
    // it had before.
    auto* header = new CVokDocHeaderObj;
    part->SetHeaderObj(header);
    EXPECT_EQ(part->GetHeaderObj(), header);
    // The back link is left to the caller, who has to call SetPart; until then the header names no
    // part.
    EXPECT_EQ(header->GetPart(), nullptr);
    header->SetPart(part);
    // Giving the part its own header again must not free it.
    part->SetHeaderObj(header);
    EXPECT_EQ(part->GetHeaderObj()->GetPart(), part);
}

TEST(PartObj, ReplaceHeaderObjHandsThePreviousHeaderBack) {
    Pool pool;
    CVokDocPartObj* part = pool.part("P");
    CVokDocHeaderObj* previous = part->GetHeaderObj();
    previous->AddObj(pool.prop("VALUE"), CVokDocHeaderObj::keyList);
    auto* header = new CVokDocHeaderObj;
    // The caller becomes the owner of the header that comes back, unlike with SetHeaderObj. Its
    // property belongs to the pool, which outlives it.
    std::unique_ptr<CVokDocHeaderObj> returned(part->ReplaceHeaderObj(header));
    EXPECT_EQ(returned.get(), previous);
    EXPECT_EQ(part->GetHeaderObj(), header);
    // Still whole and still naming its part: whoever held it may go on reading it.
    EXPECT_EQ(returned->GetPart(), part);
    EXPECT_EQ(names(*returned, CVokDocHeaderObj::keyList), std::vector<std::string>{"VALUE"});
    // Replacing a header by itself gives null, so a caller that frees whatever it gets back does
    // not free the header in use.
    EXPECT_EQ(part->ReplaceHeaderObj(header), nullptr);
    EXPECT_EQ(part->GetHeaderObj(), header);
}

TEST(PartObj, CopyIsDeep) {
    Pool pool;
    CVokDocPartObj* src = pool.part("P");
    CVokDocHeaderObj* header = src->GetHeaderObj();
    CVokPropertyObj* key = pool.prop("VALUE", "v");
    key->SetValueOptional(0);
    key->SetAddAsPhys(1);
    header->AddObj(key, CVokDocHeaderObj::keyList);
    header->AddObj(pool.prop("PN"), CVokDocHeaderObj::injectedList);
    header->AddObj(pool.prop("CLASS", "X"), CVokDocHeaderObj::globalList);
    CVokDocRowObj* row = pool.row("P-1");
    row->AddPropertyObj(pool.prop("VALUE", "1"), CVokDocRowObj::keyProperty, 0);
    src->AddRowObj(row);

    CVokDocPartObj copy(*src);
    EXPECT_STREQ(copy.GetName(), "P");
    // The copied header must be a new object that points to the new part; a shared one would be
    // freed by both parts.
    ASSERT_NE(copy.GetHeaderObj(), header);
    EXPECT_EQ(copy.GetHeaderObj()->GetPart(), &copy);
    auto* copiedKey = VokAsProperty(copy.GetHeaderObj()->GetObjAt(0, CVokDocHeaderObj::keyList));
    ASSERT_NE(copiedKey, nullptr);
    EXPECT_NE(copiedKey, key);
    EXPECT_EQ(copiedKey->IsValueOptional(), 0);
    EXPECT_EQ(copiedKey->IsAddAsPhys(), 1);
    // A property in a header has no row as its parent, and copying does not invent one.
    EXPECT_EQ(copiedKey->GetParent(), nullptr);
    EXPECT_EQ(names(*copy.GetHeaderObj(), 2), (std::vector<std::string>{"CLASS"}));
    CVokDocRowObj* copiedRow = copy.GetRowObjAt(0);
    ASSERT_NE(copiedRow, nullptr);
    EXPECT_NE(copiedRow, row);
    // The copy also relinks its rows: the parent is the new part, so a later UpdateName would
    // start from that part's name.
    EXPECT_EQ(copiedRow->GetParent(), &copy);
    EXPECT_STREQ(copiedRow->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetValue(), "1");

    // Free the copy's header properties and row, which the lists do not own.
    for (int k = 0; k < 3; ++k) {
        delete copy.GetHeaderObj()->GetObjAt(0, k);
    }
    // The property is fetched through the row, so it has to be freed before the row.
    delete copiedRow->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
    delete copiedRow;
}

TEST(HintObject, StartsEmptyAndKeepsWhatItIsGiven) {
    CVokHintObject hint;
    EXPECT_EQ(hint.GetHintCode(), 0);
    EXPECT_EQ(hint.GetIndex(), 0);
    EXPECT_EQ(hint.GetRowObj(), nullptr);
    EXPECT_EQ(hint.GetHeaderObj(), nullptr);
    CString text("R1");
    hint.SetHintCode(CVokHintObject::hintRowRenamedInTree);
    hint.SetText(text);
    // Changing the caller's string afterwards must not reach the hint, which keeps the text as it
    // was when it was set.
    text = "changed";
    EXPECT_STREQ(hint.GetText(), "R1");
    EXPECT_EQ(CVokHintObject::hintModelChanged, 100);
}

} // namespace
