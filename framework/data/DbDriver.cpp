// The registry of database drivers.

#include "framework/data/DbDriver.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <mutex>
#include <string_view>

// Defined by the SQLite driver unit; registered on first use so that linking the static library
// never drops it.
std::shared_ptr<TDbDriver> CreateSqliteDriver();
// The read-only driver of legacy Jet files, registered as "Jet".
std::shared_ptr<TDbDriver> CreateJetDriver();

namespace {

struct TDriverRegistry {
    std::mutex Lock;
    std::vector<std::shared_ptr<TDbDriver>> Drivers;
};

TDriverRegistry& Registry()
{
    static TDriverRegistry registry;
    static std::once_flag builtIn;
    std::call_once(builtIn, [] { registry.Drivers.push_back(CreateSqliteDriver());
                                   registry.Drivers.push_back(CreateJetDriver()); });
    return registry;
}

} // namespace

void RegisterDbDriver(std::shared_ptr<TDbDriver> driver)
{
    if (!driver)
        return;
    TDriverRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    for (auto& existing : registry.Drivers) {
        if (SameText(existing->Name(), driver->Name())) {
            existing = std::move(driver);
            return;
        }
    }
    registry.Drivers.push_back(std::move(driver));
}

std::shared_ptr<TDbDriver> FindDbDriver(const AnsiString& name)
{
    TDriverRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    for (const auto& driver : registry.Drivers)
        if (SameText(driver->Name(), name))
            return driver;
    return nullptr;
}

std::shared_ptr<TDbDriver> DefaultDbDriver()
{
    return FindDbDriver("SQLite");
}

std::shared_ptr<TDbDriver> DbDriverForFile(const AnsiString& fileName)
{
    // The header is read without waiting on what is no file; such a name is refused here.
    int error = 0;
    const int fd = FileOpen(fileName, 0, error);
    if (error == ErrorNotRegularFile)
        throw EDbEngineError("Not a regular file (" + fileName + ")", 0);
    char header[19] = {};
    const int read = fd < 0 ? 0 : FileRead(fd, header, sizeof header);
    FileClose(fd);
    const std::string_view kind(header + 4, static_cast<size_t>(std::max(0, read - 4)));
    if (kind == "Standard Jet DB" || kind == "Standard ACE DB")
        return FindDbDriver("Jet");
    return DefaultDbDriver();
}
