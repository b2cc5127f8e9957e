#pragma once
// A group of inputs (Analysis.h) as the command line may give it: each member as one comma
// list in the group's list form ("MEAN,SD,VALUE,R" for a covariate: its inputs in order)
// and each pair as "I,J,R" (the members numbered from 1 in the order given, and the pair's
// value), turned into the entries of the case with that many members, in its input order.
// Only the lists' form is checked here: the number of members, the number of pieces, the
// pair's numbers, every pair given exactly once (a missing pair is refused, never taken
// as 0). The pieces themselves are entries, checked by the inputs' rules
// ("covariate_2_sd: must be greater than 0 (got -3)"). No Qt.
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Analysis.h"

// The pieces of a comma list, as typed between the commas ("1,,2" has an empty middle).
std::vector<std::string> SplitCommaList(std::string_view text);

struct GroupCase {
    int members = 0;                   // k, 1 to the group's most
    std::vector<std::string> entries;  // one per input of WithMembers(analysis, k)
};

// The option of the group's lists and of its pairs' lists: "covariate",
// "covariate-correlation".
std::string GroupListOption(const InputGroup& group);
std::string PairListOption(const InputGroup& group);

// `fixedEntries`: the analysis's fixed inputs (missing ones count as empty); `lists`: one
// list per member, at least one; `pairs`: one "I,J,R" per pair (I, J in either order).
// The entries, or the refusal of the first list at fault.
std::variant<GroupCase, Refusal> GroupEntriesFromLists(const Analysis& analysis,
                                                       std::span<const std::string> fixedEntries,
                                                       std::span<const std::string> lists,
                                                       std::span<const std::string> pairs);
