// The generic check of the published-property tables (framework/core/Published.h), one test body for
// every component class: a test program includes this header once and instantiates the suite with its
// classes:
//
//     INSTANTIATE_TEST_SUITE_P(Grid, PublishedRoundTrip,
//                              testing::Values(PublishedClass<TVedIvuzedOvuv>("TVedIvuzedOvuv")),
//                              PublishedClassName);
//
// For every row of a class's table: the property set to a value other than its default (and other than
// the new instance's), written, read into a fresh instance and compared. A new instance writes exactly the
// rows whose value differs from the published default (and the always-written ones). A stream with a
// property no row has is refused with EReadError "Property <name> does not exist". Rows the generic
// setter cannot set meaningfully are listed, with their reason, in the class's LeftOut.
#pragma once

#include "framework/core/Published.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

struct TPublishedClass {
    std::string Name;
    // A component, or a value object (a collection item) written and read on its own.
    std::function<std::unique_ptr<TPersistent>()> Make;
    // Property name -> why the generic setter leaves it out.
    std::map<std::string, std::string> LeftOut;
};

template <class C>
TPublishedClass PublishedClass(const std::string& name, std::map<std::string, std::string> leftOut = {})
{
    return TPublishedClass{name, [] { return std::unique_ptr<TPersistent>(new C(nullptr)); }, std::move(leftOut)};
}

inline std::string PublishedClassName(const testing::TestParamInfo<TPublishedClass>& info) { return info.param.Name; }
inline void PrintTo(const TPublishedClass& cls, std::ostream* os) { *os << cls.Name; }

namespace published_check {

inline std::unique_ptr<TMemoryStream> Written(TPersistent* object)
{
    auto stream = std::make_unique<TMemoryStream>();
    if (auto* component = dynamic_cast<TComponent*>(object))
        WriteComponentState(stream.get(), component);
    else {
        TWriter writer(stream.get());
        writer.WriteProperties(object);
    }
    stream->SetPosition(0);
    return stream;
}

inline void ReadInto(TStream* stream, TPersistent* object)
{
    if (auto* component = dynamic_cast<TComponent*>(object))
        ReadComponentState(stream, component);
    else {
        TReader reader(stream);
        reader.ReadProperties(object);
    }
}

// The names of the properties a component writes, in order (a nested value's own names, such as a
// collection item's, not included).
class TNameRecorder : public TWriter {
public:
    using TWriter::TWriter;
    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override
    {
        if (FDepth == 0 && hasData && writeData)
            Names.push_back(name);
        ++FDepth;
        TWriter::DefineProperty(name, readData, writeData, hasData);
        --FDepth;
    }
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override
    {
        if (FDepth == 0 && hasData && writeData)
            Names.push_back(name);
        TWriter::DefineBinaryProperty(name, readData, writeData, hasData);
    }
    std::vector<std::string> Names;

private:
    int FDepth = 0;
};

inline std::vector<std::string> WrittenNames(TPersistent* object)
{
    TMemoryStream stream;
    TNameRecorder writer(&stream);
    writer.WriteProperties(object);
    return writer.Names;
}

// Sets row to a value other than its current one and, where it has one, its published default; attempt
// 0, 1, 2 ... try other values (an integer above the current one, then below it, for a setter that holds
// its range). False when the kind has no generic value (a binary value without a sample) or the attempts
// are used up.
inline bool SetOther(const TPropInfo& row, int attempt)
{
    const auto avoid = [&row](Int64 v, Int64 start) { return v == start || (row.Stored.IsDefault() && v == row.Stored.Default()); };
    switch (row.Kind) {
    case TPropKind::Integer: {
        if (attempt > 3)
            return false;
        const Int64 start = row.GetInt();
        const Int64 step = attempt % 2 == 0 ? 1 : -1;
        Int64 v = row.Idents && attempt == 0 ? 0x00123456 : start + step * (1 + attempt / 2);
        while (avoid(v, start))
            v += step;
        row.SetInt(v);
        return true;
    }
    case TPropKind::Boolean:
        if (attempt > 0)
            return false;
        row.SetInt(row.GetInt() ? 0 : 1);
        return true;
    case TPropKind::Enumeration: {
        const Int64 n = static_cast<Int64>(row.Names.size()), start = row.GetInt();
        if (attempt >= n - 1)
            return false;
        Int64 v = (start + 1 + attempt) % n;
        if (avoid(v, start)) {
            if (attempt + 1 >= n - 1)
                return false;
            v = (v + 1) % n;
        }
        row.SetInt(v);
        return true;
    }
    case TPropKind::Set: {
        if (attempt >= static_cast<int>(row.Names.size()))
            return false;
        const Int64 start = row.GetInt();
        Int64 v = start ^ (Int64(1) << attempt);
        if (avoid(v, start))
            v = start ^ (Int64(1) << ((attempt + 1) % static_cast<int>(row.Names.size())));
        row.SetInt(v);
        return true;
    }
    case TPropKind::String: {
        if (attempt > 0)
            return false;
        const AnsiString start = row.GetText();
        row.SetText(start.empty() ? AnsiString("Sample") : start + "1");
        return true;
    }
    case TPropKind::WideString:
        if (attempt > 0)
            return false;
        row.SetWide(row.GetWide() + u"Sample \u00e9\u4e2d");
        return true;
    case TPropKind::Float:
        if (attempt > 1)
            return false;
        row.SetFloat(row.GetFloat() + (attempt == 0 ? 1.25 : -1.25));
        return true;
    case TPropKind::Binary:
        if (!row.Sample || attempt > 0)
            return false;
        row.SetText(row.Sample());
        return true;
    case TPropKind::Strings:
        if (attempt > 0)
            return false;
        row.List->Add("alpha");
        row.List->Add("beta");
        return true;
    case TPropKind::Collection:
        if (attempt > 0)
            return false;
        // Inside an update, as a reader adds items: a collection may look at the new item only once
        // it is whole.
        row.Items->BeginUpdate();
        row.Items->Add();
        row.Items->EndUpdate();
        return true;
    case TPropKind::Reference: return false;
    }
    return false;
}

inline std::string Describe(const TPropInfo& row)
{
    switch (row.Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set: return std::to_string(row.GetInt());
    case TPropKind::Float: return std::to_string(row.GetFloat());
    case TPropKind::String: return "\"" + row.GetText() + "\"";
    case TPropKind::WideString: return "\"" + WideToUtf8(row.GetWide()) + "\"";
    case TPropKind::Binary: return std::to_string(row.GetText().size()) + " bytes";
    case TPropKind::Strings: return "[" + row.List->GetCommaText() + "]";
    case TPropKind::Collection: return std::to_string(row.Items->Count()) + " items";
    case TPropKind::Reference: return row.GetRef() ? row.GetRef()->GetName() : std::string("nil");
    }
    return {};
}

}  // namespace published_check

class PublishedRoundTrip : public testing::TestWithParam<TPublishedClass> {};

TEST_P(PublishedRoundTrip, ANewInstanceWritesExactlyWhatDiffersFromThePublishedDefaults)
{
    // Values a class stores its own way (hand-written lines) are not rows and not looked at here.
    std::unique_ptr<TPersistent> fresh = GetParam().Make();
    const TPropTable rows = PublishedProperties(fresh.get());
    std::set<std::string> expected;
    for (const TPropInfo& row : rows)
        if (PublishedValueStored(row))
            expected.insert(row.Name);
    std::set<std::string> written;
    for (const std::string& name : published_check::WrittenNames(fresh.get()))
        if (FindPublished(rows, name))
            written.insert(name);
    EXPECT_EQ(written, expected);
}

TEST_P(PublishedRoundTrip, EveryPublishedPropertyComesBackFromTheStream)
{
    const TPublishedClass& cls = GetParam();
    std::unique_ptr<TPersistent> probe = cls.Make();
    const TPropTable rows = PublishedProperties(probe.get());
    int checked = 0, references = 0;
    for (const TPropInfo& probeRow : rows) {
        if (cls.LeftOut.count(probeRow.Name))
            continue;
        // A reference names another component of the form; there is none of the class it takes here.
        if (probeRow.Kind == TPropKind::Reference) {
            ++references;
            continue;
        }
        SCOPED_TRACE(cls.Name + "." + probeRow.Name);
        try {
            std::unique_ptr<TPersistent> source;
            const TPropInfo* row = nullptr;
            TPropTable sourceRows;
            std::unique_ptr<TPersistent> untouched = cls.Make();
            const TPropTable untouchedRows = PublishedProperties(untouched.get());
            const TPropInfo* start = FindPublished(untouchedRows, probeRow.Name);
            bool moved = false;
            for (int attempt = 0; !moved; ++attempt) {
                source = cls.Make();
                sourceRows = PublishedProperties(source.get());
                row = FindPublished(sourceRows, probeRow.Name);
                ASSERT_NE(row, nullptr);
                // A setter that refuses a value with an error is given the next one.
                bool tried = false;
                try {
                    tried = published_check::SetOther(*row, attempt);
                } catch (const Exception&) {
                    continue;
                }
                if (!tried)
                    break;
                moved = !SamePublishedValue(*row, *start) && PublishedValueStored(*row);
            }
            ASSERT_TRUE(moved) << "the setter keeps " << published_check::Describe(*row);

            std::unique_ptr<TMemoryStream> stream = published_check::Written(source.get());
            std::unique_ptr<TPersistent> target = cls.Make();
            published_check::ReadInto(stream.get(), target.get());
            const TPropTable targetRows = PublishedProperties(target.get());
            const TPropInfo* read = FindPublished(targetRows, row->Name);
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(SamePublishedValue(*row, *read))
                << "wrote " << published_check::Describe(*row) << ", read " << published_check::Describe(*read);
            ++checked;
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message();
        }
    }
    std::printf("[ published ] %s: %d properties round-trip, %d references and %d others left out\n",
                cls.Name.c_str(), checked, references, static_cast<int>(cls.LeftOut.size()));
}

TEST_P(PublishedRoundTrip, AnUnknownPropertyIsAClearError)
{
    std::unique_ptr<TPersistent> source = GetParam().Make();
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.DefineProperty("NoSuchProperty", nullptr, [](TWriter* w) { w->WriteInteger(7); }, true);
    writer.WriteProperties(source.get());
    stream.SetPosition(0);
    std::unique_ptr<TPersistent> target = GetParam().Make();
    try {
        published_check::ReadInto(&stream, target.get());
        FAIL() << "read without an error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.Message()), "Property NoSuchProperty does not exist");
    }
}
