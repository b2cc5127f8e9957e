// Errors of the distribution library: message texts of the argument ids, the two
// exceptions, the fault checks and the guard over the IEEE flags (KernelErrors.h says how
// faults are detected).
#include "KernelErrors.h"

#include <cfenv>

#include "Arithmetic.h"

namespace stats {

namespace {

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

const char* FaultText(tMathFault fault)
{
    switch (fault) {
    case tMathFault::InvalidOperation:
        return "Invalid floating point operation";
    case tMathFault::DivisionByZero:
        return "Floating point division by zero";
    case tMathFault::Overflow:
        return "Floating point overflow";
    }
    return "Floating point error";
}

// Relation that CheckBound enforces for an id.
enum class tRelation { None, Greater, AtLeast, Less, AtMost };

// Ids 1301 to 1312 run in blocks of four per parameter, so the remainder alone gives the relation:
// 1309 is 8 past the start, 8 % 4 = 0, hence Greater, for parameter 3.
tRelation RelationOf(ArgumentMessageId id)
{
    if (id == IdAtMost)
        return tRelation::AtMost;
    if (id < 1301 || id > 1312)
        return tRelation::None;
    switch ((id - 1301) % 4) {
    case 0:
        return tRelation::Greater;
    case 1:
        return tRelation::AtLeast;
    case 2:
        return tRelation::Less;
    default:
        return tRelation::None;  // whole-number ids compare nothing
    }
}

}  // namespace

std::string ArgumentMessageText(ArgumentMessageId id)
{
    // Must come before the range test, which would word 1302 as a bound on parameter 1. RelationOf
    // still treats it as AtLeast; the incomplete gamma functions use it for their point x.
    if (id == 1302)
        return "Argument must be at least ";
    if (id >= 1301 && id <= 1312) {
        // For 1307 the offset is 6: 6 / 4 + 1 names parameter 2 and 6 % 4 = 2 picks "less than".
        // The comparison texts end in a space because CheckBound appends the bound.
        const std::string parameter = "Parameter " + std::to_string((id - 1301) / 4 + 1);
        switch ((id - 1301) % 4) {
        case 0:
            return parameter + " must be greater than ";
        case 1:
            return parameter + " must be at least ";
        case 2:
            return parameter + " must be less than ";
        default:
            return parameter + " must be a whole number";
        }
    }
    switch (id) {
    case IdAtMost:
        return "Probability must be at most ";
    case IdArgumentTooLarge:
        return "Argument must not exceed 2147483647";
    case IdNoMean:
        return "The mean does not exist for these parameters";
    case IdNoVariance:
        return "The variance does not exist for these parameters";
    default:
        return "";
    }
}

EArgumentError::EArgumentError(ArgumentMessageId id, const std::string& message)
    : std::invalid_argument(message), id_(id)
{
}

EMathError::EMathError(tMathFault fault) : std::runtime_error(FaultText(fault)), fault_(fault) {}

namespace detail {
thread_local int OpenFaultScopes = 0;
}  // namespace detail

void CheckFaults()
{
    if (detail::OpenFaultScopes > 0)
        return;  // the open scope reads the flags at its end
    const int raised = std::fetestexcept(FaultFlags);
    if (raised == 0)
        return;
    // Several flags may be raised at once, but one exception names only the first in this order.
    // Overflow needs no test, being the only flag left.
    if (raised & FE_INVALID)
        throw EMathError(tMathFault::InvalidOperation);
    if (raised & FE_DIVBYZERO)
        throw EMathError(tMathFault::DivisionByZero);
    throw EMathError(tMathFault::Overflow);
}

real CheckFinite(real x)
{
    // The flags go first so that an infinity from a division by zero is reported as
    // DivisionByZero, not Overflow. The value tests still matter: under an open scope the flags go
    // unread, and a quiet not-a-number can arrive without raising one.
    CheckFaults();
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    if (std::isinf(x))
        throw EMathError(tMathFault::Overflow);
    return x;
}

real RejectNaN(real x)
{
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    return x;
}

// scoped_ is settled once here, so the destructor undoes exactly what this constructor did even if
// the scope count has changed since.
tFloatGuard::tFloatGuard() noexcept : saved_(0), scoped_(detail::OpenFaultScopes > 0)
{
    if (scoped_)
        return;
    saved_ = std::fetestexcept(FaultFlags);
    if (saved_ != 0)
        std::feclearexcept(saved_);
}

tFloatGuard::~tFloatGuard()
{
    if (scoped_)
        return;
    // Leave the caller's flags exactly as they were on entry.
    if (clear_) {
        // Return found no fault flag raised, so there is nothing to clear, only the saved flags to
        // put back.
        if (saved_ != 0)
            std::feraiseexcept(saved_);
        return;
    }
    // Reached when an exception unwinds or Return was not used. With overflow saved and invalid
    // raised inside, invalid is cleared and overflow raised again.
    const int now = std::fetestexcept(FaultFlags);
    if (now & ~saved_)
        std::feclearexcept(now & ~saved_);
    if (saved_ & ~now)
        std::feraiseexcept(saved_ & ~now);
}


void RaiseArgumentErrorIf(bool condition, ArgumentMessageId id)
{
    if (condition)
        throw EArgumentError(id, ArgumentMessageText(id));
}

// A not-a-number value fails all four comparisons, so it throws for any id that has a relation.
void CheckBound(ArgumentMessageId id, real value, real bound)
{
    bool holds = true;
    switch (RelationOf(id)) {
    case tRelation::None:
        break;
    case tRelation::Greater:
        holds = value > bound;
        break;
    case tRelation::AtLeast:
        holds = value >= bound;
        break;
    case tRelation::Less:
        holds = value < bound;
        break;
    case tRelation::AtMost:
        holds = value <= bound;
        break;
    }
    if (!holds)
        throw EArgumentError(id, ArgumentMessageText(id) + FormatNumber(bound));
}

}  // namespace stats
