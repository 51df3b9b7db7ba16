// Helpers of the program's real-input tests: where to click a control, a control found by its caption,
// and a moment written to the millisecond for messages.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline AnsiString Stamp(TDateTime value)
{
    return FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", value);
}

inline TPoint Middle(TControl* control)
{
    return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2});
}

// The first control under parent, at any depth, whose caption is the text.
inline TControl* FindByCaption(TWinControl* parent, const AnsiString& caption)
{
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* control = parent->GetControl(i);
        if (control->GetCaption() == caption)
            return control;
        if (auto* inner = dynamic_cast<TWinControl*>(control))
            if (TControl* found = FindByCaption(inner, caption))
                return found;
    }
    return nullptr;
}

// The rows a text report printed to a PDF file: a time and three numbers on a line. The PDF is turned into
// text at textFile first.
inline std::vector<std::vector<AnsiString>> PrintedRows(const std::filesystem::path& pdf,
                                                        const std::filesystem::path& textFile)
{
    EXPECT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + textFile.string() + "'").c_str()), 0);
    std::stringstream all;
    all << std::ifstream(textFile).rdbuf();
    const std::string content = all.str();
    std::vector<std::vector<AnsiString>> rows;
    const std::regex row(R"((\d\d\D\d\d\D\d\d \d\d\D\d\d\D\d\d)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+))");
    for (std::sregex_iterator it(content.begin(), content.end(), row), end; it != end; ++it)
        rows.push_back({(*it)[1].str(), (*it)[2].str(), (*it)[3].str(), (*it)[4].str()});
    return rows;
}
