// The visual-styles binding: one public function pointer per function of the platform's visual-styles
// library, each named after the function it reaches. Callers test a pointer before calling it; an
// unset pointer means the themed look is not available and the classic look is drawn instead.
//
// No visual-styles library exists on this platform, so the binding never loads one: the loaded flag
// stays false and every pointer stays unset. Tests install a double of the library by assigning the
// pointers (and restore them afterwards) to drive the themed roads of the callers.
#pragma once

#include "framework/graphics/Gdi.h"

using HTHEME = std::uintptr_t;
using HRESULT = std::int32_t;
using HIMAGELIST = std::uintptr_t;
using LPCWSTR = const WideChar*;
using LPWSTR = WideChar*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

enum THEMESIZE { TS_MIN, TS_TRUE, TS_DRAW };
enum PROPERTYORIGIN { PO_STATE, PO_PART, PO_CLASS, PO_GLOBAL, PO_NOTFOUND };

// Options of DrawThemeBackgroundEx.
struct TDTBGOPTS {
    DWORD dwSize = sizeof(TDTBGOPTS);
    DWORD dwFlags = 0;
    TRect rcClip;
};
using PDTBGOPTS = TDTBGOPTS*;

struct MARGINS {
    int cxLeftWidth = 0;
    int cxRightWidth = 0;
    int cyTopHeight = 0;
    int cyBottomHeight = 0;
};

struct INTLIST {
    int iValueCount = 0;
    int iValues[10] = {};
};

// True once the library is loaded; never on this platform.
bool ThemeLibraryLoaded();

extern HTHEME (*OpenThemeData)(HWND hwnd, LPCWSTR classList);
extern HRESULT (*CloseThemeData)(HTHEME theme);
extern HRESULT (*DrawThemeBackground)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect,
                                      const TRect* clipRect);
// Never bound, even where the library exists.
extern HRESULT (*DrawThemeBackgroundEx)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect,
                                        const TDTBGOPTS* options);
extern HRESULT (*DrawThemeText)(HTHEME theme, HDC dc, int partId, int stateId, LPCWSTR text, int charCount,
                                DWORD textFlags, DWORD textFlags2, const TRect* rect);
extern HRESULT (*GetThemeBackgroundContentRect)(HTHEME theme, HDC dc, int partId, int stateId,
                                                const TRect* boundingRect, TRect* contentRect);
extern HRESULT (*GetThemeBackgroundExtent)(HTHEME theme, HDC dc, int partId, int stateId,
                                           const TRect* contentRect, TRect* extentRect);
extern HRESULT (*GetThemeTextExtent)(HTHEME theme, HDC dc, int partId, int stateId, LPCWSTR text, int charCount,
                                     DWORD textFlags, const TRect* boundingRect, TRect* extentRect);
extern HRESULT (*GetThemeTextMetrics)(HTHEME theme, HDC dc, int partId, int stateId, TEXTMETRIC* metrics);
extern HRESULT (*GetThemeBackgroundRegion)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect,
                                           HRGN* region);
extern HRESULT (*HitTestThemeBackground)(HTHEME theme, HDC dc, int partId, int stateId, DWORD options,
                                         const TRect* rect, HRGN region, TPoint test, Word* hitTestCode);
extern HRESULT (*DrawThemeEdge)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* destRect, UINT edge,
                                UINT flags, TRect* contentRect);
extern HRESULT (*DrawThemeIcon)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect,
                                HIMAGELIST images, int imageIndex);
extern BOOL (*IsThemePartDefined)(HTHEME theme, int partId, int stateId);
extern BOOL (*IsThemeBackGroundPartiallyTransparent)(HTHEME theme, int partId, int stateId);
extern HRESULT (*GetThemeColor)(HTHEME theme, int partId, int stateId, int propId, COLORREF* color);
extern HRESULT (*GetThemeMetric)(HTHEME theme, HDC dc, int partId, int stateId, int propId, int* value);
extern HRESULT (*GetThemeString)(HTHEME theme, int partId, int stateId, int propId, LPWSTR buffer, int maxChars);
extern HRESULT (*GetThemeBool)(HTHEME theme, int partId, int stateId, int propId, BOOL* value);
extern HRESULT (*GetThemeInt)(HTHEME theme, int partId, int stateId, int propId, int* value);
extern HRESULT (*GetThemeEnumValue)(HTHEME theme, int partId, int stateId, int propId, int* value);
extern HRESULT (*GetThemePosition)(HTHEME theme, int partId, int stateId, int propId, TPoint* point);
extern HRESULT (*GetThemeFont)(HTHEME theme, HDC dc, int partId, int stateId, int propId, LOGFONT* font);
extern HRESULT (*GetThemeRect)(HTHEME theme, int partId, int stateId, int propId, TRect* rect);
extern HRESULT (*GetThemeMargins)(HTHEME theme, HDC dc, int partId, int stateId, int propId, TRect* rect,
                                  MARGINS* margins);
extern HRESULT (*GetThemeIntList)(HTHEME theme, int partId, int stateId, int propId, INTLIST* list);
extern HRESULT (*SetWindowTheme)(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
extern HRESULT (*GetThemeFilename)(HTHEME theme, int partId, int stateId, int propId, LPWSTR buffer, int maxChars);
extern COLORREF (*GetThemeSysColor)(HTHEME theme, int colorId);
extern HBRUSH (*GetThemeSysColorBrush)(HTHEME theme, int colorId);
extern BOOL (*GetThemeSysBool)(HTHEME theme, int boolId);
extern int (*GetThemeSysSize)(HTHEME theme, int sizeId);
extern HRESULT (*GetThemeSysFont)(HTHEME theme, int fontId, LOGFONT* font);
extern HRESULT (*GetThemeSysString)(HTHEME theme, int stringId, LPWSTR buffer, int maxChars);
extern HRESULT (*GetThemeSysInt)(HTHEME theme, int intId, int* value);
extern BOOL (*IsThemeActive)();
extern BOOL (*IsAppThemed)();
extern HTHEME (*GetWindowTheme)(HWND hwnd);
extern HRESULT (*EnableThemeDialogTexture)(HWND hwnd, DWORD flags);
extern BOOL (*IsThemeDialogTextureEnabled)(HWND hwnd);
extern DWORD (*GetThemeAppProperties)();
extern void (*SetThemeAppProperties)(DWORD flags);
extern HRESULT (*GetCurrentThemeName)(LPWSTR themeFileName, int maxNameChars, LPWSTR colorBuffer,
                                      int maxColorChars, LPWSTR sizeBuffer, int maxSizeChars);
extern HRESULT (*GetThemeDocumentationProperty)(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value,
                                                int maxValueChars);
extern HRESULT (*DrawThemeParentBackground)(HWND hwnd, HDC dc, const TRect* rect);
extern HRESULT (*EnableTheming)(BOOL enable);

// True when the visual-styles library answers that a style is active; false whenever IsThemeActive is
// unset, so callers never call an unbound function.
bool ThemesActive();
