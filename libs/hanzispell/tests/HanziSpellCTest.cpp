/*
 * Compares the C function with the class it wraps, then checks what the function adds: a capacity
 * and an error code. Both helpers take the same text and mode, so the class's own result serves as
 * the expected value in the comparison. The other two tests watch the caller's buffer, which must
 * stay as it was whenever a result does not fit or an argument is refused.
 */
#include "hanzispell/HanziSpellC.h"

#include "hanzispell/SpellBasedChineseCharacter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string viaClass(const std::string& text, long mode)
{
    std::string result;
    CKD_SpellBasedChineseCharacter().ParseSpellBasedChineseCharacter(text, result, mode);
    return result;
}

int viaC(const std::string& text, char* result, int capacity, long mode)
{
    return CKD_ParseSpellBasedChineseCharacter(text.data(), static_cast<int>(text.size()), result,
                                               capacity, mode);
}

TEST(HanziSpellC, AgreesWithTheClass)
{
    const std::string texts[] = {
        "\xD6\xD0\xB9\xFA"
        "A1",                               // 中国A1
        "\xB1\xB1\xBE\xA9\xA3\xAC\xCA\xD0", // 北京，市
        "\xB8\xF8\xC5\xAE",                 // 给女
        "\xD6\x31\xFF\x41\x80"
        "A\xD6",                           // malformed pairs
        std::string{'1', '\0', '2'},       // an embedded NUL
        std::string(300, '\x31'),          // past the length limit
        std::string(200, '\xD7') + "\xAF", // 庄 over and over, then a lone trail
    };
    for (const std::string& text : texts) {
        for (const long mode : {0L, 1L, -7L}) {
            SCOPED_TRACE(testing::Message() << text << " mode " << mode);
            char result[CKD_SPELL_RESULT_CAPACITY];
            const std::string expected = viaClass(text, mode);
            // The length must match before the buffer is read: result starts uninitialised, and a
            // call that fails or finds no room writes nothing to it.
            ASSERT_EQ(viaC(text, result, sizeof result, mode), static_cast<int>(expected.size()));
            EXPECT_EQ(std::string(result), expected);
        }
    }
}

TEST(HanziSpellC, WritesOnlyWhatFits)
{
    const std::string text = "\xD6\xD0\xB9\xFA"; // "zhong guo ", 10 bytes
    char result[11] = "untouched";
    // Ten bytes and their terminator need 11, so a capacity of 10 writes nothing, yet the full
    // length still comes back.
    EXPECT_EQ(viaC(text, result, 10, 1), 10);
    EXPECT_STREQ(result, "untouched");
    EXPECT_EQ(viaC(text, nullptr, 0, 1), 10);
    EXPECT_EQ(viaC(text, result, 11, 1), 10);
    EXPECT_STREQ(result, "zhong guo ");

    // An empty text leaves the result as it was.
    EXPECT_EQ(viaC("", result, 11, 1), 0);
    EXPECT_STREQ(result, "zhong guo ");
}

TEST(HanziSpellC, RefusesBadArguments)
{
    char result[8] = "kept";
    EXPECT_EQ(CKD_ParseSpellBasedChineseCharacter(nullptr, 1, result, 8, 0), -1);
    EXPECT_EQ(CKD_ParseSpellBasedChineseCharacter("a", -1, result, 8, 0), -1);
    EXPECT_EQ(CKD_ParseSpellBasedChineseCharacter("a", 1, nullptr, 8, 0), -1);
    EXPECT_EQ(CKD_ParseSpellBasedChineseCharacter("a", 1, result, -1, 0), -1);
    EXPECT_STREQ(result, "kept");
    // A null text is refused only with a positive length; with length 0 the call returns 0.
    EXPECT_EQ(CKD_ParseSpellBasedChineseCharacter(nullptr, 0, result, 8, 0), 0);
}

} // namespace
