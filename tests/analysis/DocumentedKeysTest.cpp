// The manual page and the README list every analysis's JSON keys as its description
// declares them (Analysis::jsonKeys, which RegistryTest holds against the objects the
// analyses write): somewhere in each document, the keys in their order, within a few lines.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Analysis.h"

namespace {

std::vector<std::string> Words(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> words;
    std::string word;
    for (const char c : text.str() + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// True when `keys` occur in order among `words`, within `span` words of the first.
bool ListedInOrder(const std::vector<std::string>& words, std::span<const std::string_view> keys, std::size_t span)
{
    for (std::size_t start = 0; start < words.size(); ++start) {
        if (words[start] != keys.front())
            continue;
        std::size_t k = 1;
        for (std::size_t i = start + 1; i < words.size() && i <= start + span && k < keys.size(); ++i)
            if (words[i] == keys[k])
                ++k;
        if (k == keys.size())
            return true;
    }
    return false;
}

}  // namespace

TEST(DocumentedKeys, ManualAndReadmeListEveryAnalysisKeys)
{
    for (const char* path : {MANUAL_PAGE, README_FILE}) {
        const std::vector<std::string> words = Words(path);
        ASSERT_GT(words.size(), 1000U) << path;
        for (const Analysis* a : Analyses())
            EXPECT_TRUE(ListedInOrder(words, a->jsonKeys, 8 * a->jsonKeys.size())) << path << ": " << a->name;
    }
}
