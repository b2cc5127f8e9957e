#include "CovariateArguments.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "CovariateAnalysis.h"

namespace {

constexpr std::string_view CovariateName = "covariate";
constexpr std::string_view PairName = "covariate-correlation";

// A covariate's number in a pair: a whole number from 1 to k, or nothing.
std::optional<int> CovariateNumber(std::string_view text, int k)
{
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

}  // namespace

std::vector<std::string> SplitCommaList(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::variant<CovariateCase, Refusal> CovariateCaseEntries(std::span<const std::string> testEntries,
                                                          std::span<const std::string> covariates,
                                                          std::span<const std::string> correlations)
{
    const int k = static_cast<int>(covariates.size());
    if (k == 0)
        return Refusal{std::string(PairName), "needs the covariates it pairs, each given as --covariate MEAN,SD,VALUE,R",
                       correlations.empty() ? std::string() : correlations.front()};
    if (k > MaxCovariates)
        return Refusal{std::string(CovariateName), "may be given at most " + std::to_string(MaxCovariates) + " times",
                       std::to_string(k) + " covariates"};

    CovariateCase out;
    out.covariates = k;
    for (std::size_t i = 0; i < CovariateTestInputs; ++i)
        out.entries.push_back(i < testEntries.size() ? testEntries[i] : std::string());
    for (int j = 0; j < k; ++j) {
        const std::string& text = covariates[static_cast<std::size_t>(j)];
        std::vector<std::string> pieces = SplitCommaList(text);
        if (pieces.size() != InputsPerCovariate)
            return Refusal{std::string(CovariateName) + " " + std::to_string(j + 1),
                           "must be MEAN,SD,VALUE,R: four numbers separated by commas", text};
        out.entries.insert(out.entries.end(), pieces.begin(), pieces.end());
    }

    // The correlation text of each pair i < j, by position in the analysis's pair order.
    std::vector<std::optional<std::string>> pairs(static_cast<std::size_t>(k * (k - 1) / 2));
    const auto position = [k](int i, int j) {  // i < j, numbered from 1
        // Pairs (1, 2) ... (1, k), (2, 3) ...: those of the rows before i, then j - i - 1.
        return static_cast<std::size_t>((i - 1) * k - (i - 1) * i / 2 + (j - i - 1));
    };
    for (const std::string& text : correlations) {
        const std::vector<std::string> pieces = SplitCommaList(text);
        if (pieces.size() != 3)
            return Refusal{std::string(PairName),
                           "must be I,J,R: two covariates' numbers and their correlation, separated by commas", text};
        if (k == 1)
            return Refusal{std::string(PairName), "has no pair to name: only 1 covariate is given", text};
        const std::optional<int> first = CovariateNumber(pieces[0], k);
        const std::optional<int> second = CovariateNumber(pieces[1], k);
        if (!first || !second || *first == *second)
            return Refusal{std::string(PairName),
                           "must name two different covariates, numbered 1 to " + std::to_string(k) +
                               " in the order given",
                           text};
        const int i = std::min(*first, *second);
        const int j = std::max(*first, *second);
        std::optional<std::string>& slot = pairs[position(i, j)];
        if (slot)
            return Refusal{std::string(PairName), "gives the pair " + PairText(i, j) + " more than once", text};
        slot = pieces[2];
    }
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            if (!pairs[position(i, j)]) {
                std::string given;
                for (const std::string& text : correlations)
                    given += (given.empty() ? "" : " ") + text;
                return Refusal{std::string(PairName),
                               "must be given for every pair of covariates (a missing one is not taken as 0); "
                               "the pair " +
                                   PairText(i, j) + " is missing",
                               given};
            }
    for (const std::optional<std::string>& r : pairs)
        out.entries.push_back(*r);
    return out;
}
