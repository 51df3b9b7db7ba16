// INI files with wide section names, key names, values and file names: the typed readers and
// writers of the common base, the profile-style file looked at on every call, the
// in-memory file written back on request, and the hashed lists behind the in-memory file.
#pragma once

#include "controls/unicode/Uktclasses.h"

#include <vector>

class TUktCustomIniFile : public TObject {
public:
    explicit TUktCustomIniFile(const WideString& fileName) : FFileName(fileName) {}

    const WideString& GetFileName() const { return FFileName; }
    const WideString& FileName() const { return FFileName; }

    virtual bool SectionExists(const WideString& section);
    virtual bool ValueExists(const WideString& section, const WideString& ident);

    virtual WideString ReadString(const WideString& section, const WideString& ident, const WideString& defaultValue) = 0;
    virtual void WriteString(const WideString& section, const WideString& ident, const WideString& value) = 0;
    // "0x1F" and "0X1f" read as hexadecimal, as does "$1F".
    virtual int ReadInteger(const WideString& section, const WideString& ident, int defaultValue);
    virtual void WriteInteger(const WideString& section, const WideString& ident, int value);
    virtual bool ReadBool(const WideString& section, const WideString& ident, bool defaultValue);
    virtual void WriteBool(const WideString& section, const WideString& ident, bool value);
    // Adds the bytes of the hexadecimal value at the stream's position; returns how many.
    virtual int ReadBinaryStream(const WideString& section, const WideString& name, TStream* value);
    virtual TDateTime ReadDate(const WideString& section, const WideString& name, TDateTime defaultValue);
    virtual TDateTime ReadDateTime(const WideString& section, const WideString& name, TDateTime defaultValue);
    virtual double ReadFloat(const WideString& section, const WideString& name, double defaultValue);
    virtual TDateTime ReadTime(const WideString& section, const WideString& name, TDateTime defaultValue);
    virtual void WriteBinaryStream(const WideString& section, const WideString& name, TStream* value);
    virtual void WriteDate(const WideString& section, const WideString& name, TDateTime value);
    virtual void WriteDateTime(const WideString& section, const WideString& name, TDateTime value);
    virtual void WriteFloat(const WideString& section, const WideString& name, double value);
    virtual void WriteTime(const WideString& section, const WideString& name, TDateTime value);
    virtual void ReadSection(const WideString& section, TUktStrings* strings) = 0;
    virtual void ReadSections(TUktStrings* strings) = 0;
    virtual void ReadSectionValues(const WideString& section, TUktStrings* strings) = 0;
    virtual void EraseSection(const WideString& section) = 0;
    virtual void DeleteKey(const WideString& section, const WideString& ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    WideString FFileName;
};

// The profile file: every call looks at the file (and parses it again when it changed), every
// change writes it back whole (atomically, in
// the encoding it had: UTF-16 with its mark, UTF-8 with its signature, or the ANSI code page; a new
// file is UTF-16LE with the mark FF FE). Section and key names compare without regard to case; the
// first section of a name and the first key of a name count; names and values are trimmed and one
// pair of enclosing quotes is taken off a value; lines starting with ";" are comments; a value is
// read to at most 2047 characters. A header line must be "[name]" (a comment may follow); any other
// line starting with "[" ends the section above it, as in the 8-bit INI files. A change keeps the
// bytes of every line it does not touch (bytes that do not decode and the odd last byte of a UTF-16
// file included), holds the folder's file lock from read to write, and refuses a section, key or
// value that would break the file (EIniFileException "Unable to write to %s").
class TUktIniFile : public TUktCustomIniFile {
public:
    explicit TUktIniFile(const WideString& fileName);
    ~TUktIniFile() override;

    WideString ReadString(const WideString& section, const WideString& ident, const WideString& defaultValue) override;
    void WriteString(const WideString& section, const WideString& ident, const WideString& value) override;
    bool SectionExists(const WideString& section) override;
    bool ValueExists(const WideString& section, const WideString& ident) override;
    void ReadSection(const WideString& section, TUktStrings* strings) override;
    void ReadSections(TUktStrings* strings) override;
    void ReadSectionValues(const WideString& section, TUktStrings* strings) override;
    void EraseSection(const WideString& section) override;
    void DeleteKey(const WideString& section, const WideString& ident) override;
    // Every change is on disk when its call returns, so there is nothing to flush.
    void UpdateFile() override;

    // The code page of a file without a byte-order mark (an 8-bit file); 0, the default, for the
    // process code page. Lines a write does not change keep their bytes whatever the page.
    Cardinal GetCodePage() const { return FCodePage; }
    void SetCodePage(Cardinal codePage);

private:
    struct TProfileCache;
    Cardinal CodePageOf8BitFile() const;
    Cardinal FCodePage = 0;
    // The parsed file, reused while the file keeps its identity, size and times.
    const TProfileCache& Profile();
    std::unique_ptr<TProfileCache> FCache;
};

class TUktStringHash : public TObject {
public:
    explicit TUktStringHash(Cardinal size = 256);

    void Add(const WideString& key, int value);
    void Clear();
    bool Modify(const WideString& key, int value);
    void Remove(const WideString& key);
    int ValueOf(const WideString& key) const;

protected:
    virtual Cardinal HashOf(const WideString& key) const;

private:
    struct TUktHashItem {
        WideString Key;
        int Value;
    };
    // Each bucket's chain, its head at the back.
    std::vector<std::vector<TUktHashItem>> FBuckets;
};

class TUktHashedStringList : public TUktStringList {
public:
    ~TUktHashedStringList() override;

    int IndexOf(const WideString& s) const override;
    int IndexOfName(const WideString& name) const override;

protected:
    void Changed() override;

private:
    void UpdateValueHash() const;
    void UpdateNameHash() const;

    mutable std::unique_ptr<TUktStringHash> FValueHash;
    mutable std::unique_ptr<TUktStringHash> FNameHash;
    mutable bool FValueHashValid = false;
    mutable bool FNameHashValid = false;
};

class TUktMemIniFile : public TUktCustomIniFile {
public:
    explicit TUktMemIniFile(const WideString& fileName);
    ~TUktMemIniFile() override;

    void Clear();
    void GetStrings(Uktwidestrings::TWideStrings* list);
    void SetStrings(Uktwidestrings::TWideStrings* list);
    void Rename(const WideString& fileName, bool reload);
    bool GetCaseSensitive() const;
    void SetCaseSensitive(bool value);

    WideString ReadString(const WideString& section, const WideString& ident, const WideString& defaultValue) override;
    void WriteString(const WideString& section, const WideString& ident, const WideString& value) override;
    void ReadSection(const WideString& section, TUktStrings* strings) override;
    void ReadSections(TUktStrings* strings) override;
    void ReadSectionValues(const WideString& section, TUktStrings* strings) override;
    void EraseSection(const WideString& section) override;
    void DeleteKey(const WideString& section, const WideString& ident) override;
    // Writes the file as UTF-16LE with the mark FF FE.
    void UpdateFile() override;

private:
    TUktHashedStringList* AddSection(const WideString& section);
    TUktHashedStringList* SectionAt(int index) const;
    void LoadValues();

    std::unique_ptr<TUktHashedStringList> FSections;
};
