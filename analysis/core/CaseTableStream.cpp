// A table streamed on every core: the calling thread cuts the input into blocks of whole
// records, the workers parse, check, compute and format a block each, and a writer thread
// writes the rows in input order (RunBlocksInOrder).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <utility>

#include "CaseTable.h"

namespace {

// A block is cut to take about this long to compute: long enough that handing it over costs
// nothing beside it, short enough that the last blocks keep every core busy and that a
// table of slow rows (many draws) is still spread over every core.
constexpr std::int64_t BlockNanoseconds = 2'000'000;
constexpr std::size_t MaxBlockRows = 512;

struct Block {
    CsvBlock csv;
    std::size_t firstRow = 0;  // the index of its first row in the table
    std::size_t Bytes() const { return csv.bytes.capacity(); }
};

struct BlockText {
    std::string text;               // the rows' texts, one after the other
    std::vector<std::size_t> ends;  // where each row's text ends in `text`
    // Each row and its outcome, for TableSettings::eachRow (empty without it).
    std::vector<std::pair<CaseRow, CaseOutcome>> rows;
    bool anyRefused = false;
    bool inputWaits = false;        // the input waited after this block
    std::string error;              // the block's parser stopped here (input that is not UTF-8)
    std::size_t Bytes() const { return text.capacity() + ends.capacity() * sizeof(std::size_t) + error.capacity(); }
};

}  // namespace

TableStream StreamCaseTable(const Analysis& description, CsvReader& reader, const TableWriter& write, unsigned threads,
                            const ProgressCallback& progress, const TableSettings& settings)
{
    TableStream run;
    std::vector<std::string> record;
    if (!reader.Next(record)) {
        run.error = !reader.Error().empty() ? reader.Error() : EmptyTableError(description);
        return run;
    }
    const Analysis& analysis = TableCase(description, record);
    const TableHeaderColumns found = FindTableColumns(analysis, record);
    if (!found.error.empty()) {
        run.error = found.error;
        return run;
    }
    run.read = true;
    if (!write(TableStart(analysis, settings.format))) {
        run.stopped = true;
        return run;
    }

    // Rows a block: from the time the workers' rows took so far (one row a block until the
    // first block is done, so that a few slow rows go to as many cores).
    std::atomic<std::size_t> blockRows{1};
    std::atomic<std::int64_t> rowNanoseconds{0};  // a running mean, 0 until the first block
    std::size_t rowsRead = 0;

    BlockRunOptions options;
    options.threads = threads;
    options.bytesInFlight = TableBytesInFlight;
    if (progress)
        options.tick = [&run, &progress] { progress(run.rows, 0); };

    const CsvLimits blockLimits = reader.Limits();
    const auto next = [&]() -> std::optional<Block> {
        Block block;
        if (!reader.NextBlock(block.csv, blockRows.load(std::memory_order_relaxed), TableBlockBytes))
            return std::nullopt;
        block.firstRow = rowsRead;
        rowsRead += block.csv.records;
        return block;
    };
    const auto work = [&](Block&& block) {
        const auto start = std::chrono::steady_clock::now();
        BlockText out;
        out.inputWaits = block.csv.inputWaits;
        CsvLimits limits = blockLimits;
        limits.firstLine = block.csv.firstLine;
        CsvReader parser(TextSource(block.csv.bytes), limits);
        std::vector<std::string> cells;
        std::size_t index = block.firstRow;
        while (parser.Next(cells)) {
            const CaseRow row = RowFromRecord(cells, found.column, found.cells);
            const CaseOutcome outcome = RunCaseRow(analysis, row, settings.options);
            out.anyRefused = out.anyRefused || !outcome.Computed();
            out.text += TableRowText(analysis, settings.format, index++, row, outcome, settings.options);
            out.ends.push_back(out.text.size());
            if (settings.eachRow)
                out.rows.emplace_back(row, outcome);
        }
        out.error = parser.Error();

        const std::size_t rows = index - block.firstRow;
        if (rows > 0) {
            const std::int64_t took =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
            const std::int64_t perRow = std::max<std::int64_t>(1, took / static_cast<std::int64_t>(rows));
            const std::int64_t before = rowNanoseconds.load(std::memory_order_relaxed);
            const std::int64_t mean = before == 0 ? perRow : (3 * before + perRow) / 4;
            rowNanoseconds.store(mean, std::memory_order_relaxed);
            blockRows.store(std::clamp<std::size_t>(static_cast<std::size_t>(BlockNanoseconds / mean), 1, MaxBlockRows),
                            std::memory_order_relaxed);
        }
        return out;
    };
    const auto deliver = [&](BlockText&& block) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < block.ends.size(); ++i) {
            const std::size_t end = block.ends[i];
            ++run.rows;
            if (!write(std::string_view(block.text).substr(from, end - from))) {
                run.stopped = true;
                return false;
            }
            from = end;
            if (settings.eachRow)
                settings.eachRow(run.rows - 1, block.rows[i].first, block.rows[i].second);
        }
        run.anyRefused = run.anyRefused || block.anyRefused;
        if (!block.error.empty()) {
            run.error = block.error;
            return false;
        }
        if (block.inputWaits && progress)
            progress(run.rows, 0);
        return true;
    };
    RunBlocksInOrder<Block, BlockText>(next, work, deliver, options);

    if (run.stopped)
        return run;
    if (run.error.empty())
        run.error = reader.Error();
    if (run.error.empty()) {
        const std::string end = TableEnd(settings.format);
        if (!end.empty() && !write(end))
            run.stopped = true;
    }
    return run;
}
