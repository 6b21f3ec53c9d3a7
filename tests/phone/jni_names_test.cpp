// The symbol a JVM looks up for a native method, by JNI's escaping rules.
#include <gtest/gtest.h>

#include "host.h"
#include "jni_names.h"

namespace {

TEST(JniNames, EscapesAsJniAsks) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"org/moonlit/styleshow/AppActivity", "org_moonlit_styleshow_AppActivity"},
        {"callCppMethod", "callCppMethod"},
        {"com/my_game/Main_Activity", "com_my_1game_Main_1Activity"},
        {"a;b[c", "a_2b_3c"},
        {"Outer$Inner", "Outer_00024Inner"},
        {"org/example/Caf\xc3\xa9", "org_example_Caf_000e9"},         // é, two bytes
        {"\xe6\xb8\xb8\xe6\x88\x8f", "_06e38_0620f"},                   // two CJK characters
        {"x\xf0\x9f\x98\x80", "x_0d83d_0de00"},                         // beyond U+FFFF: a pair
        {"\xed\xa0\xbd\xed\xb8\x80", "_0d83d_0de00"},                   // the same pair in modified UTF-8
        {"a.b-c", "a_0002eb_0002dc"},
        {"cut\xc3", "cut_000c3"},                                       // a sequence cut short
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jniEscaped(c.text).view(), c.escaped);
    }
}

TEST(JniNames, TheCallbackSymbolFollowsTheHostClassPath) {
    EXPECT_EQ(jniNativeMethodSymbol(kAppActivityClassPath, "callCppMethod").view(),
              "Java_org_moonlit_styleshow_AppActivity_callCppMethod");
    EXPECT_EQ(jniNativeMethodSymbol("com/studio_x/Game", "call_me").view(), "Java_com_studio_1x_Game_call_1me");
    static_assert(jniNativeMethodSymbol("p/C", "m") == "Java_p_C_m");
}

TEST(JniNames, TooLongANameIsMarkedNotCut) {
    const std::string path(JniName::kCapacity, 'a');
    const JniName name = jniNativeMethodSymbol(path, "m");
    EXPECT_TRUE(name.overflowed);
    EXPECT_FALSE(name == std::string_view(name.text, name.size));
}

}  // namespace
