// The visual-styles binding. The library is looked up once, at start-up, on the platforms that have it;
// this platform has none, so nothing is loaded and every pointer keeps its unset value.
#include "grid/support/Gxxpvs.h"

// Answers a constant and never looks at the pointers below, so a double assigned to IsThemeActive
// can make ThemesActive true while this still answers false.
bool ThemeLibraryLoaded()
{
    return false;
}

// Reads the pointer afresh on every call and caches nothing, so a double assigned or removed takes
// effect at the next call. A true answer speaks for IsThemeActive only; a caller must still test
// each other pointer it means to use.
bool ThemesActive()
{
    // The null test has to stay on the left: && stops there when the pointer is unset, and the
    // call is not made. BOOL is an integer type, so 1 and -1 both count as active and only 0 as
    // inactive.
    return IsThemeActive != nullptr && IsThemeActive() != 0;
}

// These null values are constant initialisers, in place before any start-up code of the program
// runs. An early caller therefore finds null rather than garbage, and a pointer assigned during
// start-up is not overwritten later. Each type must match its extern declaration in the header
// exactly.
HTHEME (*OpenThemeData)(HWND hwnd, LPCWSTR classList) = nullptr;
HRESULT (*CloseThemeData)(HTHEME theme) = nullptr;
HRESULT (*DrawThemeBackground)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect, const TRect* clipRect) = nullptr;
HRESULT (*DrawThemeBackgroundEx)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect, const TDTBGOPTS* options) = nullptr;
HRESULT (*DrawThemeText)(HTHEME theme, HDC dc, int partId, int stateId, LPCWSTR text, int charCount, DWORD textFlags, DWORD textFlags2, const TRect* rect) = nullptr;
HRESULT (*GetThemeBackgroundContentRect)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* boundingRect, TRect* contentRect) = nullptr;
HRESULT (*GetThemeBackgroundExtent)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* contentRect, TRect* extentRect) = nullptr;
HRESULT (*GetThemeTextExtent)(HTHEME theme, HDC dc, int partId, int stateId, LPCWSTR text, int charCount, DWORD textFlags, const TRect* boundingRect, TRect* extentRect) = nullptr;
HRESULT (*GetThemeTextMetrics)(HTHEME theme, HDC dc, int partId, int stateId, TEXTMETRIC* metrics) = nullptr;
HRESULT (*GetThemeBackgroundRegion)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect, HRGN* region) = nullptr;
HRESULT (*HitTestThemeBackground)(HTHEME theme, HDC dc, int partId, int stateId, DWORD options, const TRect* rect, HRGN region, TPoint test, Word* hitTestCode) = nullptr;
HRESULT (*DrawThemeEdge)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* destRect, UINT edge, UINT flags, TRect* contentRect) = nullptr;
HRESULT (*DrawThemeIcon)(HTHEME theme, HDC dc, int partId, int stateId, const TRect* rect, HIMAGELIST images, int imageIndex) = nullptr;
BOOL (*IsThemePartDefined)(HTHEME theme, int partId, int stateId) = nullptr;
// The capital G inside the name is part of the identifier; the header spells it the same way, and
// the two must change together.
BOOL (*IsThemeBackGroundPartiallyTransparent)(HTHEME theme, int partId, int stateId) = nullptr;
HRESULT (*GetThemeColor)(HTHEME theme, int partId, int stateId, int propId, COLORREF* color) = nullptr;
HRESULT (*GetThemeMetric)(HTHEME theme, HDC dc, int partId, int stateId, int propId, int* value) = nullptr;
HRESULT (*GetThemeString)(HTHEME theme, int partId, int stateId, int propId, LPWSTR buffer, int maxChars) = nullptr;
HRESULT (*GetThemeBool)(HTHEME theme, int partId, int stateId, int propId, BOOL* value) = nullptr;
HRESULT (*GetThemeInt)(HTHEME theme, int partId, int stateId, int propId, int* value) = nullptr;
HRESULT (*GetThemeEnumValue)(HTHEME theme, int partId, int stateId, int propId, int* value) = nullptr;
HRESULT (*GetThemePosition)(HTHEME theme, int partId, int stateId, int propId, TPoint* point) = nullptr;
HRESULT (*GetThemeFont)(HTHEME theme, HDC dc, int partId, int stateId, int propId, LOGFONT* font) = nullptr;
HRESULT (*GetThemeRect)(HTHEME theme, int partId, int stateId, int propId, TRect* rect) = nullptr;
HRESULT (*GetThemeMargins)(HTHEME theme, HDC dc, int partId, int stateId, int propId, TRect* rect, MARGINS* margins) = nullptr;
// INTLIST has room for ten values, so whatever is bound here must not write more than ten.
HRESULT (*GetThemeIntList)(HTHEME theme, int partId, int stateId, int propId, INTLIST* list) = nullptr;
HRESULT (*SetWindowTheme)(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList) = nullptr;
HRESULT (*GetThemeFilename)(HTHEME theme, int partId, int stateId, int propId, LPWSTR buffer, int maxChars) = nullptr;
// Returns the colour itself and not an HRESULT, so unlike GetThemeColor it gives the caller no
// separate sign of failure.
COLORREF (*GetThemeSysColor)(HTHEME theme, int colorId) = nullptr;
HBRUSH (*GetThemeSysColorBrush)(HTHEME theme, int colorId) = nullptr;
BOOL (*GetThemeSysBool)(HTHEME theme, int boolId) = nullptr;
int (*GetThemeSysSize)(HTHEME theme, int sizeId) = nullptr;
HRESULT (*GetThemeSysFont)(HTHEME theme, int fontId, LOGFONT* font) = nullptr;
HRESULT (*GetThemeSysString)(HTHEME theme, int stringId, LPWSTR buffer, int maxChars) = nullptr;
HRESULT (*GetThemeSysInt)(HTHEME theme, int intId, int* value) = nullptr;
// The one pointer this file calls itself. ThemesActive can use it above its definition because the
// header declares it.
BOOL (*IsThemeActive)() = nullptr;
BOOL (*IsAppThemed)() = nullptr;
HTHEME (*GetWindowTheme)(HWND hwnd) = nullptr;
HRESULT (*EnableThemeDialogTexture)(HWND hwnd, DWORD flags) = nullptr;
BOOL (*IsThemeDialogTextureEnabled)(HWND hwnd) = nullptr;
DWORD (*GetThemeAppProperties)() = nullptr;
void (*SetThemeAppProperties)(DWORD flags) = nullptr;
// Each of the three output buffers is followed by its own capacity, counted in characters and not
// in bytes.
HRESULT (*GetCurrentThemeName)(LPWSTR themeFileName, int maxNameChars, LPWSTR colorBuffer, int maxColorChars, LPWSTR sizeBuffer, int maxSizeChars) = nullptr;
HRESULT (*GetThemeDocumentationProperty)(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value, int maxValueChars) = nullptr;
HRESULT (*DrawThemeParentBackground)(HWND hwnd, HDC dc, const TRect* rect) = nullptr;
HRESULT (*EnableTheming)(BOOL enable) = nullptr;
