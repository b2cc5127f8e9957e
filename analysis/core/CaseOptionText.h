#pragma once
// The analysis options of one case as texts, as the command line gives them ("--level 90",
// "--interval lower", "--method bayes", "--draws 200000", "--seed 7"): each read by its
// name into CaseOptions, or refused in the words of the entry checks, naming the option,
// its rule and what was given ("level: must be from 50 to 99.9 (got 120)"). Numbers are
// read as entries are (digits, at most one ".", a leading "-"; never by the locale).
// No Qt.
#include <array>
#include <optional>
#include <string_view>

#include "CaseOptions.h"
#include "EntryRules.h"

// The names ReadCaseOption knows, in the order the manual lists them.
inline constexpr std::array<std::string_view, 5> CaseOptionNames = {"level", "interval", "method", "draws", "seed"};

// Reads `text` as the option `name` (one of CaseOptionNames) into `options`: nothing when
// accepted, the refusal otherwise (`options` then unchanged). An unknown name is refused
// with the rule "is not an option". "draws" and "seed" are refused unless `options` already
// holds the Bayesian method: read "method" before them, as CaseOptionNames' order does.
std::optional<Refusal> ReadCaseOption(std::string_view name, std::string_view text, CaseOptions& options);

// The same rules for options a caller set directly (a computation called without the
// command line): the refusal of the first option out of its range, in ReadCaseOption's
// words, the value as GivenText writes it; nothing when they can be used.
std::optional<Refusal> CheckCaseOptionValues(const CaseOptions& options);
