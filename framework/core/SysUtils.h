// The run-time library: exceptions, text and number conversions, date-times, files and paths.
#pragma once

#include "framework/core/Types.h"

#include <exception>

// Base of every failure the framework and the system raise. The message is 8-bit text in the
// process code page (UTF-8 by default).
class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : FMessage(message) {}
    Exception(const AnsiString& message, int helpContext) : FMessage(message), FHelpContext(helpContext) {}
    ~Exception() override = default;

    const AnsiString& Message() const { return FMessage; }
    void SetMessage(const AnsiString& message) { FMessage = message; }
    int HelpContext() const { return FHelpContext; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
    int FHelpContext = 0;
};

#define VD_DECLARE_EXCEPTION(Name, Base)  \
    class Name : public Base {            \
    public:                               \
        using Base::Base;                 \
    }

VD_DECLARE_EXCEPTION(EAbort, Exception);
VD_DECLARE_EXCEPTION(EConvertError, Exception);
VD_DECLARE_EXCEPTION(EListError, Exception);
VD_DECLARE_EXCEPTION(EStringListError, Exception);
VD_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VD_DECLARE_EXCEPTION(EOutOfResources, Exception);
VD_DECLARE_EXCEPTION(EOutOfMemory, Exception);
VD_DECLARE_EXCEPTION(EInvalidPointer, Exception);
VD_DECLARE_EXCEPTION(EInvalidCast, Exception);
VD_DECLARE_EXCEPTION(EIntError, Exception);
VD_DECLARE_EXCEPTION(EDivByZero, EIntError);
VD_DECLARE_EXCEPTION(ERangeError, EIntError);
VD_DECLARE_EXCEPTION(EIntOverflow, EIntError);
VD_DECLARE_EXCEPTION(EMathError, Exception);
VD_DECLARE_EXCEPTION(EInvalidOp, EMathError);
VD_DECLARE_EXCEPTION(EZeroDivide, EMathError);
VD_DECLARE_EXCEPTION(EOverflow, EMathError);
VD_DECLARE_EXCEPTION(EUnderflow, EMathError);
VD_DECLARE_EXCEPTION(EInOutError, Exception);
VD_DECLARE_EXCEPTION(EOSError, Exception);
VD_DECLARE_EXCEPTION(EStreamError, Exception);
VD_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VD_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VD_DECLARE_EXCEPTION(EReadError, EStreamError);
VD_DECLARE_EXCEPTION(EWriteError, EStreamError);
VD_DECLARE_EXCEPTION(EComponentError, Exception);
VD_DECLARE_EXCEPTION(EThread, Exception);
VD_DECLARE_EXCEPTION(EVariantError, Exception);
VD_DECLARE_EXCEPTION(EPropertyError, Exception);
VD_DECLARE_EXCEPTION(EIniFileException, Exception);
VD_DECLARE_EXCEPTION(ERegistryException, Exception);
VD_DECLARE_EXCEPTION(EPrinter, Exception);
VD_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VD_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
VD_DECLARE_EXCEPTION(EDatabaseError, Exception);
VD_DECLARE_EXCEPTION(ENotSupported, Exception);

// Raises the silent exception that unwinds an operation without a message box.
[[noreturn]] void Abort();

// Text helpers other units of the core rely on (the rest of the run-time library is declared below
// them by the unit that implements it).
int CompareStr(const AnsiString& s1, const AnsiString& s2);
int CompareText(const AnsiString& s1, const AnsiString& s2);
int AnsiCompareStr(const AnsiString& s1, const AnsiString& s2);
int AnsiCompareText(const AnsiString& s1, const AnsiString& s2);
bool SameText(const AnsiString& s1, const AnsiString& s2);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString IntToStr(Int64 value);
int StrToInt(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int defaultValue);
bool TryStrToInt(const AnsiString& s, int& value);
Int64 StrToInt64(const AnsiString& s);
Int64 StrToInt64Def(const AnsiString& s, Int64 defaultValue);
bool TryStrToInt64(const AnsiString& s, Int64& value);
bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& directory);
