// The registry of database drivers.

#include "framework/data/DbDriver.h"

#include <mutex>

// Defined by the SQLite driver unit; registered on first use so that linking the static library
// never drops it.
std::shared_ptr<TDbDriver> CreateSqliteDriver();

namespace {

struct TDriverRegistry {
    std::mutex Lock;
    std::vector<std::shared_ptr<TDbDriver>> Drivers;
};

TDriverRegistry& Registry()
{
    static TDriverRegistry registry;
    static std::once_flag builtIn;
    std::call_once(builtIn, [] { registry.Drivers.push_back(CreateSqliteDriver()); });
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
