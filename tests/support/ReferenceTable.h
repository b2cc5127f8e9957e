// Reads the reference tables made with mpmath (tests/support/reference/*.csv): a comment
// line starting with '#', a header line, then comma-separated rows. Values stay text until
// a test converts them with ToReal, so 30 digits reach a long double intact.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace reference {

struct tRow {
    std::map<std::string, std::string> Fields;
    const std::string& operator[](const std::string& name) const
    {
        const auto it = Fields.find(name);
        if (it == Fields.end())
            throw std::runtime_error("no column " + name);
        return it->second;
    }
    bool Has(const std::string& name) const
    {
        const auto it = Fields.find(name);
        return it != Fields.end() && !it->second.empty();
    }
};

inline std::vector<std::string> SplitCsvLine(const std::string& line)
{
    // The tables quote no field that holds a comma except labels, which use none.
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

inline std::vector<tRow> ReadTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<tRow> rows;
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitCsvLine(line);
        if (header.empty()) {
            header = fields;
            continue;
        }
        tRow row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
            row.Fields[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

inline long double ToReal(const std::string& text)
{
    return std::strtold(text.c_str(), nullptr);
}

// Relative error |got - want| / |want|; a reference below 1e-300 counts as matched (error 0)
// when the output is 0 or subnormal, since a double cannot hold it as a normal number.
inline long double RelativeError(long double got, long double want)
{
    if (std::fabs(want) < 1e-300L && (got == 0 || std::fabs(got) < 2.2250738585072014e-308L))
        return 0;
    if (want == 0)
        return std::fabs(got);
    return std::fabs(got - want) / std::fabs(want);
}

}  // namespace reference
