/*
 * Turns the comma lists given for a group's members and pairs into one flat row of entries: the
 * fixed inputs first, then each member's pieces, then one value per pair. GroupEntriesFromLists
 * drives it, splitting lists with SplitCommaList and returning at the first refusal, so a partly
 * filled case never leaves it. Values stay text throughout; only the member numbers in a pair are
 * parsed here.
 */
#include "GroupLists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// A member's number in a pair: a whole number from 1 to k, or nothing.
std::optional<int> MemberNumber(std::string_view text, int k)
{
    // ParseEntry skips blanks and takes decimals, so " 2" and "2.0" both name member 2, while
    // "1.5", "0" and an empty piece name none. The range is checked before the cast, so the value
    // fits an int.
    const ParsedEntry parsed = ParseEntry(text);
    if (parsed.status != ParseStatus::Number || parsed.value != std::floor(parsed.value) || parsed.value < 1 ||
        parsed.value > k)
        return std::nullopt;
    return static_cast<int>(parsed.value);
}

std::string PairText(int i, int j)
{
    return std::to_string(i) + "," + std::to_string(j);
}

std::string CountWord(std::size_t n)
{
    static constexpr std::array<std::string_view, 10> words = {"no",   "one", "two",   "three", "four",
                                                               "five", "six", "seven", "eight", "nine"};
    // 4 gives "four"; from 10 on the digits are used.
    return n < words.size() ? std::string(words[n]) : std::to_string(n);
}

}  // namespace

std::vector<std::string> SplitCommaList(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // The rest after the last comma is always a piece, even when empty: "" gives one empty
        // piece and "1," gives two.
        if (comma == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string GroupListOption(const InputGroup& group)
{
    return OptionText(group.name);
}

std::string PairListOption(const InputGroup& group)
{
    // The fallback "pair" gives a group without pairs an option name too, which the refusal of an
    // unexpected pair list needs.
    return OptionText(std::string(group.name) + "_" + std::string(group.pair ? group.pair->name : "pair"));
}

std::variant<GroupCase, Refusal> GroupEntriesFromLists(const Analysis& analysis,
                                                       std::span<const std::string> fixedEntries,
                                                       std::span<const std::string> lists,
                                                       std::span<const std::string> correlations)
{
    // The analysis must have a group: it is dereferenced without a check.
    const InputGroup& g = *analysis.group;
    const std::string listName = GroupListOption(g);
    const std::string pairName = PairListOption(g);
    const int k = static_cast<int>(lists.size());
    if (k == 0)
        return Refusal{pairName,
                       "needs the " + std::string(g.plural) + " it pairs, each given as --" + listName + " " +
                           std::string(g.listForm),
                       correlations.empty() ? std::string() : correlations.front()};
    if (k > g.most)
        return Refusal{listName, "may be given at most " + std::to_string(g.most) + " times",
                       std::to_string(k) + " " + std::string(g.plural)};

    GroupCase out;
    out.members = k;
    // Missing fixed entries are filled with empty text so that the members' entries still start
    // right after the last fixed input.
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i)
        out.entries.push_back(i < fixedEntries.size() ? fixedEntries[i] : std::string());
    for (int j = 0; j < k; ++j) {
        const std::string& text = lists[static_cast<std::size_t>(j)];
        std::vector<std::string> pieces = SplitCommaList(text);
        // Only the count is checked: with four inputs, "1,,2,3" passes and its empty second piece
        // goes on as an entry.
        if (pieces.size() != g.members.size())
            return Refusal{listName + " " + std::to_string(j + 1),
                           "must be " + std::string(g.listForm) + ": " + CountWord(g.members.size()) +
                               " numbers separated by commas",
                           text};
        out.entries.insert(out.entries.end(), pieces.begin(), pieces.end());
    }
    if (!g.pair) {
        if (!correlations.empty())
            return Refusal{pairName, "is not an input of " + std::string(analysis.name), correlations.front()};
        return out;
    }

    // The value text of each pair i < j, by position in the case's pair order.
    std::vector<std::optional<std::string>> pairs(static_cast<std::size_t>(k * (k - 1) / 2));
    // With k = 4, pair (2, 3) lands at 1 * 4 - 1 + 0 = 3, just after (1, 2), (1, 3) and (1, 4);
    // pair (3, 4) lands at 8 - 3 + 0 = 5, the last of 6.
    const auto position = [k](int i, int j) {  // i < j, numbered from 1
        // Pairs (1, 2) ... (1, k), (2, 3) ...: those of the rows before i, then j - i - 1.
        return static_cast<std::size_t>((i - 1) * k - (i - 1) * i / 2 + (j - i - 1));
    };
    const std::string plural(g.plural);
    for (const std::string& text : correlations) {
        const std::vector<std::string> pieces = SplitCommaList(text);
        if (pieces.size() != 3)
            return Refusal{pairName,
                           "must be I,J,R: two " + plural + "' numbers and their " + std::string(g.pair->name) +
                               ", separated by commas",
                           text};
        // A single member has no second number to pair with, so asking for two different numbers
        // from 1 to 1 could not be met.
        if (k == 1)
            return Refusal{pairName, "has no pair to name: only 1 " + std::string(g.name) + " is given", text};
        const std::optional<int> first = MemberNumber(pieces[0], k);
        const std::optional<int> second = MemberNumber(pieces[1], k);
        if (!first || !second || *first == *second)
            return Refusal{pairName,
                           "must name two different " + plural + ", numbered 1 to " + std::to_string(k) +
                               " in the order given",
                           text};
        // Putting the smaller number first meets the precondition of position and sends "3,1,0.2"
        // and "1,3,0.2" to the same slot, so a pair repeated in reverse is caught as well.
        const int i = std::min(*first, *second);
        const int j = std::max(*first, *second);
        std::optional<std::string>& slot = pairs[position(i, j)];
        if (slot)
            return Refusal{pairName, "gives the pair " + PairText(i, j) + " more than once", text};
        // An empty third piece still fills the slot: "1,2," counts as given, and its empty text
        // becomes the entry.
        slot = pieces[2];
    }
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            if (!pairs[position(i, j)]) {
                // No single list is at fault for a missing pair, so the refusal repeats them all,
                // parted by blanks; it stays empty when none was given.
                std::string given;
                for (const std::string& text : correlations)
                    given += (given.empty() ? "" : " ") + text;
                return Refusal{pairName,
                               "must be given for every pair of " + plural +
                                   " (a missing one is not taken as 0); the pair " + PairText(i, j) + " is missing",
                               given};
            }
    // The loop above has found every slot filled, so each can be dereferenced.
    for (const std::optional<std::string>& r : pairs)
        out.entries.push_back(*r);
    return out;
}
