// The table of manifest keys: what the extractor writes of a field is what
// the reader takes back, names where the manifest has them, and every key
// is described in docs/manifest.md.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "plan/keys.h"

namespace {

// Finds the row with this key in the block's table and renders the header field through it; "<no
// key>" makes a missing key fail the comparison with a visible value.
std::string Value(uint32_t tag, const char* key, const void* header)
{
    const KEYTABLE table = BlockKeys(tag);
    for (size_t i = 0; i < table.count; ++i)
        if (std::string(table.rows[i].key) == key)
            return KeyValueText(table.rows[i], header);
    return "<no key>";
}

TEST(ManifestKeys, NamesWhereTheManifestHasThem)
{
    SCRIMAG imag{};
    imag.effectIn = EFFECT_TILE;
    // 99 is given no name, so it is written as the bare number.
    imag.effectOut = 99;
    imag.position = POSITION_BOTTOM_LEFT;
    imag.flags = IMAG_REMAP;
    EXPECT_EQ(Value(TAG_IMAG, "effect_in", &imag), "\"Tile\"");
    EXPECT_EQ(Value(TAG_IMAG, "effect_out", &imag), "99") << "a number no name goes by stays a number";
    EXPECT_EQ(Value(TAG_IMAG, "position", &imag), "\"bottom-left\"");
    EXPECT_EQ(Value(TAG_IMAG, "remap", &imag), "true");
    // An unnamed position falls back to its number, as effect_out does.
    imag.position = 7;
    EXPECT_EQ(Value(TAG_IMAG, "position", &imag), "7");

    SCRTEXT text{};
    text.mode = TEXT_SCROLL_ACROSS;
    text.alignment = ALIGN_CENTRE;
    // A colour is written as "#rrggbb" in red, green, blue order.
    text.textColour = RGB(0x12, 0x34, 0x56);
    text.boxWidth = 300;
    text.boxHeight = 40;
    // The 6 bytes include the closing NUL; the byte 0xED must come out as two UTF-8 bytes.
    std::memcpy(text.faceName, "T\xEDmes", 6);
    EXPECT_EQ(Value(TAG_TEXT, "mode", &text), "\"scroll-across\"");
    EXPECT_EQ(Value(TAG_TEXT, "align", &text), "\"centre\"");
    EXPECT_EQ(Value(TAG_TEXT, "colour", &text), "\"#123456\"");
    EXPECT_EQ(Value(TAG_TEXT, "box", &text), "[300, 40]");
    EXPECT_EQ(Value(TAG_TEXT, "font", &text), "\"T\xC3\xADmes\"") << "text fields are written as UTF-8";

    SCRANIM anim{};
    // Both end flags together read "both", and BLOCK_VALID set beside them does not change that.
    anim.flags = ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW | BLOCK_VALID;
    EXPECT_EQ(Value(TAG_ANIM, "ends_with", &anim), "\"both\"");

    ANIMFRAME frame{};
    // 0xFFFFFFF0 is 4294967280 and must be written unsigned rather than as -16.
    frame.delay = 0xFFFFFFF0u;
    EXPECT_NE(InlineKeys(FrameKeys(), &frame).find("delay = 4294967280"), std::string::npos)
        << "a field of 32 unsigned bits";
}

TEST(ManifestKeys, EveryKeyIsDocumented)
{
    // VISTREL_DOCS_DIR gives the docs folder to the test at build time.
    std::ifstream in(std::string(VISTREL_DOCS_DIR) + "/manifest.md");
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this check a missing file would give an empty doc, and every key would fail with no
    // hint of the cause.
    ASSERT_FALSE(doc.empty());
    // The show, frame and both object tables, then below each block tag's table.
    std::vector<KEYTABLE> tables{ShowKeys(), FrameKeys(), ObjectKeys(true), ObjectKeys(false)};
    for (uint32_t tag : {TAG_IMAG, TAG_TEXT, TAG_SOND, TAG_APPL, TAG_ANIM})
        tables.push_back(BlockKeys(tag));
    for (const KEYTABLE& table : tables)
        for (size_t i = 0; i < table.count; ++i) {
            const std::string key = table.rows[i].key;
            // A key counts as documented when it appears in backticks or written as "key = " in an
            // example.
            EXPECT_TRUE(doc.find("`" + key + "`") != std::string::npos || doc.find(key + " = ") != std::string::npos)
                << key;
        }
}

}  // namespace
