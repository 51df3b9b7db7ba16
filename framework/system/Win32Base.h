// The handful of platform-call basics that more than one call family shares (the comm calls here, the
// Unicode kit's file calls): the handle error value, the access and creation codes, the boolean
// results and the small integer types. Defined once so the families can be used side by side.
#pragma once

#include "framework/core/Types.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

inline constexpr HANDLE INVALID_HANDLE_VALUE = static_cast<HANDLE>(-1);
inline constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
// Waits without a time-out.
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD OPEN_EXISTING = 3;
