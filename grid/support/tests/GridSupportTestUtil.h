// Shared helpers of the grid support tests: a fixed ANSI code page and locales made to measure.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <string>

// Selects an ANSI code page for one test and restores the previous one afterwards.
class TCodePageScope {
public:
    explicit TCodePageScope(int codePage) : FPrevious(GetACP()) { SetAnsiCodePage(codePage); }
    ~TCodePageScope() { SetAnsiCodePage(FPrevious); }
    TCodePageScope(const TCodePageScope&) = delete;
    TCodePageScope& operator=(const TCodePageScope&) = delete;

private:
    int FPrevious;
};

// en-US: decimal ".", thousand ",", date "/", M/d/yyyy.
inline TFormatSettings UsSettings()
{
    TFormatSettings s = DefaultFormatSettings();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.DateSeparator = '/';
    s.ShortDateFormat = "M/d/yyyy";
    return s;
}

// A German-style locale: decimal ",", thousand ".", date "." (the same as the thousand separator).
inline TFormatSettings DottedSettings()
{
    TFormatSettings s = DefaultFormatSettings();
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    s.DateSeparator = '.';
    s.ShortDateFormat = "dd.MM.yyyy";
    return s;
}

// Bytes written as C escapes, so a failing case shows control characters.
inline std::string Visible(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 32 || c >= 127) {
            static const char Hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
