// A double of the visual-styles library for tests: while it lives the binding's pointers reach it, it
// reports a style as active, answers a colour-scheme name, records every part it is asked to draw and
// paints each in a colour made of its part and state, so the themed looks show on rendered pixels.
#pragma once

#include "grid/support/Gxxpvs.h"

#include <string>
#include <vector>

struct TThemeDrawCall {
    std::u16string ClassName;
    HWND Window = 0;
    int Part = 0;
    int State = 0;
    TRect Rect;
};

class TThemeDouble {
public:
    explicit TThemeDouble(std::u16string colorScheme = u"NormalColor")
    {
        Instance() = this;
        FColorScheme = std::move(colorScheme);
        IsThemeActive = [] { return BOOL{1}; };
        OpenThemeData = [](HWND window, LPCWSTR classList) {
            Instance()->FOpened.push_back({classList, window});
            return static_cast<HTHEME>(Instance()->FOpened.size());
        };
        CloseThemeData = [](HTHEME) {
            ++Instance()->FClosed;
            return S_OK;
        };
        DrawThemeBackground = [](HTHEME theme, HDC dc, int part, int state, const TRect* rect, const TRect*) {
            const auto& opened = Instance()->FOpened.at(theme - 1);
            Instance()->Calls.push_back({opened.first, opened.second, part, state, *rect});
            FillRect(dc, *rect, PartColor(part, state));
            return S_OK;
        };
        GetCurrentThemeName = [](LPWSTR fileName, int, LPWSTR color, int maxColor, LPWSTR size, int) {
            fileName[0] = 0;
            size[0] = 0;
            const std::u16string& scheme = Instance()->FColorScheme;
            const size_t n = std::min(scheme.size(), static_cast<size_t>(maxColor - 1));
            std::copy(scheme.begin(), scheme.begin() + static_cast<long>(n), color);
            color[n] = 0;
            return S_OK;
        };
    }
    ~TThemeDouble()
    {
        IsThemeActive = nullptr;
        OpenThemeData = nullptr;
        CloseThemeData = nullptr;
        DrawThemeBackground = nullptr;
        GetCurrentThemeName = nullptr;
        Instance() = nullptr;
    }
    TThemeDouble(const TThemeDouble&) = delete;
    TThemeDouble& operator=(const TThemeDouble&) = delete;

    static COLORREF PartColor(int part, int state) { return RGB(part * 40, state * 40, 200); }
    int OpenCount() const { return static_cast<int>(FOpened.size()); }
    int CloseCount() const { return FClosed; }

    std::vector<TThemeDrawCall> Calls;

private:
    static TThemeDouble*& Instance()
    {
        static TThemeDouble* instance = nullptr;
        return instance;
    }
    std::vector<std::pair<std::u16string, HWND>> FOpened;
    int FClosed = 0;
    std::u16string FColorScheme;
};
