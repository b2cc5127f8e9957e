/*
 * Turns an analysis description into the concrete inputs of a case and checks the entries given
 * for them. WithMembers expands a repeated group through Expand and keeps the result; CheckEntries
 * walks a case's inputs by position, so its values come in the same order. The kept cases are the
 * only state shared between calls, and a mutex guards them.
 */
#include "Analysis.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// "Covariate %1 and %2" with the numbers put in.
std::string Filled(std::string_view pattern, int first, int second = 0)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only %1 and %2 are placeholders; another % is copied as it stands, also at the end of
        // the pattern. "Covariate %1 and %2" with 1 and 3 gives "Covariate 1 and 3".
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            text += std::to_string(pattern[i + 1] == '1' ? first : second);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// A case's description with the storage its names, labels and keys point into.
struct Expanded {
    std::deque<std::string> texts;  // a deque: the views into it stay valid as it grows
    std::vector<AnalysisInput> inputs;
    Analysis analysis;

    // Returns a view of the stored string, not of the argument, which ends with the call.
    std::string_view Keep(std::string text) { return texts.emplace_back(std::move(text)); }
};

// The description must have a group. The result stays on the heap at one address because its
// analysis points into its own inputs and texts; a copy would still point into the first object.
std::unique_ptr<Expanded> Expand(const Analysis& description, int members)
{
    const InputGroup& g = *description.group;
    auto e = std::make_unique<Expanded>();
    e->inputs.assign(description.inputs.begin(), description.inputs.end());
    for (int j = 1; j <= members; ++j)
        for (const AnalysisInput& m : g.members) {
            AnalysisInput in = m;
            in.name = e->Keep(std::string(g.name) + "_" + std::to_string(j) + "_" + std::string(m.name));
            in.label = e->Keep(Filled(m.label, j));
            in.key = e->Keep(std::string(m.key) + std::to_string(j));
            e->inputs.push_back(in);
        }
    // Each pair comes once, lower number first: three members give 1-2, 1-3, 2-3, and fewer than
    // two give none.
    if (g.pair)
        for (int i = 1; i <= members; ++i)
            for (int j = i + 1; j <= members; ++j) {
                AnalysisInput in = *g.pair;
                in.name = e->Keep(std::string(g.name) + "_" + std::string(g.pair->name) + "_" + std::to_string(i) +
                                  "_" + std::to_string(j));
                in.label = e->Keep(Filled(g.pair->label, i, j));
                in.key = e->Keep(std::string(g.pair->key) + std::to_string(i) + std::to_string(j));
                e->inputs.push_back(in);
            }
    e->analysis = description;
    // The span is taken after the last push_back, since a later growth of the vector would leave
    // it pointing at freed storage.
    e->analysis.inputs = e->inputs;
    e->analysis.groupCount = members;
    return e;
}

}  // namespace

const Analysis& WithMembers(const Analysis& analysis, int members)
{
    // An analysis without a group, or a case already holding members, is returned as given, but
    // only for the count it has.
    if (analysis.group == nullptr || analysis.groupCount != 0) {
        if (members != analysis.groupCount)
            throw std::out_of_range(std::string(analysis.name) + " has no group of inputs to repeat.");
        return analysis;
    }
    if (members < 0 || members > analysis.group->most)
        throw std::out_of_range(std::string(analysis.name) + " takes 0 to " + std::to_string(analysis.group->most) +
                                " " + std::string(analysis.group->plural) + ".");
    static std::mutex guard;
    // The key is the description's address, not its name, so a description passed here must stay
    // in place for as long as the program runs.
    static std::map<std::pair<const Analysis*, int>, std::unique_ptr<Expanded>> cases;
    const std::lock_guard<std::mutex> lock(guard);
    // The first request makes an empty slot. If Expand throws, the slot stays empty and the next
    // call tries again. Entries are not erased, so the returned reference stays good after the
    // lock is released.
    std::unique_ptr<Expanded>& slot = cases[{&analysis, members}];
    if (!slot)
        slot = Expand(analysis, members);
    return slot->analysis;
}

std::string OptionText(std::string_view inputName)
{
    std::string text(inputName);
    for (char& c : text)
        if (c == '_')
            c = '-';
    return text;
}

std::variant<AnalysisValues, Refusal> CheckEntries(const Analysis& analysis, std::span<const std::string> entries)
{
    AnalysisValues values;
    values.reserve(analysis.inputs.size());
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
        const AnalysisInput& input = analysis.inputs[i];
        // A list shorter than the inputs reads as empty entries at its end; entries past the last
        // input are ignored.
        std::string_view text = i < entries.size() ? std::string_view(entries[i]) : std::string_view();
        // The default comes before the optional test, so an optional input that has a default
        // takes it. The default text then passes the same rule as a typed entry.
        if (text.empty() && !input.defaultText.empty())
            text = input.defaultText;
        if (text.empty() && input.optional) {
            // The empty value holds the place, so that values[i] still belongs to inputs[i].
            values.emplace_back();
            continue;
        }
        // A required input without an entry or default arrives here as empty text, and CheckEntry
        // decides on it.
        std::variant<double, Refusal> checked = CheckEntry(input.name, input.rule, text);
        if (auto* refusal = std::get_if<Refusal>(&checked))
            return std::move(*refusal);
        values.emplace_back(std::get<double>(checked));
    }
    // Reached only when no entry was refused, so the check sees one value per input, though
    // optional ones may be empty.
    if (analysis.crossCheck)
        if (std::optional<Refusal> refusal = analysis.crossCheck(analysis, values))
            return std::move(*refusal);
    return values;
}

std::vector<std::string> TableColumns(const Analysis& analysis)
{
    // For a grouped analysis pass the case from WithMembers; the plain description lists only its
    // fixed inputs.
    std::vector<std::string> columns{"label"};
    for (const AnalysisInput& input : analysis.inputs)
        columns.emplace_back(input.name);
    for (const std::string_view field : analysis.fields)
        columns.emplace_back(field);
    columns.emplace_back("error");
    return columns;
}

std::optional<FigureData> ResultFigure(const Analysis& analysis, const AnalysisValues& values,
                                       const AnalysisResult& result)
{
    // Calling an empty std::function would throw, so an analysis without a figure is answered
    // here.
    if (!analysis.figure)
        return std::nullopt;
    return analysis.figure(values, result);
}
