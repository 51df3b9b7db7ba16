// Shortcut texts and hot keys of wide captions.
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktwindows.h"

#include "framework/controls/Controls.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

// Checks the two-way conversion between shortcut codes and their texts, the ampersand marks in
// captions, and the shortcut read from a key message. Each test runs a table of inputs and adds
// single checks for what the table cannot hold. The thread locale and the key state outlive a
// call, so the tests that change them put them back.
TEST(ShortCutText, BothWays)
{
    // The low byte is the key; 0x2000 is Shift, 0x4000 Ctrl and 0x8000 Alt. So 0xC041 is Alt, Ctrl
    // and 0x41, the letter A.
    struct Case {
        TShortCut shortCut;
        WideString text;
    } cases[] = {
        {0x4053, u"Ctrl+S"},
        {0x6074, u"Shift+Ctrl+F5"},
        {0x8008, u"Alt+BkSp"},
        {0x2000 | 0x2E, u"Shift+Del"},
        {0xC041, u"Ctrl+Alt+A"},
        {0x0087, u"F24"},
        {0x0061, u"1"},
        {0x00BC, u","},
        {0x4000 | 0x07, u""}, // a key without a name: nothing, not even the modifiers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideShortCutToText(c.shortCut), c.text) << c.shortCut;
        // 0x61 is the numeric pad's 1, whose text equals the digit key's, so it cannot be read
        // back.
        if (!c.text.empty() && c.shortCut != 0x0061) {
            EXPECT_EQ(WideTextToShortCut(c.text), c.shortCut) << c.shortCut;
        }
    }
    EXPECT_EQ(WideTextToShortCut(u"^Q"), 0x4051);
    EXPECT_EQ(WideTextToShortCut(u"Ctrl+"), 0);
    // Prefixes are read in either order, though Shift is written first.
    EXPECT_EQ(WideTextToShortCut(u"Ctrl+Shift+F5"), 0x6074);
    EXPECT_EQ(WideTextToShortCut(u"Shift+Ctrl+f5"), 0x6074);
    EXPECT_EQ(WideTextToShortCut(u"ctrl+s"), 0); // prefixes are case-sensitive
    EXPECT_EQ(WideTextToShortCut(u"Ctrl+Nothing"), 0);
}

TEST(HotKeys, MarksDoubledAmpersandsAndTheLastMark)
{
    struct Case {
        WideString caption, hotkey, stripped;
    } cases[] = {
        {u"&File", u"F", u"File"},
        {u"Save && Exit", u"", u"Save & Exit"},
        {u"a&b&c", u"c", u"abc"},
        {u"abc&", u"", u"abc"},
        {u"Save && E&xit", u"x", u"Save & Exit"},
        {u"File(&F)", u"F", u"File(F)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideGetHotkey(c.caption), c.hotkey) << WideToUtf8(c.caption);
        EXPECT_EQ(WideStripHotkey(c.caption), c.stripped) << WideToUtf8(c.caption);
    }
    // In a Japanese locale the whole "(&F)" goes, not just its ampersand.
    UktSetThreadLocale(0x0411);
    EXPECT_EQ(WideStripHotkey(u"File(&F)"), u"File");
    UktSetThreadLocale(0);
    EXPECT_TRUE(WideSameCaption(u"&Open", u"oPEN"));
    EXPECT_TRUE(IsWideCharAccel(u'f', u"&File"));
    EXPECT_TRUE(IsWideCharAccel(0x0416, u"&\u0436ivot"));
    EXPECT_FALSE(IsWideCharAccel(u'x', u"&File"));
    for (Word c : {u'F', u'i', u'&'})
        EXPECT_FALSE(IsWideCharAccel(c, u"File"));
}

TEST(ShortCutText, AKeyMessageGivesItsShortCut)
{
    // Bit 29 of keyData, 0x20000000, says Alt is held; Shift and Ctrl come from the key state.
    struct Case {
        Word key;
        LPARAM keyData;
        bool shift, ctrl;
        const char16_t* text;
    } cases[] = {
        {'O', 0, false, true, u"Ctrl+O"},
        {VK_F5, 0x20000000, true, false, u"Shift+Alt+F5"},
        {'X', 0, false, false, u"X"},
    };
    for (const Case& c : cases) {
        SetKeyDown(VK_SHIFT, c.shift);
        SetKeyDown(VK_CONTROL, c.ctrl);
        TMessage message{WM_KEYDOWN, c.key, c.keyData, 0};
        const TWMKey key(message);
        EXPECT_EQ(WideShortCutToText(MessageToShortCut(key)), c.text);
    }
    SetKeyDown(VK_SHIFT, false);
    SetKeyDown(VK_CONTROL, false);
}
