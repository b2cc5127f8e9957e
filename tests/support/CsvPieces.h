#pragma once
// A CSV source over a text that hands out at most `piece` bytes a call, as a pipe may.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "Csv.h"

inline CsvReader::Source Pieces(const std::string& text, std::size_t piece)
{
    auto offset = std::make_shared<std::size_t>(0);
    return [text, piece, offset](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, piece, text.size() - *offset});
        std::memcpy(buffer, text.data() + *offset, n);
        *offset += n;
        return static_cast<long>(n);
    };
}
