/*
 * Builds small one-part tables in memory, saves them through the document and checks the outcome.
 * The first test runs a list of cases through one builder, which makes a plain table and then
 * overwrites a single text or number in it. A case with no expected message must save, load into a
 * second list and compare equal; a case with a message must fail, leave no file and put that exact
 * message in the results. The second test covers a row whose stored name differs from the one its
 * part and key give, and looks at the name after loading. Both take their document and file paths
 * from the shared fixture, and clear the modified flag when a document is done with.
 */
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "editor_test_env.h"
#include "vok/check/check_dlg.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/table_compare.h"

namespace {

using SaveRoundTrip = EditorTest;

// Where a case puts its text in a table of one part P: a global NOTE, an optional key K, an
// injected property I and one row with an added property A.
enum class Place {
    partName,
    globalName,
    globalValue,
    keyName,
    // This one and keyName stand for two objects each, the header entry and the row's property of
    // the same name; the builder changes both together.
    injectedName,
    optionalValue,
    keyValue,
    injectedValue,
    addedName,
    addedValue,
    // The last three set the row's sub type: nameText and suffixText also give it a text, while
    // subTypeNumber turns the case's text into the number itself.
    nameText,
    suffixText,
    subTypeNumber,
};

// Returns a new object that the caller must hand on; the builder gives each one to the header or
// to the row.
CVokPropertyObj* prop(const char* name, const char* value) {
    CString n(name), v(value);
    return new CVokPropertyObj(n, v);
}

// Fills the list with a complete table first and then changes one spot through the pointers it
// kept, so a refusal can only come from the text under test. The row name is worked out last,
// because the expected messages quote it: part P with key value k gives 'P-k', sub type text '!'
// set as a suffix gives 'P-!', and a name text such as 'a) = b' becomes the whole name.
void buildTable(CVokPartList& list, Place place, const std::string& text) {
    CString name("P");
    auto* part = new CVokDocPartObj(name);
    list.AddObj(part, 0);
    CVokDocHeaderObj& header = *part->GetHeaderObj();
    CVokPropertyObj* note = prop("NOTE", "n");
    // In the header, the value of a key property is its optional value, not the value a row has
    // for it. It stays empty except in the optionalValue cases; the row's own K below carries 'k'.
    CVokPropertyObj* key = prop("K", "");
    CVokPropertyObj* injected = prop("I", "");
    header.AddObj(note, CVokDocHeaderObj::globalList);
    header.AddObj(key, CVokDocHeaderObj::keyList);
    header.AddObj(injected, CVokDocHeaderObj::injectedList);
    auto* row = new CVokDocRowObj;
    CVokPropertyObj* keyValue = prop("K", "k");
    CVokPropertyObj* injectedValue = prop("I", "i");
    CVokPropertyObj* added = prop("A", "a");
    row->AddPropertyObj(keyValue, CVokDocRowObj::keyProperty, 0);
    row->AddPropertyObj(injectedValue, CVokDocRowObj::injectedProperty, 0);
    row->AddPropertyObj(added, CVokDocRowObj::addedProperty, 0);
    part->AddRowObj(row);

    // Made from the whole string, not from its c_str(), which would cut "A\0B" down to "A" and
    // leave the NUL cases nothing to refuse.
    CString t(text);
    switch (place) {
    case Place::partName:
        part->SetName(t);
        break;
    case Place::globalName:
        note->SetName(t);
        break;
    case Place::globalValue:
        note->SetValue(t);
        break;
    case Place::keyName:
        // The header and the row must go on using the same name, otherwise the row would hold a
        // property that the header does not list.
        key->SetName(t);
        keyValue->SetName(t);
        break;
    case Place::injectedName:
        injected->SetName(t);
        injectedValue->SetName(t);
        break;
    case Place::optionalValue:
        key->SetValue(t);
        break;
    case Place::keyValue:
        // Changes the row name too, as it is built from the key value. That is why refusals for
        // these cases quote the full text twice, once in the row name.
        keyValue->SetValue(t);
        break;
    case Place::injectedValue:
        injectedValue->SetValue(t);
        break;
    case Place::addedName:
        added->SetName(t);
        break;
    case Place::addedValue:
        added->SetValue(t);
        break;
    case Place::nameText:
        row->SetSubType(CVokDocRowObj::subTypeName);
        row->SetSubString(t);
        break;
    case Place::suffixText:
        row->SetSubType(CVokDocRowObj::subTypeSuffix);
        row->SetSubString(t);
        break;
    case Place::subTypeNumber:
        // std::stoi throws on text that does not start with a number, so cases for this place must
        // give digits, as "5" does.
        row->SetSubType(std::stoi(text));
        break;
    }
    // As the grids do after an edit of the keys or the sub type.
    row->UpdateName();
}

// Any failure of stat counts as absent, not just a missing file.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct RoundTripCase {
    Place place;
    std::string text;
    // The first line of the check's message for a text that cannot be saved; empty when the
    // table saves and reads back the same.
    std::string refusal;
};

// One row per kind of character for each kind of name and value: what reads back is saved, the
// rest is refused with a message that names the text as typed, before anything is written.
TEST_F(SaveRoundTrip, EveryNameAndValueEitherReadsBackOrIsRefusedByName) {
    // Needs the count: a plain "\0" literal would convert to an empty string. Joining it with +
    // keeps the byte inside the text.
    const std::string nul(1, '\0');
    const std::vector<RoundTripCase> cases = {
        {Place::partName, "{A} 'B' \"C\" |=:,;()", ""},
        {Place::partName, "A\nB", "The name of part 'A\\nB' cannot be saved: it has a line break."},
        {Place::partName, "A" + nul + "B",
         "The name of part 'A\\0B' cannot be saved: it has a NUL byte."},
        {Place::globalName, "MY NOTE \xc3\xa4", ""},
        {Place::globalName, "x{y",
         "The name of global property 'x{y' in part 'P' cannot be saved: it has the character "
         "'{'."},
        {Place::globalName, "{",
         "The name of global property '{' in part 'P' cannot be saved: it has the character '{'."},
        {Place::globalName, "a=b",
         "The name of global property 'a=b' in part 'P' cannot be saved: it has the character "
         "'='."},
        {Place::globalName, "a|b",
         "The name of global property 'a|b' in part 'P' cannot be saved: it has the character "
         "'|'."},
        {Place::globalName, "'q",
         "The name of global property ''q' in part 'P' cannot be saved: it has the character \"'\" "
         "at its start."},
        {Place::globalName, ":x",
         "The name of global property ':x' in part 'P' cannot be saved: it has the character ':' "
         "at its start."},
        {Place::globalName, " x",
         "The name of global property ' x' in part 'P' cannot be saved: it has blanks at its start "
         "or end."},
        {Place::globalName, "PART X",
         "The name of global property 'PART X' in part 'P' cannot be saved: it has the word PART "
         "at its start, which makes it a part line."},
        {Place::globalName, "END.",
         "The name of global property 'END.' in part 'P' cannot be saved: it has END. at its "
         "start, which makes it the end of the table."},
        {Place::globalName, "", "Global property 1 of part 'P' has no name."},
        {Place::globalValue, "a {b} c 'it's' \"q\" |=:,;()", ""},
        {Place::globalValue, "", ""},
        {Place::globalValue, "'x'",
         "The value of global property 'NOTE' in part 'P' cannot be saved: it has quotes around "
         "it, which are taken off when it is read."},
        {Place::globalValue, "\"x\"",
         "The value of global property 'NOTE' in part 'P' cannot be saved: it has quotes around "
         "it, which are taken off when it is read."},
        {Place::globalValue, "x ",
         "The value of global property 'NOTE' in part 'P' cannot be saved: it has blanks at its "
         "start or end."},
        {Place::keyName, "MY KEY \xc3\xa4}", ""},
        {Place::keyName, "x(OPT)",
         "The name of key property 'x(OPT)' in part 'P' cannot be saved: it has the character "
         "'('."},
        {Place::keyName, "a|b",
         "The name of key property 'a|b' in part 'P' cannot be saved: it has the character '|'."},
        {Place::keyName, "a:b",
         "The name of key property 'a:b' in part 'P' cannot be saved: it has the character ':'."},
        {Place::keyName, "a;b",
         "The name of key property 'a;b' in part 'P' cannot be saved: it has the character ';'."},
        {Place::keyName, "a)b",
         "The name of key property 'a)b' in part 'P' cannot be saved: it has the character ')'."},
        {Place::keyName, "k ",
         "The name of key property 'k ' in part 'P' cannot be saved: it has blanks at its start "
         "or end."},
        {Place::keyName, "", "Property 1 of the header of part 'P' has no name."},
        {Place::injectedName, "x{y",
         "The name of injected property 'x{y' in part 'P' cannot be saved: it has the character "
         "'{'."},
        {Place::injectedName, "a=b",
         "The name of injected property 'a=b' in part 'P' cannot be saved: it has the character "
         "'='."},
        {Place::injectedName, "a,b",
         "The name of injected property 'a,b' in part 'P' cannot be saved: it has the character "
         "','."},
        {Place::injectedName, "", "Property 2 of the header of part 'P' has no name."},
        {Place::optionalValue, "a')b {c} \"d\"", ""},
        {Place::optionalValue, "a')|",
         "The optional value of key property 'K' in part 'P' cannot be saved: it has an apostrophe "
         "followed by ')' and then '|', '=', ';' or '{'."},
        {Place::keyValue, "it's |=:,({", ""},
        {Place::keyValue, "say \"x\" |=:,({", ""},
        {Place::keyValue, "it's \"x\"", ""},
        {Place::keyValue, "\xc3\xa4\xe2\x82\xac", ""},
        {Place::keyValue, "it's \"x\" | y",
         "The value of key property 'K' of row 'P-it's \"x\" | y' in part 'P' cannot be saved: it "
         "has both kinds of quote together with the character '|'."},
        {Place::keyValue, "'a\"b'",
         "The value of key property 'K' of row 'P-'a\"b'' in part 'P' cannot be saved: it has both "
         "kinds of quote, and a quote at its start that its last character closes."},
        {Place::keyValue, "PART it's \"x\"",
         "The value of key property 'K' of row 'P-PART it's \"x\"' in part 'P' cannot be saved: "
         "it has both kinds of quote, and the word PART at its start, which makes it a part "
         "line."},
        {Place::injectedValue, "PART it's \"x\"", ""},
        {Place::injectedValue, " 'a\" ",
         "The value of injected property 'I' of row 'P-k' in part 'P' cannot be saved: it has both "
         "kinds of quote and blanks at its start or end."},
        {Place::injectedValue, "two\nlines",
         "The value of injected property 'I' of row 'P-k' in part 'P' cannot be saved: it has a "
         "line break."},
        {Place::injectedValue, "a" + nul,
         "The value of injected property 'I' of row 'P-k' in part 'P' cannot be saved: it has a "
         "NUL byte."},
        {Place::addedName, "MY ADDED", ""},
        {Place::addedName, "a,b",
         "The name of added property 'a,b' of row 'P-k' in part 'P' cannot be saved: it has the "
         "character ','."},
        {Place::addedName, "", "Added property 1 of row 'P-k' in part 'P' has no name."},
        {Place::addedValue, "it's \"x\", y",
         "The value of added property 'A' of row 'P-k' in part 'P' cannot be saved: it has both "
         "kinds of quote together with the character ','."},
        {Place::nameText, "MY ROW (x)y", ""},
        {Place::nameText, "a) = b",
         "The sub type text of row 'a) = b' in part 'P' cannot be saved: it has ')' followed by "
         "'|', '=', ':' or '{'."},
        {Place::suffixText, "ALT", ""},
        {Place::suffixText, "!",
         "The sub type text of row 'P-!' in part 'P' cannot be saved: it has only '!', which "
         "reads as the default sub type."},
        {Place::suffixText, "~x",
         "The sub type text of row 'P-~x' in part 'P' cannot be saved: it has '~' at its start, "
         "which reads as a row of its own name."},
        {Place::subTypeNumber, "5",
         "The sub type of row 'P-k' in part 'P' cannot be saved: it is 5, and a part table file "
         "knows only the sub types 1, 2 and 3."},
    };
    // Gives every case its own file, t1.vok, t2.vok and so on. With a shared name, the file of an
    // earlier successful save would make the check for an absent file fail. The number is also the
    // case's position in the list, counted from 1.
    int n = 0;
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Prints the position in Place, from 0 for partName to 12 for subTypeNumber. The text
        // alone is not enough to find a case, since several places use the same one, such as "a=b"
        // or the empty text.
        SCOPED_TRACE(static_cast<int>(c.place));
        CVokDoc* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        buildTable(doc->m_partList, c.place, c.text);
        // The builder works on the part list directly, so the flag is set by hand; the refusal
        // branch then checks that a failed save has not cleared it.
        doc->SetModifiedFlag(TRUE);
        const std::string path = Path("t" + std::to_string(++n) + ".vok");
        const BOOL saved = doc->OnSaveDocument(path.c_str());
        if (c.refusal.empty()) {
            // A failed ASSERT leaves the whole test, so the remaining cases do not run; the
            // message shows why the save was refused, if there are results.
            ASSERT_TRUE(saved) << (LastResults() ? LastResults()->GetLines()[3].str() : "");
            CVokPartList loaded;
            ASSERT_EQ(loaded.LoadFile(path.c_str()), 1);
            EXPECT_TRUE(VokCompareTables(doc->m_partList, loaded).empty());
            // Must come after the comparison, which still reads these parts.
            VokDeleteAllParts(loaded);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(exists(path)) << "nothing is written";
            EXPECT_TRUE(doc->IsModified());
            ASSERT_NE(LastResults(), nullptr);
            const std::vector<CString> lines = LastResults()->GetLines();
            // Guards the two indexed reads below, which need at least four lines.
            ASSERT_GT(lines.size(), 3u);
            EXPECT_EQ(lines[2], "Error (#1):");
            // Compares the whole line, so any change to the wording of a message has to be made in
            // the case list as well.
            EXPECT_EQ(lines[3].str(), c.refusal);
        }
        doc->SetModifiedFlag(FALSE); // so that the next new document asks nothing
    }
}

// A row whose name only lags behind its keys saves, and reads back under the name its part and
// keys give it.
TEST_F(SaveRoundTrip, ARowNameLaggingBehindItsKeysSavesUnderItsRuleName) {
    CVokDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    // The builder already gives K the value k, so this leaves the plain table as it is.
    buildTable(doc->m_partList, Place::keyValue, "k");
    CVokDocPartObj* part = VokAsPart(doc->m_partList.GetObjAt(0, 0));
    // Has to follow the builder, whose closing UpdateName would replace the name again.
    part->GetRowObjAt(0)->SetName("MY_OWN_NAME"); // sub type 3: the file names it P-k
    const std::string path = Path("t.vok");
    EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
    CVokPartList back;
    ASSERT_EQ(back.LoadFile(path.c_str()), 1);
    CVokDocPartObj* read = VokAsPart(back.GetObjAt(0, 0));
    ASSERT_NE(read, nullptr);
    // Part name P, a dash and key value k; MY_OWN_NAME is not kept by the file.
    EXPECT_EQ(read->GetRowObjAt(0)->GetName(), CString("P-k"));
    VokDeleteAllParts(back);
    doc->SetModifiedFlag(FALSE);
}

} // namespace
