// Number helpers of the run-time library: the framework's rounding rules and range checks.
#pragma once

#include "framework/core/Types.h"

// Rounds to the nearest integer, a half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as
// the framework's Round does; pixel arithmetic in the controls depends on that.
// NaN or a value outside the Int64 range raises EInvalidOp.
Int64 Round(double value);
// Towards zero; NaN or out of range raises EInvalidOp.
Int64 Trunc(double value);
// The fraction with the value's sign (Frac(-1.25) = -0.25), and the whole part as a double.
double Frac(double value);
double Int(double value);
// Towards plus and minus infinity.
Int64 Ceil(double value);
Int64 Floor(double value);

int Min(int a, int b);
int Max(int a, int b);
Int64 Min(Int64 a, Int64 b);
Int64 Max(Int64 a, Int64 b);
double Min(double a, double b);
double Max(double a, double b);
bool InRange(int value, int low, int high);
bool InRange(Int64 value, Int64 low, Int64 high);
bool InRange(double value, double low, double high);
int EnsureRange(int value, int low, int high);
Int64 EnsureRange(Int64 value, Int64 low, Int64 high);
double EnsureRange(double value, double low, double high);
// Equal within epsilon; epsilon 0 picks one from the magnitude of the values.
bool SameValue(double a, double b, double epsilon = 0);
bool IsZero(double value, double epsilon = 0);

// The run-time's pseudo-random numbers: one process-wide generator, seeded with a fixed value until
// Randomize or SetRandSeed, so a run can be repeated.
void Randomize();
void SetRandSeed(Cardinal seed);
// 0 .. range - 1 (0 when range <= 0).
int Random(int range);
// [0, 1).
double Random();
