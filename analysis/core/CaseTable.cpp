/*
 * Runs an analysis on one case or on a table of cases, and turns the outcomes into report text,
 * CSV or JSON. Both routes check the entries first and then compute through one wrapper that turns
 * exceptions of the computation into messages, so a failed case comes back as text in its outcome.
 * For a table, the header is matched to the inputs, and the column positions found there are what
 * cuts a record into a row; the row is then run and written as a line or an object. The
 * whole-table function reads its text twice and hands the second reading to StreamCaseTable.
 */
#include "CaseTable.h"

#include <algorithm>
#include <exception>
#include <new>

#include "Csv.h"
#include "JsonText.h"
#include "NumberText.h"
#include "Settings.h"
#include "distrib.h"

namespace {

// Changes A to Z alone and ignores the locale, so the bytes of a multi-byte UTF-8 character pass
// through untouched.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Header cells are compared in this form: spaces and tabs cut from both ends, then lower case, so
// " Mean " matches "mean". Blanks inside the name stay. The input names themselves are not folded,
// so a name with a capital letter would match no column.
std::string ColumnName(std::string_view cell)
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    std::string name(cell);
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    return name;
}

// "a, b and c".
std::string JoinWithAnd(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The computation of accepted values; the what() of an error of the analysis or of the
// distribution library.
std::optional<std::string> Compute(const Analysis& analysis, const AnalysisValues& values,
                                   const AnalysisOptions& options, AnalysisResult& result)
{
    // The analyses' own refusals keep their words; what the distribution library or the
    // memory says is its own, internal text ("Parameter 2 must be less than 2147483647",
    // "Floating point division by zero", "std::bad_alloc"), and is told in the user's terms.
    try {
        // Returning nothing means success, with `result` filled. The first matching handler wins,
        // so the specific ones must stay above std::exception; std::bad_alloc derives from it and
        // would otherwise show its raw text.
        result = analysis.compute(values, options);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::string("There was not enough memory to analyse these numbers.");
    } catch (const stats::EArgumentError&) {
        return std::string("The numbers entered lie beyond the range the distributions can be computed over.");
    } catch (const stats::EMathError&) {
        return std::string("The numbers entered are too extreme to compute: the arithmetic overflowed or divided by "
                           "zero.");
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("The analysis failed.");
    }
}

// What a header row without the needed columns looks like when it is not a comma-separated
// header at all: cells separated by semicolons or tabs (a spreadsheet in a comma locale), a
// spreadsheet's "sep=" line before the header, UTF-16 text. "" when none of these.
std::string HeaderFault(const std::vector<std::string>& header)
{
    if (header.empty())
        return {};
    const std::string& first = header.front();
    // FF FE and FE FF are the byte order marks of UTF-16. Without a mark, the zero byte that
    // UTF-16 puts beside each ASCII character gives the text away.
    if (first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF") ||
        std::any_of(header.begin(), header.end(), [](const std::string& c) { return c.find('\0') != std::string::npos; }))
        return "the table is UTF-16 text, not UTF-8: save it as UTF-8";
    // This test comes before the semicolon one, since "sep=;" is a single cell holding a semicolon
    // and would be taken for a header. A line "sep=," has been split at its comma into two cells,
    // so the comma is put back for the message.
    if (ColumnName(first).starts_with("sep="))
        return "the first line is \"" + first + (header.size() > 1 ? "," : "") +
               "\", a spreadsheet's note of the separator, not the header row: remove that line";
    // A semicolon counts as the separator when the whole header is one cell; among several cells
    // it is just part of a name.
    if (header.size() == 1 && first.find(';') != std::string::npos)
        return "the header row is separated by semicolons (\"" + first +
               "\"), not commas: save the table with commas between the cells";
    if (header.size() == 1 && first.find('\t') != std::string::npos)
        return "the header row is separated by tabs, not commas: save the table with commas between the cells";
    return {};
}

}  // namespace

// ---- one case ----

std::vector<std::string> NotesFromText(std::string_view notes)
{
    // Breaks may be \n, \r or \r\n, and each one ends a line, so blank lines are kept: "a\r\n\nb"
    // gives "a", "" and "b". A break at the very end adds no further line, and an empty text gives
    // no lines.
    std::vector<std::string> lines;
    std::string current;
    bool open = false;  // a line has begun and not yet been ended by a break
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const char c = notes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is collected.
            current.clear();
            open = false;
            // Steps over the \n of a \r\n pair, which would otherwise count as a second break and
            // add an empty line.
            if (c == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(std::move(current));
    return lines;
}

// The last line gets its newline too, and no lines give an empty text.
std::string ReportText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Stops at the first failure, be it an entry or the computation: the message is in `refusal`,
// while the values and report lines stay empty.
OneCaseOutcome RunOneCase(const Analysis& analysis, std::span<const std::string> entries,
                          std::optional<std::string_view> notes, const AnalysisOptions& options)
{
    OneCaseOutcome out;
    std::variant<AnalysisValues, Refusal> checked = CheckEntries(analysis, entries);
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        out.refusal = refusal->Text();
        return out;
    }
    if (const auto error = Compute(analysis, std::get<AnalysisValues>(checked), options, out.result)) {
        out.refusal = *error;
        return out;
    }
    // Moved out only now, because the computation above still reads the values from `checked`.
    out.values = std::move(std::get<AnalysisValues>(checked));
    ReportContext context;
    context.notesLabel = std::string(NotesLabel);
    if (notes)
        context.notesLines = NotesFromText(*notes);
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
        // An input left out is not listed; one that took its default shows the default.
        const AnalysisInput& input = analysis.inputs[i];
        // The caller may pass fewer entries than there are inputs; the ones not given count as
        // empty.
        std::string entry = i < entries.size() ? entries[i] : std::string();
        if (entry.empty())
            entry = std::string(input.defaultText);
        if (entry.empty() && input.optional)
            continue;
        context.inputs.push_back({std::string(input.label), std::move(entry)});
    }
    out.reportLines = analysis.report(context, out.result);
    return out;
}

// The refusal is not looked at here, so the caller must check it before asking for the JSON of a
// result.
std::string OneCaseJson(const Analysis& analysis, const OneCaseOutcome& outcome)
{
    return JsonText(analysis.json(outcome.result)) + "\n";
}

// ---- a table ----

namespace {

// The columns a header must name: the inputs that are neither optional nor defaulted.
std::vector<std::string_view> NeededColumns(const Analysis& analysis)
{
    std::vector<std::string_view> needed;
    for (const AnalysisInput& input : analysis.inputs)
        if (!input.optional && input.defaultText.empty())
            needed.push_back(input.name);
    return needed;
}

}  // namespace

// In the result, column[0] belongs to the label and column[k] to input k - 1. With inputs a and b,
// the header "label,b,a" gives {0, 2, 1}. Columns that match no name are ignored. When a column is
// missing or doubled, `error` says so and the positions are not to be relied on.
TableHeaderColumns FindTableColumns(const Analysis& analysis, const std::vector<std::string>& header)
{
    TableHeaderColumns found;
    std::vector<std::string_view> inputNames;
    for (const AnalysisInput& input : analysis.inputs)
        inputNames.push_back(input.name);
    const std::string needs = JoinWithAnd(NeededColumns(analysis));

    // Column of each name (-1: absent): label first, then the inputs. label is optional.
    std::vector<std::string_view> names{"label"};
    names.insert(names.end(), inputNames.begin(), inputNames.end());
    found.column.assign(names.size(), -1);
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name = ColumnName(header[c]);
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (name != names[k])
                continue;
            // A second match is an error because either column could be the one meant. Repeated
            // columns under unknown names do not get this far.
            if (found.column[k] >= 0) {
                found.error = "the column \"" + std::string(names[k]) + "\" appears twice in the header";
                return found;
            }
            found.column[k] = static_cast<long>(c);
        }
    }
    // Ignored columns are counted as well, since this is the full width of the header.
    found.cells = header.size();
    std::string missing;
    std::vector<std::string_view> optional{"label"};
    for (std::size_t k = 1; k < names.size(); ++k) {
        // The label stands first in `names` but is not an input, hence the shift by one.
        const AnalysisInput& input = analysis.inputs[k - 1];
        if (input.optional || !input.defaultText.empty())
            optional.push_back(input.name);
        else if (found.column[k] < 0)
            missing += (missing.empty() ? "" : ", ") + std::string(names[k]);
    }
    // The guess at a wrong file format is made only when a needed column is missing, so an
    // odd-looking header that has them all is accepted. With no such fault the assignment leaves
    // `error` empty, and the message below names the missing columns.
    if (!missing.empty() && !(found.error = HeaderFault(header)).empty())
        return found;
    const std::string optionalText = JoinWithAnd(optional) + (optional.size() == 1 ? " is optional" : " are optional");
    if (!missing.empty())
        found.error = "the header row lacks the column(s) " + missing + " (it needs " + needs + "; " + optionalText + ")";
    return found;
}

CaseRow RowFromRecord(std::vector<std::string>& record, const std::vector<long>& column, std::size_t headerCells)
{
    // Moves the text out of the record, so the record's cells must not be read afterwards; its
    // size does not change, and the check below relies on that. An absent column (-1) or a record
    // that ends early gives an empty cell.
    const auto cell = [&record](long c) {
        return c >= 0 && static_cast<std::size_t>(c) < record.size() ? std::move(record[static_cast<std::size_t>(c)])
                                                                      : std::string();
    };
    CaseRow row;
    row.label = cell(column[0]);
    for (std::size_t k = 1; k < column.size(); ++k)
        row.cells.push_back(cell(column[k]));
    // An unquoted 1,234 becomes two cells and shifts all that follow, so under a header of 3 cells
    // a record of 4 is refused rather than computed from the wrong columns. The cells are filled
    // in all the same, for the output to show. A headerCells of 0 turns the check off, and a short
    // record is left to the entry checks.
    if (headerCells != 0 && record.size() > headerCells)
        row.refusal = "the row has " + std::to_string(record.size()) + " cells, the header " +
                      std::to_string(headerCells) + " (a comma in a number or a text that is not quoted?)";
    return row;
}

std::string EmptyTableError(const Analysis& analysis)
{
    return "the table is empty: it needs a header row with the columns " + JoinWithAnd(NeededColumns(analysis));
}


// A row refused while it was being cut keeps that reason and is not checked further. The values
// are stored before the computation, so a row that fails in computing holds both its values and an
// error.
CaseOutcome RunCaseRow(const Analysis& analysis, const CaseRow& row, const AnalysisOptions& options)
{
    CaseOutcome out;
    if (!row.refusal.empty()) {
        out.error = row.refusal;
        return out;
    }
    std::variant<AnalysisValues, Refusal> checked = CheckEntries(analysis, row.cells);
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        out.error = refusal->Text();
        return out;
    }
    out.values = std::move(std::get<AnalysisValues>(checked));
    // The caller's options are const and serve other rows too, so the thread count is set in a
    // copy.
    AnalysisOptions oneThread = options;
    oneThread.threads = 1;
    if (const auto error = Compute(analysis, out.values, oneThread, out.result))
        out.error = *error;
    return out;
}

std::string TableHeader(const Analysis& analysis)
{
    return CsvRecord(TableColumns(analysis));
}

// Computed and refused rows must come out equally wide: label, inputs, result fields, error. With
// 2 inputs and 3 fields that is 7 cells and 6 commas in either branch, so a column added to one
// branch has to be added to the other and to the header.
std::string TableLine(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome)
{
    // Text cells (the label, a refused row's cells that are not numbers, the reason) are
    // written so that a spreadsheet never runs them as formulas; numbers as they are.
    std::string line = CsvTextField(row.label);
    if (outcome.Computed()) {
        // A value that is absent leaves its cell empty instead of a 0, which would read as a real
        // number.
        for (const std::optional<double>& x : outcome.values) {
            line += ',';
            if (x)
                line += RoundTripNumber(*x);
        }
        for (const std::optional<double>& x : outcome.result.fields) {
            line += ',';
            if (x)
                line += RoundTripNumber(*x);
        }
        // Opens the error cell, left empty for a computed row.
        line += ',';
    } else {
        for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
            const std::string_view cell = i < row.cells.size() ? std::string_view(row.cells[i]) : std::string_view();
            line += ',';
            line += IsWrittenNumber(cell) ? CsvField(cell) : CsvTextField(cell);
        }
        // One comma for each result field keeps the reason in the last column.
        line.append(analysis.fields.size(), ',');
        line += ',';
        line += CsvTextField(outcome.error);
    }
    line += '\n';
    return line;
}

// A computed row gives its inputs as the checked values, a refused one as the texts that were
// entered, so the user can see what was turned down. The order is label, inputs, results, error.
JsonValue::Object TableJsonObject(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome,
                                  const AnalysisOptions& options)
{
    JsonValue::Object object{{"label", row.label}};
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
        if (outcome.Computed())
            object.emplace_back(std::string(analysis.inputs[i].name), JsonValue(outcome.values.at(i)));
        else
            object.emplace_back(std::string(analysis.inputs[i].name), i < row.cells.size() ? row.cells[i] : std::string());
    }
    JsonValue::Object results;
    if (outcome.Computed()) {
        results = analysis.json(outcome.result);
    } else {
        try {
            results = analysis.refusedJson(options);
        } catch (const std::exception&) {
            // Options the analysis cannot read: every row is refused for them, and its
            // error says why; there are no results to name.
        }
    }
    for (auto& member : results)
        object.push_back(std::move(member));
    // The member is present in both cases, so a reader can test it without first asking whether it
    // exists.
    object.emplace_back("error", outcome.Computed() ? JsonValue() : JsonValue(outcome.error));
    return object;
}

// The bracket has no newline of its own: the first row or the end brings it. A table without rows
// thus becomes "[\n]\n", still a valid empty array.
std::string TableStart(const Analysis& analysis, TableFormat format)
{
    return format == TableFormat::Json ? std::string("[") : TableHeader(analysis);
}

std::string TableRowText(const Analysis& analysis, TableFormat format, std::size_t index, const CaseRow& row,
                         const CaseOutcome& outcome, const AnalysisOptions& options)
{
    if (format == TableFormat::Csv)
        return TableLine(analysis, row, outcome);
    // The separator goes before the row, so nobody needs to know which row is the last. Rows must
    // therefore be written in order, starting from index 0; a CSV line ends itself and ignores the
    // index.
    return (index == 0 ? "\n" : ",\n") + JsonText(TableJsonObject(analysis, row, outcome, options));
}

std::string TableEnd(TableFormat format)
{
    return format == TableFormat::Json ? "\n]\n" : "";
}

// Fits an analysis with a repeating group to the table by finding how many members the header
// names. An analysis without a group, with its count already set, or with a group that has no
// members comes back as it is.
const Analysis& TableCase(const Analysis& analysis, const std::vector<std::string>& header)
{
    if (analysis.group == nullptr || analysis.groupCount != 0 || analysis.group->members.empty())
        return analysis;
    const InputGroup& g = *analysis.group;
    int members = 0;
    // The search does not stop at a gap, so the highest number wins: for a group "g" whose first
    // member is "n", the columns g_1_n and g_3_n give 3. Numbers above g.most are not looked for,
    // and with no match the count stays 0.
    for (int j = 1; j <= g.most; ++j) {
        const std::string first = std::string(g.name) + "_" + std::to_string(j) + "_" + std::string(g.members.front().name);
        for (const std::string& cell : header)
            if (ColumnName(cell) == first)
                members = j;
    }
    return WithMembers(analysis, members);
}

// Collects the streamed output in one string. Text that is not CSV ends the run after the first
// pass, with `error` set and no output.
TableRun RunCaseTable(const Analysis& analysis, std::string_view csvText, unsigned threads,
                      const ProgressCallback& progress, const TableSettings& settings)
{
    TableRun run;
    // A first pass finds a text that is not CSV before anything is computed, and counts the
    // rows for the progress.
    std::size_t records = 0;
    {
        CsvReader reader(TextSource(csvText));
        std::vector<std::string> record;
        while (reader.Next(record))
            ++records;
        if (!reader.Error().empty()) {
            run.error = "not a CSV table: " + reader.Error();
            return run;
        }
    }
    // The header is not a row. The test for 0 matters because the count is unsigned, and 0 - 1
    // would wrap to a huge number.
    const std::size_t rows = records > 0 ? records - 1 : 0;

    // The first reader stands at the end of the text, so the second pass needs a new one.
    CsvReader reader(TextSource(csvText));
    ProgressCallback counted;
    // Replaces the total passed by the stream with the rows counted above. Without a caller's
    // callback `counted` stays empty, so that no empty function is called through it.
    if (progress)
        counted = [&progress, rows](std::size_t done, std::size_t /*total*/) { progress(done, rows); };
    const TableStream stream = StreamCaseTable(
        analysis, reader,
        [&run](std::string_view piece) {
            run.csv += piece;
            return true;
        },
        threads, counted, settings);
    run.read = stream.read;
    run.anyRefused = stream.anyRefused;
    run.error = stream.error;
    // Pieces may have been collected before the stream gave up; they are dropped so that a failed
    // run does not hand back part of a table.
    if (!run.read)
        run.csv.clear();
    return run;
}
