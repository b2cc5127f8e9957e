/*
 * Turns the statistics of a controls file into the text entries of an analysis case, as though
 * they had been typed. The case's description is first expanded into a flat list of fills, each
 * pairing an input name with a statistic and column indices; both the query for filled inputs and
 * the filling itself work from that list. The indices hold only if the summary was read with the
 * columns in the order given here, choices first and members after. Filling also tries the count
 * of controls against the analysis's own checks, on a separate copy of the entries. The rest words
 * the refusal and writes the summary to JSON.
 */
#include "ControlsSources.h"

#include <array>
#include <stdexcept>
#include <variant>

namespace {

// A fill of one input of a case: its statistic over the summary's columns a and b.
struct CaseFill {
    // Full input name as the case lists it, built here for member and pair inputs, so it is owned
    // and not a view.
    std::string name;
    ControlsStatistic statistic;
    // Only a correlation reads both indices. A mean or SD uses a alone, and a count uses neither,
    // so its 0 is just a filler.
    std::size_t a = 0;
    std::size_t b = 0;
};

// Position of a column choice among the declared ones, which is also its index in the summary. An
// unknown name throws, because it comes from the analysis's description and not from user input.
std::size_t ChoiceIndex(const ControlsSources& sources, std::string_view choice)
{
    for (std::size_t i = 0; i < sources.columns.size(); ++i)
        if (sources.columns[i].name == choice)
            return i;
    throw std::logic_error("A controls fill names the column choice " + std::string(choice) +
                           ", which its sources do not declare.");
}

// Every fill of the case, with the columns in the summary's order (ColumnsToRead).
std::vector<CaseFill> CaseFills(const Analysis& instance)
{
    std::vector<CaseFill> fills;
    // Without sources the list is empty, so FilledFromControls answers false for every name,
    // whereas FillFromControls throws.
    if (instance.controls == nullptr)
        return fills;
    const ControlsSources& s = *instance.controls;
    const std::size_t firstMember = s.columns.size();
    // An empty choice means the member's own column. Members count from 1 and follow the choices:
    // with 2 choices, member 3 is at 2 + 3 - 1 = 4.
    const auto column = [&](std::string_view choice, std::size_t member) {
        return choice.empty() ? firstMember + member - 1 : ChoiceIndex(s, choice);
    };
    for (const ControlsFill& f : s.fills) {
        const std::size_t a = f.statistic == ControlsStatistic::Count ? 0 : ChoiceIndex(s, f.column);
        const std::size_t b = f.statistic == ControlsStatistic::Correlation ? ChoiceIndex(s, f.other) : a;
        fills.push_back({std::string(f.input), f.statistic, a, b});
    }
    const InputGroup* g = instance.group;
    if (g == nullptr)
        return fills;
    const int k = instance.groupCount;
    for (int j = 1; j <= k; ++j)
        for (const ControlsFill& f : s.memberFills) {
            const std::size_t a = f.statistic == ControlsStatistic::Count ? 0 : column(f.column, j);
            const std::size_t b =
                f.statistic == ControlsStatistic::Correlation ? column(f.other, j) : a;
            fills.push_back({std::string(g->name) + "_" + std::to_string(j) + "_" + std::string(f.input), f.statistic,
                             a, b});
        }
    // One correlation for each unordered pair, smaller number first: 3 members give the suffixes
    // 1_2, 1_3 and 2_3. The case's input names must use the same order, or FillFromControls finds
    // no match and throws.
    if (s.pairFill && g->pair)
        for (int i = 1; i <= k; ++i)
            for (int j = i + 1; j <= k; ++j)
                fills.push_back({std::string(g->name) + "_" + std::string(g->pair->name) + "_" + std::to_string(i) +
                                     "_" + std::to_string(j),
                                 ControlsStatistic::Correlation, firstMember + i - 1, firstMember + j - 1});
    return fills;
}

}  // namespace

std::vector<std::string> ColumnsToRead(const ControlsColumns& columns)
{
    std::vector<std::string> all = columns.chosen;
    all.insert(all.end(), columns.members.begin(), columns.members.end());
    return all;
}

std::string MemberColumnsOption(const InputGroup& group)
{
    return std::string(group.name) + "_columns";
}

std::string MemberListOption(const InputGroup& group, std::string_view member)
{
    return std::string(group.name) + "_" + std::string(member) + "s";
}

bool FilledFromControls(const Analysis& instance, std::string_view inputName)
{
    for (const CaseFill& f : CaseFills(instance))
        if (f.name == inputName)
            return true;
    return false;
}

ControlsEntries FillFromControls(const Analysis& instance, const ControlsColumns& columns,
                                 const ControlsSummary& summary, std::vector<std::string> entries)
{
    if (instance.controls == nullptr)
        throw std::logic_error(std::string(instance.name) + " takes no inputs from a controls file.");
    // The fills index summary.columns directly, so a summary read with another number of columns
    // is stopped before any lookup. Only the counts are compared; the order is left to the caller.
    if (summary.columns.size() != ColumnsToRead(columns).size() ||
        columns.members.size() != static_cast<std::size_t>(instance.groupCount))
        throw std::logic_error("The controls' summary holds other columns than the case reads.");
    ControlsEntries out;
    // Entries the caller left off become empty text, which the probe below reads as the input's
    // default.
    entries.resize(instance.inputs.size());
    for (const CaseFill& f : CaseFills(instance)) {
        std::size_t at = 0;
        while (at < instance.inputs.size() && instance.inputs[at].name != f.name)
            ++at;
        if (at == instance.inputs.size())
            throw std::logic_error("A controls fill names the input " + f.name + ", which " +
                                   std::string(instance.name) + " does not have.");
        std::optional<double> value;
        std::string standIn;
        switch (f.statistic) {
        case ControlsStatistic::Count:
            entries[at] = std::to_string(summary.used);
            continue;
        case ControlsStatistic::Mean:
            value = summary.columns[f.a].mean;
            standIn = "0";
            break;
        case ControlsStatistic::Sd:
            value = summary.columns[f.a].sd;
            // An SD stands in as 1 because a rule of "greater than 0" would refuse 0; a mean or
            // correlation can take 0.
            standIn = "1";
            break;
        case ControlsStatistic::Correlation:
            value = summary.Correlation(f.a, f.b);
            standIn = "0";
            break;
        }
        if (value) {
            entries[at] = ControlsEntryText(*value);
        } else {
            entries[at] = standIn;
            out.standIn = true;
        }
    }
    // Too few controls are refused by the analysis's own rule of n (its entry rule or its
    // check across inputs), before any statistic they make degenerate (two controls always
    // correlate +-1): the case checked with every other statistic standing in.
    std::vector<std::string> probe = entries;
    // An input the user gives that its rule refuses (a window's empty entry) stands in too.
    for (std::size_t at = 0; at < instance.inputs.size(); ++at) {
        const AnalysisInput& input = instance.inputs[at];
        if (FilledFromControls(instance, input.name))
            continue;
        // The empty candidate means the user's own text, tried first so that a valid entry is
        // kept. The others cover the stricter rules: Alpha refuses 1, 0 and 2 and takes 0.5, while
        // WholeAboveOne refuses 1 and 0 and takes 2. If none passes, the entry stays as it was.
        for (const char* candidate : {"", "1", "0", "2", "0.5"}) {
            const std::string text = *candidate == '\0' ? probe[at] : std::string(candidate);
            if (std::holds_alternative<double>(CheckEntry(input.name, input.rule, text.empty() ? input.defaultText : text))) {
                probe[at] = text;
                break;
            }
        }
    }
    std::string countInput;
    for (const CaseFill& f : CaseFills(instance)) {
        for (std::size_t at = 0; at < instance.inputs.size(); ++at)
            if (instance.inputs[at].name == f.name) {
                // The count keeps its real value while every other filled statistic is
                // neutralised, even one the controls did give, so a refusal naming the count is
                // due to the count itself.
                if (f.statistic == ControlsStatistic::Count)
                    countInput = f.name;
                else
                    probe[at] = f.statistic == ControlsStatistic::Sd ? "1" : "0";
            }
    }
    if (!countInput.empty()) {
        const std::variant<AnalysisValues, Refusal> checked = CheckEntries(instance, probe);
        // A refusal that names another input is dropped here: the probe holds made-up values, so
        // it says nothing reliable about the real case.
        if (const auto* refusal = std::get_if<Refusal>(&checked); refusal != nullptr && refusal->input == countInput)
            out.tooFew = *refusal;
    }
    // The filled entries are returned, not the probe, whose substitutes never leave this function.
    out.entries = std::move(entries);
    return out;
}

std::string TooFewControlsText(const ControlsSummary& summary)
{
    return summary.file + ": too few controls with a score in every column used to give the statistics (" +
           std::to_string(summary.used) + " used)";
}

void AddControlsJson(JsonValue::Object& object, const ControlsSummary& summary)
{
    object.emplace_back("controls_file", summary.file);
    object.emplace_back("controls_n", summary.used);
    object.emplace_back("controls_skipped", summary.skipped);
    JsonValue::Array columns;
    for (const ControlsColumn& c : summary.columns) {
        // Empty when the column has no normality result; both normality keys are still written, so
        // each column's object has the same keys.
        const std::optional<stats::tNormality_w>& w = c.normality.test;
        JsonValue::Object column;
        column.emplace_back("column", c.name);
        column.emplace_back("mean", c.mean);
        column.emplace_back("sd", c.sd);
        column.emplace_back("normality_w", w ? std::optional<double>(w->w) : std::nullopt);
        column.emplace_back("normality_p", w ? std::optional<double>(w->p) : std::nullopt);
        columns.emplace_back(std::move(column));
    }
    object.emplace_back("controls_columns", std::move(columns));
}

std::span<const std::string_view> ControlsJsonKeys()
{
    // Static storage keeps the returned span valid after the call. The list is kept by hand, so a
    // key added to or renamed in AddControlsJson must be changed here too.
    static constexpr std::array<std::string_view, 4> keys = {"controls_file", "controls_n", "controls_skipped",
                                                             "controls_columns"};
    return keys;
}
