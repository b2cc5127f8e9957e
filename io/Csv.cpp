#include "Csv.h"

CsvReadResult ReadCsv(std::string_view text)
{
    CsvReadResult out;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<std::string> record;
    std::string field;
    bool fieldQuoted = false;  // the current field began with a quote
    std::size_t line = 1;

    const auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        fieldQuoted = false;
    };
    const auto endRecord = [&] {
        // An empty line is one empty, unquoted field: no record.
        const bool emptyLine = record.empty() && field.empty() && !fieldQuoted;
        if (!emptyLine) {
            endField();
            out.records.push_back(std::move(record));
        }
        record.clear();
        field.clear();
        fieldQuoted = false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty() && !fieldQuoted) {
            // A quoted field: up to the quote not doubled.
            fieldQuoted = true;
            const std::size_t openedOnLine = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    out.error = "a quoted field opened on line " + std::to_string(openedOnLine) + " is never closed";
                    out.records.clear();
                    return out;
                }
                const char q = text[i++];
                if (q == '"') {
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (q == '\n')
                    ++line;
                field += q;
            }
            // Anything between the closing quote and the next separator is kept as it stands.
            continue;
        }
        if (c == ',') {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRecord();
            ++line;
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            field += c;
            ++i;
        }
    }
    endRecord();
    return out;
}

std::string CsvField(std::string_view field)
{
    const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote)
        return std::string(field);
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvRecord(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (c > 0)
            out += ',';
        out += CsvField(fields[c]);
    }
    out += '\n';
    return out;
}
