// The wide system-call layer: buffer rules of the file, folder, module, locale and resource calls.
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/TextCodec.h"

#include <iterator>

#include <gtest/gtest.h>

// Checks the wide system calls by handing them buffers that are too small, large enough or null
// and comparing the return value with what was written. Sizes count characters, and the calls
// differ in whether a result includes the terminator, so the expectations fix the convention of
// each call separately. The tests share no fixture, but the first one changes the current
// directory of the whole process and puts it at the root before it goes on. The comparison and
// identifier tests need no buffers and work on constants.
TEST(WideCalls, BuffersTooSmallReportTheSizeNeeded)
{
    TScratchFolder folder;
    const WideString path = folder.WidePath("sub");
    std::filesystem::create_directories(folder.Path("sub"));
    ASSERT_TRUE(Ukt_SetCurrentDirectoryW(path.c_str()));
    std::vector<WideChar> buffer(path.size() + 1);
    // With path.size() characters there is no room for the terminator, so the result is the size
    // needed, terminator included. One more character and the call succeeds, returning the length
    // without it: 11 and then 10 for a path of 10.
    EXPECT_EQ(Ukt_GetCurrentDirectoryW(static_cast<DWORD>(path.size()), buffer.data()), path.size() + 1);
    EXPECT_EQ(Ukt_GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()), path.size());
    EXPECT_EQ(WideString(buffer.data()), path);
    Ukt_SetCurrentDirectoryW(u"/");

    // Four characters are filled but only 3 are offered, so the last '#' shows that nothing is
    // written past the given size.
    WideChar name[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(Ukt_GetModuleFileNameW(0, name, 3), 3u); // cut, no terminator
    EXPECT_EQ(name[3], u'#');

    WideChar full[MAX_PATH];
    WideChar* filePart = nullptr;
    // "." is dropped and "b/.." cancels out; filePart points at the last component of the result.
    const DWORD n = Ukt_GetFullPathNameW(u"/a/./b/../c.txt", MAX_PATH, full, &filePart);
    EXPECT_EQ(WideString(full, n), u"/a/c.txt");
    EXPECT_EQ(WideString(filePart), u"c.txt");
}

TEST(WideCalls, StringResourcesHonourTheBufferSize)
{
    UktRegisterStringResource(0x77, 3, u"hello");
    WideChar buffer[8] = {u'x', u'x'};
    EXPECT_EQ(Ukt_LoadStringW(0x77, 3, nullptr, 0), 5);
    EXPECT_EQ(Ukt_LoadStringW(0x77, 3, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    // Three characters hold two letters and the terminator, hence "he" and 2. A size of 1 leaves
    // room for the terminator alone and gives 0.
    EXPECT_EQ(Ukt_LoadStringW(0x77, 3, buffer, 3), 2);
    EXPECT_EQ(WideString(buffer), u"he");
    EXPECT_EQ(Ukt_LoadStringW(0x77, 4, buffer, 8), 0);
}

TEST(WideCalls, SerbianLatinWordsSortInTheLanguagesOwnOrder)
{
    // c č ć d dž đ ... l lj ... n nj ... s š ... z ž: letters of their own, in this order.
    const WideString words[] = {u"cvet", u"\u010Daj", u"\u0107up", u"dan", u"d\u017Eep", u"\u0111ak", u"lopta",
                                u"ljubav", u"nos", u"njiva", u"sat", u"\u0161al", u"zec", u"\u017Eaba"};
    for (size_t i = 0; i + 1 < std::size(words); ++i) {
        SCOPED_TRACE(WideToUtf8(words[i]) + " < " + WideToUtf8(words[i + 1]));
        EXPECT_EQ(Ukt_CompareStringW(0x081A, 0, words[i].c_str(), -1, words[i + 1].c_str(), -1), CSTR_LESS_THAN);
        EXPECT_EQ(Ukt_CompareStringW(0x081A, NORM_IGNORECASE, WideUpperCase(words[i]).c_str(), -1,
                                     words[i + 1].c_str(), -1),
                  CSTR_LESS_THAN);
    }
    // The root order, which other languages keep, puts "lj" among the "l" words.
    EXPECT_EQ(Ukt_CompareStringW(0x0409, 0, u"ljubav", -1, u"lopta", -1), CSTR_LESS_THAN);
}

TEST(WideCalls, ComparisonCaseAndIdentifiers)
{
    EXPECT_EQ(Ukt_CompareStringW(0, 0, u"a", -1, u"B", -1), CSTR_LESS_THAN);
    // The lengths of 2 end the comparison before "c" and "x", so only "ab" and "AB" count.
    EXPECT_EQ(Ukt_CompareStringW(0, NORM_IGNORECASE, u"abc", 2, u"ABx", 2), CSTR_EQUAL);
    EXPECT_EQ(Ukt_CharUpperW(u'\u0436'), std::uintptr_t(u'\u0416'));
    WideChar text[] = u"a\u0436";
    Ukt_CharUpperW(reinterpret_cast<std::uintptr_t>(text));
    EXPECT_EQ(WideString(text), u"A\u0416");
    EXPECT_TRUE(Ukt_Is_IntResource(std::uintptr_t(65535)));
    EXPECT_FALSE(Ukt_Is_IntResource(std::uintptr_t(65536)));
    EXPECT_EQ(MAKELANGID(0x1A, 2), 0x081A);
    EXPECT_EQ(PRIMARYLANGID(0x081A), 0x1A);
    EXPECT_EQ(SUBLANGID(0x081A), 2);
    EXPECT_EQ(MAKELCID(0x0409, 1), 0x10409u);
    // The sort identifier is the four bits above the low word: 0xF1 gives 1, and the F is masked
    // out.
    EXPECT_EQ(SORTIDFROMLCID(0x00F10409), 1);
    EXPECT_EQ(LANGIDFROMLCID(0x00F10409), 0x0409);
}

TEST(WideCalls, SystemNamesFitOrReportTheirLength)
{
    DWORD size = 1;
    WideChar small[1];
    EXPECT_FALSE(Ukt_GetUserNameW(small, &size));
    EXPECT_GT(size, 1u);
    // The failed call left the size needed in size; after success it holds the length without the
    // terminator.
    std::vector<WideChar> buffer(size);
    EXPECT_TRUE(Ukt_GetUserNameW(buffer.data(), &size));
    EXPECT_EQ(WideString(buffer.data()).size(), size);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    EXPECT_TRUE(Ukt_GetDiskFreeSpaceW(u"/", &sectors, &bytes, &freeClusters, &clusters));
    EXPECT_GT(clusters, 0u);
}

// A null buffer with a size that claims room is refused as the calls refuse bad parameters: nothing is
// written through it and nothing is raised.
TEST(WideCalls, ANullBufferIsRefusedWhateverItsSize)
{
    DWORD size = 64;
    EXPECT_FALSE(Ukt_GetUserNameW(nullptr, &size));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_PARAMETER);
    // The size is set again so that this call is also told there is room, whatever the one before
    // left there.
    size = 64;
    EXPECT_FALSE(Ukt_GetComputerNameW(nullptr, &size));
    EXPECT_EQ(Ukt_GetModuleFileNameW(0, nullptr, MAX_PATH), 0u);
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Ukt_CharUpperBuffW(nullptr, 5), 0u);
    EXPECT_EQ(Ukt_CharLowerBuffW(nullptr, 5), 0u);
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_PARAMETER);
}
