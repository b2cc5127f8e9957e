#pragma once
// The checks of the worksheet's entries: a key filter and a length rule while the user
// types, and a parser with the range checks when the Compute command reads the entries.
// Every refusal is reported at once through `Dialogs` (the key checks beep first).
// Message texts hold their lines separated by a single carriage return.
// No Qt: the routines work on one character, a text, a number and a label's caption.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "EntryRules.h"
#include "ui/Dialogs.h"

// Set by ReadNumericEntry: true when the entry it read last was refused, false when it
// was accepted. Nothing else writes it.
extern bool InputErrorFlag;

// The longest entry the length rule lets stand, in characters.
inline constexpr std::size_t MaxInputLength = 6;

namespace InputMessages {
inline constexpr std::string_view InputError = "INPUT ERROR";
inline constexpr std::string_view NumericOnly = "Enter numeric data only.";
inline constexpr std::string_view NotEntered = "Data have not been entered in this field.";
inline constexpr std::string_view MaximumLength = "Maximum length of input is 6 characters.";
inline constexpr std::string_view PositiveSD = "Standard deviations must have a positive value.";
inline constexpr std::string_view SampleSizeRule =
    "The value for sample size must be an integer greater than 1.";
inline constexpr std::string_view CorrelationRule = "Correlations must lie between -1 and 1 (not including them).";
inline constexpr std::string_view AlphaRule = "The significance level must be above 0 and at most 0.5.";
inline constexpr std::string_view ProbabilityRule = "The target power must lie between 0 and 1 (not including them).";
inline constexpr std::string_view EffectRule = "The distance from the control mean must lie between -1000 and 1000 SDs.";
}  // namespace InputMessages

// Key filter for one typed character: a comma becomes a full stop; Backspace, Tab,
// carriage return, minus, full stop and the digits pass unchanged; anything else beeps,
// shows "Enter numeric data only." and yields no character.
std::optional<char> CheckNumericKey(char key, Dialogs& dialogs);

// Number of characters in a UTF-8 text (code points; a stray byte counts as one).
std::size_t InputLength(std::string_view utf8);

// True when the length rule must act on this text (more than MaxInputLength characters).
bool InputTooLong(std::string_view utf8);

// Length rule for a text longer than six characters: beeps, shows the maximum-length
// box, then returns the first six characters (never splitting a UTF-8 sequence).
std::string LimitInputLength(std::string_view utf8, Dialogs& dialogs);

// Parses an entry by ParseEntry (spaces skipped anywhere, one leading minus, digits, at
// most one full stop) and sets InputErrorFlag. An empty entry or a refused character shows its
// warning box; the value returned with a refusal is 0 and carries no meaning.
// Throws std::overflow_error ("Floating point overflow") when the digits exceed the range
// of a double (a pasted entry of hundreds of digits); InputErrorFlag is then true.
double ReadNumericEntry(std::string_view text, std::string_view caption, Dialogs& dialogs);

// True when x meets `rule`; otherwise shows the rule's box ("INPUT ERROR", the caption and x
// with three decimals in brackets, the rule's message: the standard deviation box for a
// positive number, the sample size box for a whole number above 1, and the correlation,
// significance level and target power boxes of the analysis windows) and returns false.
// AnyNumber never refuses.
bool CheckEntryRule(EntryRule rule, std::string_view caption, double x, Dialogs& dialogs);

// "%3.3f" in the user's locale (C printf rules: three decimals, at least three characters),
// a value that rounds to zero without a sign (FixedDecimals).
std::string FormatThreeDecimals(double x);
