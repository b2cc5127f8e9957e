#pragma once
// CSV as RFC 4180 writes it: comma, double quotes, CR LF or LF. Reading splits a whole
// text into records; writing quotes a field only when it must. No Qt.
#include <string>
#include <string_view>
#include <vector>

struct CsvReadResult {
    std::vector<std::vector<std::string>> records;  // the header row first
    std::string error;                              // set when the text is not CSV
};

// Splits CSV text into records of fields. Quoted fields may hold commas, line breaks and
// doubled quotes. A record may end with CR LF, LF or a lone CR; empty lines are skipped;
// a UTF-8 byte-order mark at the start is dropped. An unterminated quote is an error.
CsvReadResult ReadCsv(std::string_view text);

// One field as CSV writes it: quoted (inner quotes doubled) when it holds a comma, a quote,
// CR or LF, or begins or ends with a blank; otherwise unchanged.
std::string CsvField(std::string_view field);

// One record: the fields as CsvField writes them, separated by commas, ended by LF.
std::string CsvRecord(const std::vector<std::string>& fields);
