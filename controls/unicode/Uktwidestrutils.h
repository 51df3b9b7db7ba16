// Null-terminated UTF-16 routines (allocate, measure, copy, append, search, compare, change case)
// and quoting of wide texts. Every length counts code units; a text ends at its first zero unit.
#pragma once

#include "framework/core/Types.h"

// A block made by WStrAlloc is a 32-bit header holding the block's size in bytes (units × 2 + 4)
// followed by the units; the pointer handed out points past the header. A size the header cannot
// hold (over 0x7FFFFFFD units) raises EOutOfMemory.
WideChar* WStrAlloc(Cardinal size);
Cardinal WStrBufSize(const WideChar* text);
WideChar* WStrMove(WideChar* dest, const WideChar* source, Cardinal count);
WideChar* WStrNew(const WideChar* text);
void WStrDispose(WideChar* text);
Cardinal WStrLen(const WideChar* text);
const WideChar* WStrEnd(const WideChar* text);
WideChar* WStrEnd(WideChar* text);
WideChar* WStrCopy(WideChar* dest, const WideChar* source);
WideChar* WStrLCopy(WideChar* dest, const WideChar* source, Cardinal maxLen);
WideChar* WStrPCopy(WideChar* dest, const WideString& source);
WideChar* WStrPLCopy(WideChar* dest, const WideString& source, Cardinal maxLen);
WideChar* WStrECopy(WideChar* dest, const WideChar* source);
WideChar* WStrCat(WideChar* dest, const WideChar* source);
// Appends at most maxLen - WStrLen(dest) units; a dest already maxLen units long or longer is
// left unchanged.
WideChar* WStrLCat(WideChar* dest, const WideChar* source, Cardinal maxLen);
const WideChar* WStrScan(const WideChar* text, WideChar c);
const WideChar* WStrRScan(const WideChar* text, WideChar c);
const WideChar* WStrPos(const WideChar* text, const WideChar* subText);
// Locale comparisons: -1 less, 0 equal, 1 greater (-2 when the comparison fails).
int WStrComp(const WideChar* text1, const WideChar* text2);
int WStrIComp(const WideChar* text1, const WideChar* text2);
int WStrLComp(const WideChar* text1, const WideChar* text2, Cardinal maxLen);
int WStrLIComp(const WideChar* text1, const WideChar* text2, Cardinal maxLen);
int Ukt_WStrComp(const WideChar* text1, const WideChar* text2);
const WideChar* Ukt_WStrPos(const WideChar* text, const WideChar* subText);
WideChar* WStrLower(WideChar* text);
WideChar* WStrUpper(WideChar* text);
WideString WStrPas(const WideChar* text);
// Address of the string's last unit; null for an empty string.
const WideChar* WideLastChar(const WideString& s);
WideString WideQuotedStr(const WideString& s, WideChar quote);
// Reads the quoted text at p (doubled quotes become one) and moves p past its closing quote, or to
// the terminator when there is none; a p not at a quote gives "" and stays.
WideString WideExtractQuotedStr(const WideChar*& p, WideChar quote);
WideString WideDequotedStr(const WideString& s, WideChar quote);
