// The Tervana recorder's campaign files against golden bytes, and the composition of a campaign text from its
// classification fields and back.

#include "portables/link/campaigns.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

namespace {

using fieldkit::CampaignFields;
using fieldkit::Classification;

std::string fixture(const char* name) { return fxtest::readText(std::string(FXTEST_SOURCE_DIR "/tests/portables/fixtures/") + name); }

// Uses EXPECT because a gtest ASSERT can't stand in a function that returns a value.
Classification defaults() {
    Classification lists;
    EXPECT_TRUE(fieldkit::ParseClassification(fieldkit::DefaultClassification(), lists));
    return lists;
}

TEST(Campaigns, CopyOfTheTenTextsIsTheGoldenFile) {
    const fieldkit::CampaignTexts texts = {"AE11122222333444444445555U001", "",
                                           "NB001000010010123456780001R009XYZW", "C3", "C4", "C5", "C6", "C7",
                                           "C8", "C9"};
    const std::string golden = fixture("campaigns.ini");
    // Ten slots in 400 bytes make 40 a slot: 32 for the text and 8 more, which is what a "[C0]"
    // line and two CRLF pairs take.
    ASSERT_EQ(golden.size(), 400u);
    EXPECT_EQ(fieldkit::CampaignsFile(texts), golden);
    fieldkit::CampaignTexts read;
    ASSERT_TRUE(fieldkit::ParseCampaignsFile(golden, read));
    EXPECT_EQ(read[0], "AE11122222333444444445555U001"); // ends at its first zero byte
    EXPECT_EQ(read[1], "");
    EXPECT_EQ(read[2], "NB001000010010123456780001R009XY"); // cut at 32
    EXPECT_EQ(read[9], "C9");
    // A text before any slot gives up.
    EXPECT_FALSE(fieldkit::ParseCampaignsFile("ABC\r\n[C0]\r\nX\r\n", read));
}

TEST(Campaigns, DefaultClassificationIsTheGoldenWindows1252File) {
    const std::string golden = fixture("campaign.ini");
    ASSERT_EQ(golden.size(), 360u);
    EXPECT_EQ(fieldkit::DefaultClassification(), golden);
    const Classification lists = defaults();
    // The hex escape ends at the "n", which is no hexadecimal digit, so \xE1 is the single
    // Windows-1252 byte of the accented a.
    EXPECT_EQ(lists.empresa, (std::vector<std::string>{"Atl\xE1ntica:A", "Norte:N", "Sur:S"}));
    EXPECT_EQ(lists.punto.size(), 4u);
    EXPECT_EQ(lists.zona, (std::vector<std::string>{"Urbana:U", "Rural:R"}));
    EXPECT_EQ(lists.pinza.size(), 9u);
    EXPECT_EQ(lists.pinza[8], "009:2000");
}

TEST(Campaigns, ClassificationReadingRules) {
    Classification lists;
    // An entry before any section: nothing listed.
    EXPECT_FALSE(fieldkit::ParseClassification("Empresa1=X:A\r\n[EMPRESA]\r\nEmpresa2=Y:B", lists));
    EXPECT_TRUE(lists.empresa.empty());
    // LF line ends read alike; an empty line ends the reading; a value without "=" is the whole line.
    EXPECT_TRUE(fieldkit::ParseClassification("[EMPRESA]\nE1=Nombre\nOtra:Z\n\n[ZONA]\nZ=U:U\n", lists));
    // With an "=" the value is what follows it, so "E1=Nombre" lists "Nombre". The ZONA section
    // stands after the empty line and is not reached.
    EXPECT_EQ(lists.empresa, (std::vector<std::string>{"Nombre", "Otra:Z"}));
    EXPECT_TRUE(lists.zona.empty());
    // Without a colon the code is the first character. The clamp entries are the other way round,
    // code first, hence CodeBeforeColon for "004:100".
    EXPECT_EQ(fieldkit::CodeAfterColon("Nombre"), "N");
    EXPECT_EQ(fieldkit::CodeAfterColon("Otra:Z"), "Z");
    EXPECT_EQ(fieldkit::CodeAfterColon(""), "");
    EXPECT_EQ(fieldkit::CodeBeforeColon("004:100"), "004");
}

TEST(Campaigns, ComposedTextReadsBackToTheSameFields) {
    const Classification lists = defaults();
    CampaignFields f;
    // The four list fields are zero-based indexes: 1 is "Norte:N", and clamp 4 is the fifth entry,
    // whose code is 005.
    f.empresa = 1;
    f.punto = 3;
    f.zona = 1;
    f.pinza = 4;
    f.periodo = "123";
    f.identificacion = "45678";
    f.sucursal = "901";
    f.cuenta = "23456789";
    f.se = "0123";
    const std::string composed = fieldkit::ComposeCampaign(f, lists);
    // N and G come from the lists, then 123, 45678, 901, 23456789 and 0123 run together as 23
    // digits, then R and 005. That makes 29 characters, which the record pads with three spaces to
    // 32.
    EXPECT_EQ(composed, "NG12345678901234567890123R005");
    const std::string text = fieldkit::CampaignRecord(composed);
    EXPECT_EQ(text, composed + "   ");
    CampaignFields back;
    ASSERT_TRUE(fieldkit::ParseCampaignText(text, lists, back));
    EXPECT_EQ(back.empresa, 1);
    EXPECT_EQ(back.punto, 3);
    EXPECT_EQ(back.zona, 1);
    EXPECT_EQ(back.pinza, 4);
    EXPECT_EQ(back.periodo, "123");
    EXPECT_EQ(back.identificacion, "45678");
    EXPECT_EQ(back.sucursal, "901");
    EXPECT_EQ(back.cuenta, "23456789");
    EXPECT_EQ(back.se, "0123");
}

TEST(Campaigns, TextsThatNameNoEntryGiveTheDefaults) {
    const Classification lists = defaults();
    const std::string good = "AE11122222333444444445555U001   ";
    std::string zone = good;
    // Two list codes and 23 digits come first, so index 25 is the zone letter; X is in no zone
    // entry.
    zone[25] = 'X';
    // Three ways to fail: an unknown zone, 31 characters and 33 characters. The record must be
    // exactly 32 long.
    for (const std::string& text : {zone, good.substr(0, 31), good + " "}) {
        CampaignFields f;
        // Set to a value that is not the default, to show that a refused text resets the fields
        // instead of leaving them as they were.
        f.periodo = "999";
        EXPECT_FALSE(fieldkit::ParseCampaignText(text, lists, f)) << text;
        EXPECT_EQ(f.empresa, 0);
        EXPECT_EQ(f.pinza, 0);
        EXPECT_EQ(f.periodo, "111");
        EXPECT_EQ(f.identificacion, "22222");
        EXPECT_EQ(f.sucursal, "333");
        EXPECT_EQ(f.cuenta, "44444444");
        EXPECT_EQ(f.se, "5555");
    }
}

TEST(Campaigns, WrongWidthsAndEmptySectionsComposeNothing) {
    Classification lists = defaults();
    CampaignFields f;
    f.empresa = f.punto = f.zona = f.pinza = 0;
    EXPECT_EQ(fieldkit::ComposeCampaign(f, lists), "AE11122222333444444445555U001");
    f.cuenta = "4444444";
    // The digit fields count from zero in text order: periodo 0, identificacion 1, sucursal 2,
    // cuenta 3. Seven digits where eight are due make cuenta the wrong one.
    EXPECT_EQ(fieldkit::WrongDigitField(f), 3);
    EXPECT_EQ(fieldkit::ComposeCampaign(f, lists), "");
    f.cuenta = "44444444";
    lists.zona.clear();
    // An emptied list has no entry to select, so the index is -1 and there is no zone code to
    // compose with.
    f.zona = -1;
    EXPECT_EQ(fieldkit::ComposeCampaign(f, lists), "");
    // A clamp code longer than three characters is cut with the text at 32.
    lists = defaults();
    lists.pinza[0] = "0012345:5";
    f.zona = 0;
    const std::string composed = fieldkit::ComposeCampaign(f, lists);
    // 2 codes, 23 digits, 1 zone letter and the 7 characters of "0012345" make 33; the record
    // drops the last one.
    EXPECT_EQ(composed.size(), 33u);
    EXPECT_EQ(fieldkit::CampaignRecord(composed), composed.substr(0, 32));
}

TEST(Campaigns, RecorderFolderNamesAreSafe) {
    EXPECT_EQ(fieldkit::RecorderFolderName("TV00000042"), "TV00000042");
    // Dots, slashes and spaces are percent-encoded, so the name stays a single path component.
    EXPECT_EQ(fieldkit::RecorderFolderName("../a b"), "%2E%2E%2Fa%20b");
    EXPECT_EQ(fieldkit::RecorderFolderName(""), "");
    EXPECT_EQ(fieldkit::CampaignCachePath(""), "");
}

} // namespace
