// Test helpers: a scratch folder per test, a fixed application clock, a fresh database file.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A folder that exists for one test and is removed with everything in it afterwards.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            FPath = base / ("vd-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                            std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" + std::to_string(attempt));
            if (std::filesystem::create_directory(FPath))
                break;
        }
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    AnsiString Path() const { return FPath.string(); }
    AnsiString File(const AnsiString& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Now() returns what the test sets.
class TFixedClock {
public:
    explicit TFixedClock(TDateTime now)
    {
        Current() = now;
        SetNowFunction([] { return Current(); });
    }
    ~TFixedClock() { SetNowFunction(nullptr); }
    void Set(TDateTime now) { Current() = now; }
    void Advance(double seconds) { Current() += seconds / SecsPerDay; }

private:
    static TDateTime& Current()
    {
        static TDateTime now = 0;
        return now;
    }
};

// A new database with the system's schema and a connection open on it.
class TDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVapordeckProcedures();
        CreateVapordeckDatabase(DatabaseFile());
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString(VapordeckConnectionString(Folder.Path()));
        Connection->Open();
    }

    AnsiString DatabaseFile() const { return VapordeckDatabasePath(Folder.Path()); }

    std::unique_ptr<TADOQuery> Query(const AnsiString& sql)
    {
        auto query = std::make_unique<TADOQuery>(nullptr);
        query->SetConnection(Connection.get());
        query->GetSQL()->SetText(sql);
        return query;
    }

    // The single value of a one-row, one-column query.
    TDbValue Scalar(const AnsiString& sql)
    {
        auto query = Query(sql);
        query->Open();
        return query->GetFields()->GetField(0)->GetValue();
    }

    TScratchFolder Folder;
    std::unique_ptr<TADOConnection> Connection;
};
