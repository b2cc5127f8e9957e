// Errors of the distribution library: the argument errors (EArgumentError with its
// message ids and texts), the arithmetic faults (EMathError) and the guard that reads them
// from the IEEE flags.
//
// How floating-point faults are detected and raised
// -------------------------------------------------
// An invalid operation, a division by zero or an overflow abandons the
// computation with EMathError (which names the fault); no routine returns an
// infinity or a not-a-number. Underflow and inexact results are not faults.
// The library does not trap; it tests the sticky IEEE flags instead:
//   1. Every public routine that does floating-point work opens a
//      `tFloatGuard guard;` first. The guard saves the caller's flags and
//      clears FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW; its destructor puts the
//      caller's flags back, so routines nest and a fault raised inside leaves
//      nothing raised behind once its EMathError has passed.
//   2. Before returning, the routine ends with `return guard.Return(result);`
//      which throws EMathError when a fault flag is raised or the result is
//      not finite, and returns the result otherwise (guard.Check does the same
//      where more work follows).
//   3. Every loop that compares against a tolerance makes sure on each pass
//      (or every so many passes) that a not-a-number or an infinity ends it
//      with EMathError instead of spinning forever: the series and continued
//      fractions test their value and call `CheckFinite(x)` once it is not
//      finite (reading the flags on every pass would cost more than the pass),
//      other loops call `CheckFaults()`; a fault that leaves the value finite
//      is raised by the closing guard.Check.
//   4. Operations taking a point x (Density, Cdf, ...) start with
//      RejectNaN(x): a not-a-number point is an invalid operation.
//   5. A real is converted to a 32-bit integer only through FloorInt or
//      TruncateInt, which raise EMathError(Overflow) outside the int32 range
//      and EMathError(InvalidOperation) for a not-a-number: never UB.
//   6. A computation that calls the routines many times over (the limit
//      search) may open a tFaultScope instead: while it is open on a thread,
//      the guards and CheckFaults of the routines it calls leave the flags
//      unread (each read waits for the pending floating-point work, and a
//      search made some ninety of them), a not-a-number or an infinity still
//      ends them at once through CheckFinite, and the scope's Return reads
//      the flags once for everything computed under it.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "KernelConstants.h"

namespace stats {

// ---------------------------------------------------------------------------
// Argument errors
// ---------------------------------------------------------------------------

// Names one argument condition. For parameter i (1..3) the ids are
// 4i + 1297 (greater than), 4i + 1298 (at least), 4i + 1299 (less than),
// 4i + 1300 (whole number required).
using ArgumentMessageId = int32_t;

inline constexpr ArgumentMessageId IdGreaterThan(int i) { return 4 * i + 1297; }
inline constexpr ArgumentMessageId IdAtLeast(int i) { return 4 * i + 1298; }
inline constexpr ArgumentMessageId IdLessThan(int i) { return 4 * i + 1299; }
inline constexpr ArgumentMessageId IdWholeNumber(int i) { return 4 * i + 1300; }
inline constexpr ArgumentMessageId IdAtMost = 1315;             // probability of a quantile
inline constexpr ArgumentMessageId IdArgumentTooLarge = 1361;   // IncompleteGammaP argument above HugeValue
inline constexpr ArgumentMessageId IdNoMean = 1362;             // mean does not exist
inline constexpr ArgumentMessageId IdNoVariance = 1363;         // variance does not exist

// Text registered for an id ("" when none is registered).
std::string ArgumentMessageText(ArgumentMessageId id);

// The library's exception for arguments and parameters outside their bounds.
class EArgumentError : public std::invalid_argument {
public:
    EArgumentError(ArgumentMessageId id, const std::string& message);
    ArgumentMessageId Id() const noexcept { return id_; }

private:
    ArgumentMessageId id_;
};

// ---------------------------------------------------------------------------
// Arithmetic faults
// ---------------------------------------------------------------------------

enum class tMathFault { InvalidOperation, DivisionByZero, Overflow };

// The library's arithmetic exception.
class EMathError : public std::runtime_error {
public:
    explicit EMathError(tMathFault fault);
    tMathFault Fault() const noexcept { return fault_; }

private:
    tMathFault fault_;
};

// Throws EMathError when FE_INVALID, FE_DIVBYZERO or FE_OVERFLOW is raised
// (checked in that order). Leaves the flags as they are.
void CheckFaults();

// CheckFaults(), then throws for a non-finite x (NaN: invalid operation,
// infinity: overflow); returns x.
real CheckFinite(real x);

// Throws EMathError(InvalidOperation) for a not-a-number argument (which
// no comparison would catch); returns x. Infinities pass.
real RejectNaN(real x);

namespace detail {
// Open tFaultScopes on this thread.
extern thread_local int OpenFaultScopes;
}  // namespace detail

// Saves and clears the caller's fault flags; restores them on destruction. Under an open
// tFaultScope it does nothing with the flags (the scope has cleared them, and reads them).
class tFloatGuard {
public:
    tFloatGuard() noexcept;
    ~tFloatGuard();
    tFloatGuard(const tFloatGuard&) = delete;
    tFloatGuard& operator=(const tFloatGuard&) = delete;

    // Throws EMathError for a raised fault flag or a non-finite result.
    real Check(real result) const { return CheckFinite(result); }

    // Check for the routine's last step, `return guard.Return(result);`: the flags it read
    // are then known to be clear, so that the destruction, with nothing computed after it,
    // restores the caller's flags without reading them again (a read waits for the pending
    // floating-point work).
    real Return(real result)
    {
        CheckFinite(result);
        clear_ = true;
        return result;
    }

private:
    int saved_;
    bool clear_ = false;
    bool scoped_ = false;  // opened under a tFaultScope
};

// The flags read once for a whole computation (see 6. above): saves and clears the caller's
// flags, and while it lives the routines called on this thread leave them unread. Every
// way out of the computation that returns a result ends in `return scope.Return(result);`,
// which throws EMathError for a fault raised anywhere under the scope or a non-finite
// result, as the routines' own guards would have; the destruction restores the caller's
// flags. Scopes nest.
class tFaultScope {
public:
    tFaultScope() noexcept { ++detail::OpenFaultScopes; }
    ~tFaultScope()
    {
        if (!ended_)
            --detail::OpenFaultScopes;
    }
    tFaultScope(const tFaultScope&) = delete;
    tFaultScope& operator=(const tFaultScope&) = delete;

    real Return(real result)
    {
        if (!ended_) {
            --detail::OpenFaultScopes;
            ended_ = true;
        }
        return guard_.Return(result);
    }

private:
    tFloatGuard guard_;  // constructed before the scope opens: saves and clears the caller's flags
    bool ended_ = false;
};

// Raises EArgumentError(id) with the id's text when condition holds.
void RaiseArgumentErrorIf(bool condition, ArgumentMessageId id);

// Raises EArgumentError(id) with the id's text and FormatNumber(bound) when
// the id's relation between value and bound fails; ids without a relation
// check nothing.
void CheckBound(ArgumentMessageId id, real value, real bound);

// The per-pass check of the series and continued fractions: a value that is no longer
// finite ends the loop with CheckFinite's EMathError. Reading the IEEE flags costs more
// than a pass, so a fault that leaves the value finite is raised by the routine's closing
// guard.Check instead of inside the loop.
inline void EndUnlessFinite(real x)
{
    if (!std::isfinite(x))
        CheckFinite(x);
}

}  // namespace stats
