// The framework's basic types: the text types, the fixed-size integers of the framework's
// interfaces, and the geometry records (TPoint, TRect, TSize) every drawing and layout unit shares.
#pragma once

#include <cstdint>
#include <string>

// 8-bit text in the process ANSI code page (UTF-8 unless the process sets another page).
using AnsiString = std::string;
// UTF-16 text; every length and position counts code units.
using WideString = std::u16string;

using AnsiChar = char;
using WideChar = char16_t;
using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using SmallInt = std::int16_t;
using Word = std::uint16_t;
using Integer = std::int32_t;
using LongInt = std::int32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window handle is an id from the framework's handle table, never a pointer.
using HWND = std::uintptr_t;
using HANDLE = std::uintptr_t;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// A sum or product of ints taken in 64 bits and held at the ends of the int range, where a result beyond
// them stands for "as far as an int goes" rather than wrapping round.
constexpr int ClampToInt(Int64 value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

// The geometry records have constructors so that TRect(l, t, r, b) is taken by every compiler, not
// only by those that accept parenthesised aggregate initialisation.
struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int width, int height) : cx(width), cy(height) {}
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y)
    {
    }

    // A rectangle wider or taller than an int can count (its corners at the two ends of the range) is
    // as wide as an int goes, not a negative width.
    int Width() const { return ClampToInt(Int64{Right} - Left); }
    int Height() const { return ClampToInt(Int64{Bottom} - Top); }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
// The far corner is held at the end of the int range when left + width would pass it.
inline TRect Bounds(int left, int top, int width, int height)
{
    return {left, top, ClampToInt(Int64{left} + width), ClampToInt(Int64{top} + height)};
}
