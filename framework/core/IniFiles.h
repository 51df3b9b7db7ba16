// 8-bit INI files: sections of key=value lines. TIniFile answers from the file as it is on disk and
// writes every change at once; TMemIniFile keeps the file in memory until UpdateFile.
//
// Sections and keys are found without regard to case and keep the case they were written with. A
// section header that occurs again later adds its lines to the first one; of two equal keys the first
// counts. Lines starting with ";" are comments. A line that is neither a header, a comment nor
// key=value is skipped on reading and kept as it stands on writing; the keys under a damaged header
// belong to no section. A missing file reads as empty. Files are replaced whole and durably
// (WriteFileAtomically), and they keep their line breaks (CR LF for new files). Both classes read a
// value alike: blanks around it and one pair of enclosing quotes are taken off.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"

#include <memory>

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const AnsiString& fileName) : FFileName(fileName) {}

    const AnsiString& FileName() const { return FFileName; }
    const AnsiString& GetFileName() const { return FFileName; }

    // True when the section holds at least one key.
    bool SectionExists(const AnsiString& section);
    bool ValueExists(const AnsiString& section, const AnsiString& ident);

    virtual AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue) = 0;
    virtual void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) = 0;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else gives the default.
    virtual int ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue);
    virtual void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    // An integer other than 0 is true; written as "1" and "0".
    virtual bool ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue);
    virtual void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    // The value as two upper-case hexadecimal digits per byte. Reading appends the bytes to the stream
    // at its position and returns their number (0 for an empty or malformed value).
    virtual int ReadBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value);
    virtual void WriteBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value);
    // The current format settings; an empty or unreadable value gives the default.
    virtual TDateTime ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue);
    virtual TDateTime ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue);
    virtual double ReadFloat(const AnsiString& section, const AnsiString& ident, double defaultValue);
    virtual TDateTime ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue);
    virtual void WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value);
    virtual void WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value);
    virtual void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);
    virtual void WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value);

    // The keys of a section, the section names, and the section's key=value lines, each replacing
    // the list's content.
    virtual void ReadSection(const AnsiString& section, TStrings* strings) = 0;
    virtual void ReadSections(TStrings* strings) = 0;
    virtual void ReadSectionValues(const AnsiString& section, TStrings* strings) = 0;
    virtual void EraseSection(const AnsiString& section) = 0;
    virtual void DeleteKey(const AnsiString& section, const AnsiString& ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    AnsiString FFileName;
};

class TIniDocument;

// Reads answer from the file as it is on disk: the file is read again whenever it changed since this
// object last read or wrote it (reading many keys of an unchanged file costs one read). Every change
// rewrites it at once, holding the folder's file lock from the read to the write, so processes changing
// different keys lose nothing. Failures to write raise EIniFileException "Unable to write to %s".
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const AnsiString& fileName);
    ~TIniFile() override;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    // Changes are on disk already.
    void UpdateFile() override;
    // Changes made from BeginUpdate to the matching EndUpdate reach the file in one replacement, made by
    // the outermost EndUpdate, and the folder's file lock is held all the while, so no other writer comes
    // between; a program stopped half-way leaves the file as it was. CancelUpdate, or the object freed
    // while updating, drops them. EndUpdate raises EIniFileException when the file cannot be written.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

private:
    struct TCache;
    TIniDocument& Current();
    void Save();
    // After a change: written at once, or kept for the update's end.
    void Changed();

    std::unique_ptr<TCache> FCache;
    int FUpdateCount = 0;
    bool FUpdateChanged = false;
    std::unique_ptr<TFileUpdateLock> FUpdateLock;
};

// The file is read by the constructor; changes reach the disk through UpdateFile only, which
// raises EFCreateError when the file cannot be written.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const AnsiString& fileName);
    ~TMemIniFile() override;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    void UpdateFile() override;

    void Clear();
    // The file's lines as they would be written, appended to the list.
    void GetStrings(TStrings* list);
    // Replaces the content by the lines of list.
    void SetStrings(TStrings* list);
    // A new file name; reload reads that file in place of the current content.
    void Rename(const AnsiString& fileName, bool reload);

private:
    void LoadValues();

    std::unique_ptr<TIniDocument> FDocument;
};
