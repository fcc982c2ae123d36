#include "kpl/kpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kText[] = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\nG=1\n:K(OPT='d') | L = I ;\n"
                     " 'k' | 'l'(X) = 'i' : N = 'n'\nEND_PART\nEND.\n";

kplHandle load(const char* text) {
    return kplLoadPptMemory(kplSetupPptView(), text, std::strlen(text), "api.vok");
}

TEST(KplApi, HandlesOfTheWrongKindAndNullAreRefusedQuietly) {
    kplHandle file = load(kText);
    ASSERT_NE(file, nullptr);
    kplHandle parts = kplStartGenPpts(file);
    kplHandle part = kplGenPpts(parts);
    ASSERT_NE(part, nullptr);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle row = kplGenPptParts(rows);
    ASSERT_NE(row, nullptr);

    EXPECT_EQ(kplStartGenPpts(part), nullptr);
    EXPECT_EQ(kplStartGenPptParts(row), nullptr);
    EXPECT_EQ(kplGenPpts(rows), nullptr) << "a row generator is not a part generator";
    EXPECT_STREQ(kplPptName(row), "");
    EXPECT_STREQ(kplPptPartName(part), "");
    EXPECT_EQ(kplPptPartSubtypeClass(nullptr), 0);
    EXPECT_STREQ(kplPropName(part), "");
    EXPECT_STREQ(kplPropValue(nullptr), "");
    EXPECT_EQ(kplPropIsOpt(row), 0);
    EXPECT_EQ(kplStartGenProps(part, kplPropAdded), nullptr);
    EXPECT_EQ(kplStartGenProps(row, kplPropGlobal), nullptr);
    EXPECT_EQ(kplStartGenProps(file, kplPropKey), nullptr);
    EXPECT_EQ(kplGenProps(nullptr), nullptr);
    EXPECT_EQ(kplStopGen(nullptr), 0);
    EXPECT_EQ(kplDeleteObj(nullptr, 0), 0);
    EXPECT_EQ(kplDeleteObj(part, 0), 0) << "parts belong to their file";
    EXPECT_STREQ(kplPptName(part), "A");

    kplStopGen(rows);
    kplStopGen(rows);
    EXPECT_EQ(kplGenPptParts(rows), nullptr) << "a stopped generator yields nothing";
    kplStopGen(parts);
    kplDeleteObj(file, 0);
}

TEST(KplApi, OnlyOptionalHeaderKeysAreOptional) {
    kplHandle file = load(kText);
    ASSERT_NE(file, nullptr);
    kplHandle parts = kplStartGenPpts(file);
    kplHandle part = kplGenPpts(parts);
    kplHandle keys = kplStartGenProps(part, kplPropKey);
    kplHandle k = kplGenProps(keys);
    kplHandle l = kplGenProps(keys);
    EXPECT_EQ(kplGenProps(keys), nullptr);
    EXPECT_NE(kplPropIsOpt(k), 0);
    EXPECT_STREQ(kplPropValue(k), "d");
    EXPECT_EQ(kplPropIsOpt(l), 0);
    kplHandle globals = kplStartGenProps(part, kplPropGlobal);
    EXPECT_EQ(kplPropIsOpt(kplGenProps(globals)), 0);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle rowKeys = kplStartGenProps(kplGenPptParts(rows), kplPropKey);
    EXPECT_EQ(kplPropIsOpt(kplGenProps(rowKeys)), 0);
    kplDeleteObj(file, 0); // generators never stopped go with their file
}

// Strings stay valid until their own file is deleted, whatever happens to other loads.
TEST(KplApi, LoadsAreIndependentAndStringsLiveUntilTheirFileIsDeleted) {
    kplHandle first = load(kText);
    ASSERT_NE(first, nullptr);
    kplHandle parts = kplStartGenPpts(first);
    kplHandle part = kplGenPpts(parts);
    kplStopGen(parts);
    const char* partName = kplPptName(part);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle row = kplGenPptParts(rows);
    kplStopGen(rows);
    const char* rowName = kplPptPartName(row);
    const char* sub = kplPptPartSubtypeString(row);
    kplHandle added = kplStartGenProps(row, kplPropAdded);
    kplHandle n = kplGenProps(added);
    kplStopGen(added);

    for (int i = 0; i < 3; ++i) {
        kplHandle other = load(kText);
        ASSERT_NE(other, nullptr);
        kplDeleteObj(other, 0);
    }
    EXPECT_EQ(load("broken"), nullptr);

    EXPECT_STREQ(partName, "A");
    EXPECT_STREQ(rowName, "A-X");
    EXPECT_STREQ(sub, "X");
    EXPECT_EQ(kplPptPartSubtypeClass(row), kplSubtypeSuffix);
    EXPECT_STREQ(kplPropName(n), "N");
    EXPECT_STREQ(kplPropValue(n), "n");
    kplDeleteObj(first, 0);
}

TEST(KplApi, AViewThatIsNeverLoadedCanBeDeleted) {
    kplHandle view = kplSetupPptView();
    char scratch[12] = {1, 2, 3};
    EXPECT_EQ(kplSetupPptDirective(view, 32, scratch), 0);
    EXPECT_EQ(scratch[0], 1);
    EXPECT_EQ(kplDeleteObj(view, 0), 0);
}

std::string theLastText;
int theCalls = 0;
void remember(const char* text, int) {
    theLastText = text;
    ++theCalls;
}

TEST(KplApi, TheInstalledHandlerReceivesEveryReportUntilReplaced) {
    theCalls = 0;
    kplErrorSetHandler(remember);
    EXPECT_EQ(load("FILE_TYPE = X;"), nullptr);
    EXPECT_EQ(theCalls, 2);
    EXPECT_EQ(theLastText, "KPL_E_NOTLOADED: 1 error found, file api.vok not loaded");
    kplErrorSetHandler(nullptr);
    EXPECT_EQ(load("FILE_TYPE = X;"), nullptr);
    EXPECT_EQ(theCalls, 2);
    EXPECT_EQ(kplLoadPptFile(kplSetupPptView(), nullptr, 1), nullptr);
}

} // namespace
