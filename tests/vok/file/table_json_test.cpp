/*
 * Checks the JSON form of a table by writing models to JSON, reading them back into an empty list
 * and comparing both the table text and a second JSON export. Random models cover what the model
 * can hold, including things the table file cannot, and a second test starts from tables that were
 * loaded from a file. Hand-written JSON then pins down the defaults, the free order of members and
 * the decoding of escapes. The last tests feed text that must be refused and check the message and
 * that the list is as it was. Lists are freed with VokFreeParts at the end of a test or round.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "random_table.h"
#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/file/table_json.h"

namespace {

// Gives the table text by which a model and its copy are compared.
std::string writeText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    return out.str();
}

// Returns the export as one string, so that two exports can be compared byte by byte and a failed
// import can show its input.
std::string toJson(CVokPartList& list) {
    std::ostringstream out;
    VokWriteTableJson(list, out);
    return out.str();
}

// What the file cannot hold but the model can: header injected values (they widen columns),
// add-as-physical flags, other sub types, bytes that are not UTF-8.
void addWhatFilesLose(CVokPartList& list, unsigned seed) {
    // A generator of its own with the table's seed: the changes can be repeated from the seed
    // alone.
    std::mt19937 rng(seed);
    for (int p = 0; p < list.GetList(0)->GetCount(); ++p) {
        CVokDocPartObj* part = VokAsPart(list.GetObjAt(p, 0));
        CVokDocHeaderObj& header = *part->GetHeaderObj();
        for (int k : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList}) {
            for (int i = 0; i < header.GetList(k)->GetCount(); ++i) {
                CVokPropertyObj* prop = VokAsProperty(header.GetObjAt(i, k));
                prop->SetAddAsPhys(static_cast<int>(rng() % 2));
                if (k == CVokDocHeaderObj::injectedList && rng() % 2 == 0) {
                    // Up to 29 letters, then a quote, a backslash, a tab and a control character,
                    // which JSON must escape, and last a lone 0xE9, which is not UTF-8 and cannot
                    // stand in a JSON string as it is.
                    CString value(std::string(rng() % 30, 'w') + "\"\\\t\x01\xE9");
                    prop->SetValue(value);
                }
            }
        }
        for (int r = 0; r < part->GetList(0)->GetCount(); ++r) {
            CVokDocRowObj* row = part->GetRowObjAt(r);
            if (rng() % 5 == 0) {
                // Gives values from -2 to 4. UpdateName has to come after it, so that the row's
                // name is made for the new sub type.
                row->SetSubType(static_cast<int>(rng() % 7) - 2);
                row->UpdateName();
            }
            if (rng() % 3 == 0) {
                // Bad bytes in a name as well as in a value. 0xFF and 0xFE occur nowhere in UTF-8,
                // while 0xC4 and 0xC3 begin a sequence that the end of the text cuts off.
                CString name("LATIN1_\xC4"), value("\xFF\xFEx\xC3");
                row->AddPropertyObj(new CVokPropertyObj(name, value), CVokDocRowObj::addedProperty,
                                    0);
            }
        }
    }
}

// Wild models too: JSON holds any name and value the model does. VOK_JSON_ROUNDTRIP_SEEDS sets
// how many models of each kind (VOK_JSON_ROUNDTRIP_FIRST the first seed), for longer runs.
TEST(TableJson, RandomModelsComeBackAsTheSameTableText) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_JSON_ROUNDTRIP", 300);
    // Each seed is used twice, first tame and then wild: n = 6 and n = 7 both give the first seed
    // plus 3.
    for (unsigned n = 0; n < 2 * seeds.count; ++n) {
        const unsigned seed = seeds.first + n / 2;
        const bool wild = n % 2 != 0;
        SCOPED_TRACE(std::to_string(seed) + (wild ? " wild" : ""));
        CVokPartList original;
        RandomTable(seed, wild).fill(original);
        addWhatFilesLose(original, seed);
        const std::string json = toJson(original);

        CVokPartList back;
        std::string error;
        ASSERT_TRUE(VokReadTableJson(json, back, &error)) << error << "\n" << json;
        // Equal text does not prove equal models, as the text leaves out the add-as-physical
        // flags, among others. The second export below covers those.
        EXPECT_EQ(writeText(back), writeText(original));
        // Nothing is lost on the way: the second trip writes the same JSON.
        EXPECT_EQ(toJson(back), json);
        VokFreeParts(original);
        VokFreeParts(back);
    }
}

// Here the model comes from the file reader instead of the generator, and the copy must give the
// very text that was loaded. Names and links between the objects are compared too, as text alone
// would not show a wrong parent.
TEST(TableJson, ExportOfALoadedFileImportsToTheFormattedText) {
    const std::string path = "/tmp/vok-json-roundtrip-" + std::to_string(getpid()) + ".vok";
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList original;
        RandomTable(seed).fill(original);
        const std::string text = writeText(original);
        // The stream closes at the end of the statement, so the file is complete when LoadFile
        // reads it. Each round overwrites the same file, which is removed after the loop.
        std::ofstream(path, std::ios::binary) << text;
        CVokPartList loaded;
        ASSERT_EQ(loaded.LoadFile(path.c_str()), 1) << text;

        CVokPartList back;
        std::string error;
        ASSERT_TRUE(VokReadTableJson(toJson(loaded), back, &error)) << error;
        EXPECT_EQ(writeText(back), text);
        for (int p = 0; p < back.GetList(0)->GetCount(); ++p) {
            CVokDocPartObj* a = VokAsPart(loaded.GetObjAt(p, 0));
            CVokDocPartObj* b = VokAsPart(back.GetObjAt(p, 0));
            // The reader has to set the links back to the owner itself: header to part here, and
            // row to part below.
            EXPECT_EQ(b->GetHeaderObj()->GetPart(), b);
            for (int r = 0; r < b->GetList(0)->GetCount(); ++r) {
                EXPECT_EQ(b->GetRowObjAt(r)->GetName(), a->GetRowObjAt(r)->GetName());
                EXPECT_EQ(b->GetRowObjAt(r)->GetParent(), b);
                // JSON rows list bare key values, so the name of a row's key must have been taken
                // from the part's header.
                EXPECT_EQ(
                    b->GetRowObjAt(r)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetName(),
                    a->GetRowObjAt(r)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetName());
            }
        }
        VokFreeParts(original);
        VokFreeParts(loaded);
        VokFreeParts(back);
    }
    std::remove(path.c_str());
}

TEST(TableJson, ScriptsMayLeaveOutWhatHasADefault) {
    const std::string json = R"({"parts": [{"name": "R", "keys": [{"name": "VALUE"}],
        "injected": [{"name": "PN", "value": "x"}],
        "rows": [{"keys": ["10K"], "injected": ["R-1"]},
                 {"naming": "name", "text": "MINE", "keys": ["1\u00e4"], "injected": ["\ud83d\ude00"]}]}]})";
    CVokPartList list;
    std::string error;
    ASSERT_TRUE(VokReadTableJson(json, list, &error)) << error;
    CVokDocPartObj* part = VokAsPart(list.GetObjAt(0, 0));
    ASSERT_NE(part, nullptr);
    CVokPropertyObj* key = VokAsProperty(part->GetHeaderObj()->GetObjAt(0, 0));
    // A key given by name alone is not optional, is not added as physical and has an empty value.
    EXPECT_EQ(key->IsValueOptional(), 0);
    EXPECT_EQ(key->IsAddAsPhys(), 0);
    EXPECT_STREQ(key->GetValue(), "");
    // Without "naming" the row gets the default name from the part name and its key, "R-10K". The
    // second row asks for "name", and its "text" is then the whole name, without the part in
    // front.
    EXPECT_EQ(part->GetRowObjAt(0)->GetSubType(), CVokDocRowObj::subTypeDefault);
    EXPECT_STREQ(part->GetRowObjAt(0)->GetName(), "R-10K");
    EXPECT_STREQ(part->GetRowObjAt(1)->GetName(), "MINE");
    EXPECT_STREQ(part->GetRowObjAt(1)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetValue(),
                 "1\xC3\xA4");
    EXPECT_STREQ(part->GetRowObjAt(1)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetName(),
                 "VALUE");
    // The two escapes are one surrogate pair: 0x3D times 0x400 plus 0x200 plus 0x10000 is U+1F600,
    // which takes four bytes in UTF-8. Decoding each half by itself would give invalid text.
    EXPECT_STREQ(
        part->GetRowObjAt(1)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(),
        "\xF0\x9F\x98\x80");
    VokFreeParts(list);
}

// Members may come in a different order, so names, the check of value counts and the row's name
// have to wait until the part has been read to its end. Here even the part's own name comes last,
// and the row is still called "P-1,2".
TEST(TableJson, RowsBeforeTheHeaderGetTheHeadersNamesAllTheSame) {
    const std::string json = R"({"parts": [{"rows": [{"keys": ["1", "2"], "injected": ["x"]}],
        "injected": [{"name": "PN"}], "keys": [{"name": "A"}, {"name": "B"}], "name": "P"}]})";
    CVokPartList list;
    std::string error;
    ASSERT_TRUE(VokReadTableJson(json, list, &error)) << error;
    CVokDocRowObj* row = VokAsPart(list.GetObjAt(0, 0))->GetRowObjAt(0);
    EXPECT_STREQ(row->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetName(), "B");
    EXPECT_STREQ(row->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetName(), "PN");
    EXPECT_STREQ(row->GetName(), "P-1,2");
    VokFreeParts(list);
}

// A text that the reader must refuse, with a piece of the expected message; where the position
// matters, it is part of that piece.
struct BadJson {
    const char* text;
    const char* error;
};

TEST(TableJson, RefusedTextSaysWhereAndAppendsNothing) {
    const std::vector<BadJson> cases = {
        {"", "line 1, column 1: expected '{'"},
        {"[]", "line 1, column 1: expected '{'"},
        {"{}", "line 1, column 1: the table needs its \"parts\""},
        {"{\"parts\": []} x", "line 1, column 15: text after the end"},
        {"{\"parts\": [], \"parts\": []}", "line 1, column 15: member \"parts\" appears twice"},
        {"{\"format\": \"csv\", \"parts\": []}", "line 1, column 12: the format is"},
        {"{\"version\": 2, \"parts\": []}", "line 1, column 13: only version 1"},
        {"{\"version\": 1.5, \"parts\": []}", "expected a whole number"},
        {"{\"parts\": [{\"keys\": []}]}", "line 1, column 12: a part needs a \"name\""},
        {"{\"parts\": [\n  {\"name\": \"A\", \"colour\": 1}]}",
         "line 2, column 17: unknown member \"colour\" of a part"},
        {"{\"parts\": [{\"name\": \"A\", \"keys\": [{\"value\": \"\"}]}]}",
         "a key property needs a \"name\""},
        {"{\"parts\": [{\"name\": \"A\", \"keys\": [{\"name\": \"K\", \"optional\": 1}]}]}",
         "expected true or false"},
        {"{\"parts\": [{\"name\": \"A\", \"rows\": [{\"keys\": [\"x\"]}]}]}",
         "line 1, column 35: the row has 1 key values where the header has 0"},
        {"{\"parts\": [{\"name\": \"A\", \"rows\": [{\"naming\": \"odd\"}]}]}", "naming is"},
        {"{\"parts\": [{\"name\": \"a\tb\"}]}", "a control character inside a string"},
        {"{\"parts\": [{\"name\": \"\\x\"}]}", "unknown escape"},
        {"{\"parts\": [{\"name\": \"\\ud800\"}]}", "a high surrogate without its low one"},
        {"{\"parts\": [{\"name\": \"\\udc00\"}]}", "a low surrogate"},
        {"{\"parts\": [{\"name\": \"\\u12\"}]}", "four hex digits"},
        {"{\"parts\": [{\"name\": \"\xC3\"}]}", "not valid UTF-8"},
        {"{\"parts\": [{\"name\": \"\xE4\xF6\"}]}",
         "line 1, column 22: the text is not valid UTF-8"},
        {"{\"parts\": [{\"name\": {\"latin1\": \"\\u0100\"}}]}",
         "holds only characters up to U+00FF"},
        {"{\"parts\": [{\"name\": {\"bytes\": \"\"}}]}", "unknown member \"bytes\" of a text"},
        {"{\"parts\": [{\"name\": {}}]}", "needs its \"latin1\" member"},
        {"{\"parts\": [{\"name\": \"A\"}", "expected ',' or ']'"},
        {"{\"parts\": [{\"name\": \"A", "the string does not end"},
        {"{\"parts\": [{\"name\": \"A\",}]}", "expected a member name"},
    };
    for (const BadJson& c : cases) {
        SCOPED_TRACE(c.text);
        CVokPartList list;
        // The list starts with a part of its own. A count of 1 afterwards shows both that this
        // part is kept and that nothing read before the error was added, such as the complete name
        // "A" in several cases.
        CString existing("KEPT");
        list.AddObj(new CVokDocPartObj(existing), 0);
        std::string error;
        EXPECT_FALSE(VokReadTableJson(c.text, list, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(list.GetList(0)->GetCount(), 1);
        VokFreeParts(list);
    }
}

TEST(TableJson, DeepOrLongInputIsRefusedWithoutRecursion) {
    CVokPartList list;
    std::string error;
    // A reader that called itself for each bracket could run out of stack on a million of them.
    // This one wants '{' first and stops at the first character.
    EXPECT_FALSE(VokReadTableJson(std::string(1000000, '['), list, &error));
    // The same deeper inside, where an object is expected in the "added" list: the first bracket
    // too many ends the reading. The message checked below belongs to this text.
    EXPECT_FALSE(VokReadTableJson("{\"parts\": [{\"name\": \"A\", \"rows\": [{\"added\": [" +
                                      std::string(100000, '[') + "]}]}]}",
                                  list, &error));
    EXPECT_NE(error.find("expected '{'"), std::string::npos) << error;
    // As both texts are refused before a part is added, the list is still empty and needs no
    // freeing.
    EXPECT_EQ(list.GetList(0)->GetCount(), 0);
}

} // namespace
