// Number helpers of the run-time library: the framework's rounding rules and range checks.
#include "framework/core/MathUtils.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace {

// The largest double below 2^63: beyond it an Int64 cannot hold the result.
constexpr double Int64Limit = 9223372036854775808.0;

// Casting a double that an Int64 cannot hold is undefined behaviour in C++, so the range is tested
// first. NaN needs its own test because it compares false with both limits; exactly -2^63 passes.
Int64 ToInt64(double whole)
{
    if (std::isnan(whole) || whole >= Int64Limit || whole < -Int64Limit)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<Int64>(whole);
}

}  // namespace

Int64 Round(double value)
{
    // Working up from the floor keeps diff at 0 or more for negative values too: -2.5 has floor -3
    // and diff 0.5, and as -3 is odd the result is -2. fmod keeps the sign (-1 here), hence the
    // test against 0 rather than 1.
    const double floor = std::floor(value);
    const double diff = value - floor;
    double whole = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0))
        whole = floor + 1;
    return ToInt64(whole);
}

Int64 Trunc(double value)
{
    return ToInt64(std::trunc(value));
}

double Frac(double value)
{
    return value - std::trunc(value);
}

double Int(double value)
{
    return std::trunc(value);
}

Int64 Ceil(double value)
{
    return ToInt64(std::ceil(value));
}

Int64 Floor(double value)
{
    return ToInt64(std::floor(value));
}

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }
Int64 Min(Int64 a, Int64 b) { return a < b ? a : b; }
Int64 Max(Int64 a, Int64 b) { return a > b ? a : b; }
// If either argument is NaN the comparison is false and b is returned; Max behaves alike.
double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }

bool InRange(int value, int low, int high) { return value >= low && value <= high; }
bool InRange(Int64 value, Int64 low, Int64 high) { return value >= low && value <= high; }
bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// The low bound wins when the bounds are crossed, as the framework's EnsureRange does.
int EnsureRange(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

Int64 EnsureRange(Int64 value, Int64 low, Int64 high)
{
    return value < low ? low : (value > high ? high : value);
}

// NaN fails both comparisons and comes back unchanged.
double EnsureRange(double value, double low, double high)
{
    return value < low ? low : (value > high ? high : value);
}

bool SameValue(double a, double b, double epsilon)
{
    // The tolerance scales with the smaller magnitude but never drops below 1e-12: for values near
    // 1000000 it is about 1e-6.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return a > b ? a - b <= epsilon : b - a <= epsilon;
}

bool IsZero(double value, double epsilon)
{
    return std::fabs(value) <= (epsilon == 0 ? 1e-12 : epsilon);
}

namespace {

// Guards the generator's state, which every draw and reseeding changes; callers of Generator hold
// it.
std::mutex gRandomLock;
std::mt19937& Generator()
{
    static std::mt19937 generator(0);
    return generator;
}

}  // namespace

void Randomize()
{
    std::lock_guard<std::mutex> lock(gRandomLock);
    Generator().seed(std::random_device{}());
}

void SetRandSeed(Cardinal seed)
{
    std::lock_guard<std::mutex> lock(gRandomLock);
    Generator().seed(seed);
}

int Random(int range)
{
    // The distribution below requires its upper bound, range - 1, not to be less than 0.
    if (range <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(gRandomLock);
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

double Random()
{
    std::lock_guard<std::mutex> lock(gRandomLock);
    // 53 random bits over 2^53: strictly below 1, unlike some generate_canonical versions.
    const double high = static_cast<double>(Generator()() >> 5);
    const double low = static_cast<double>(Generator()() >> 6);
    // high has 27 bits and low 26; multiplying by 2^26 puts high above low, so the sum stays below
    // 2^53 and is exact in a double.
    return (high * 67108864.0 + low) / 9007199254740992.0;
}
