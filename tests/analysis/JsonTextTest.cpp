// The JSON writer, read back by a small parser written here for the purpose (the grammar
// of RFC 8259: objects, arrays, strings with escapes, numbers, true, false, null), and the
// JSON object of one analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaseJson.h"
#include "EffectSize.h"
#include "JsonText.h"
#include "SummaryText.h"

namespace {

// ---------------------------------------------------------------------------
// A minimal reader
// ---------------------------------------------------------------------------

struct Node {
    // A default Node is a JSON null. The reader returns such a node when it fails before it knows
    // the kind, so a Null is meaningful only if the reader has not failed.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    // Keeping the literal lets a test check an integer digit by digit even when a double cannot
    // hold it.
    std::string text;  // String; for Number the literal as written
    std::vector<Node> items;
    // A vector of pairs and not a map, so that the order in the text and any repeated key survive.
    // The tests compare key order through Keys.
    std::vector<std::pair<std::string, Node>> members;

    // Returns the first member with this key. A missing key is recorded as a failure and yields a
    // null node, so a chained access such as n["a"].items stays valid and the test runs on. The
    // node is static because a reference to it is returned.
    const Node& operator[](const std::string& key) const
    {
        for (const auto& [k, v] : members)
            if (k == key)
                return v;
        static const Node missing{};
        ADD_FAILURE() << "no key " << key;
        return missing;
    }
};

// A recursive-descent parser: Value reads one value at pos_ and calls itself for members and
// items, while Take, Word and StringBody move the cursor. Nothing throws on bad syntax; the first
// error is kept in failed and why, which the caller must look at after Document. One Reader serves
// one text, since pos_ is never reset.
class Reader {
public:
    explicit Reader(std::string text) : s_(std::move(text)) {}

    // Reads one value and demands that only white space follows. This is also what rejects
    // leftovers such as the 12 in 012, where the number ends after the 0.
    Node Document()
    {
        Node n = Value();
        Space();
        if (pos_ != s_.size())
            Fail("text after the value");
        return n;
    }

    bool failed = false;
    std::string why;

private:
    std::string s_;
    std::size_t pos_ = 0;

    // Only the first message is kept, since later ones merely follow from it. Moving the cursor to
    // the end makes every further Take return false, so the open loops and recursive calls finish
    // without special handling.
    void Fail(const std::string& message)
    {
        if (!failed) {
            failed = true;
            why = message + " at " + std::to_string(pos_);
        }
        pos_ = s_.size();
    }
    void Space()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Skips white space, then consumes c only if it is next. When it returns false the character
    // is still there for the next attempt, which the tests for ',' and then for a closing bracket
    // rely on.
    bool Take(char c)
    {
        Space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // compare looks at no more than the rest of the text, so a word cut short at the end does not
    // match. It does not check what follows the word: the x in truex is left for the caller to
    // reject.
    bool Word(const char* w)
    {
        const std::string word(w);
        if (s_.compare(pos_, word.size(), word) == 0) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    // Starts just after the opening quote and consumes the closing one. It returns the text with
    // the escapes resolved, so it serves keys and string values alike.
    std::string StringBody()
    {
        std::string out;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return out;
            // JSON forbids raw control characters in strings. The cast is needed because char may
            // be signed: the UTF-8 byte 0xC3 would then be negative and look smaller than 0x20.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("raw control character in a string");
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so it leaves the loop and
            // is reported as an unterminated string.
            if (pos_ >= s_.size())
                break;
            const char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (pos_ + 4 > s_.size()) {
                    Fail("short \\u escape");
                    return out;
                }
                const long code = std::strtol(s_.substr(pos_, 4).c_str(), nullptr, 16);
                pos_ += 4;
                if (code >= 0x80) {
                    Fail("this reader only needs \\u escapes below 0x80");
                    return out;
                }
                out += static_cast<char>(code);
                break;
            }
            default: Fail("bad escape"); return out;
            }
        }
        Fail("unterminated string");
        return out;
    }
    Node Value()
    {
        Space();
        Node n;
        if (pos_ >= s_.size()) {
            Fail("missing value");
            return n;
        }
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            n.kind = Node::Object;
            // The empty object has to be settled first, because the loop below demands at least
            // one key.
            if (Take('}'))
                return n;
            // Each comma leads back to the demand for a key, so a trailing comma as in {"a":1,}
            // fails with "key expected".
            do {
                if (!Take('"')) {
                    Fail("key expected");
                    return n;
                }
                std::string key = StringBody();
                if (!Take(':')) {
                    Fail("colon expected");
                    return n;
                }
                n.members.emplace_back(key, Value());
            } while (Take(','));
            if (!Take('}'))
                Fail("} expected");
        } else if (c == '[') {
            ++pos_;
            n.kind = Node::Array;
            if (Take(']'))
                return n;
            // As with objects, a comma must be followed by another item: in [1,] the closing
            // bracket is read as a value and fails with "number expected".
            do
                n.items.push_back(Value());
            while (Take(','));
            if (!Take(']'))
                Fail("] expected");
        } else if (c == '"') {
            ++pos_;
            n.kind = Node::String;
            n.text = StringBody();
        } else if (Word("true")) {
            n.kind = Node::Bool;
            n.boolean = true;
        } else if (Word("false")) {
            n.kind = Node::Bool;
        } else if (Word("null")) {
            n.kind = Node::Null;
        } else {
            // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
            const std::size_t start = pos_;
            // Moves over a run of digits and tells whether there was at least one, which the
            // grammar requires in the integer part, after the point and in the exponent.
            auto digits = [&] {
                const std::size_t from = pos_;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                    ++pos_;
                return pos_ > from;
            };
            if (pos_ < s_.size() && s_[pos_] == '-')
                ++pos_;
            // A leading zero stands alone in JSON, so only that one digit is taken; otherwise a
            // full run of digits is needed.
            if (pos_ < s_.size() && s_[pos_] == '0')
                ++pos_;
            else if (!digits()) {
                Fail("number expected");
                return n;
            }
            if (pos_ < s_.size() && s_[pos_] == '.') {
                ++pos_;
                if (!digits())
                    Fail("digits after the point expected");
            }
            if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
                ++pos_;
                if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                    ++pos_;
                if (!digits())
                    Fail("exponent digits expected");
            }
            n.kind = Node::Number;
            n.text = s_.substr(start, pos_ - start);
            n.number = std::strtod(n.text.c_str(), nullptr);  // the "C" locale of a test
        }
        return n;
    }
};

// Reports a syntax error as a test failure and still returns the node. It uses EXPECT because
// ASSERT cannot be used in a function that returns a value.
Node Parse(const std::string& text)
{
    Reader reader(text);
    Node n = reader.Document();
    EXPECT_FALSE(reader.failed) << reader.why << " in " << text;
    return n;
}

// ---------------------------------------------------------------------------
// The writer
// ---------------------------------------------------------------------------

TEST(JsonText, NumbersReadBackToTheSameDouble)
{
    // Values that a writer with too few digits or a fixed format would spoil: a third, the
    // smallest subnormal, the largest double, 1e-300 and minus zero.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             0.1,
                             1.0 / 3,
                             4.44491628749571,
                             1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -123456789012345680.0,
                             6.02214076e23};
    for (const double x : values) {
        const std::string text = JsonNumber(x);
        const Node n = Parse(text);
        ASSERT_EQ(n.kind, Node::Number) << text;
        EXPECT_EQ(n.number, x) << text;
        // 0.0 == -0.0, so only the sign bit shows whether minus zero survived the round trip.
        EXPECT_EQ(std::signbit(n.number), std::signbit(x)) << text;
    }
    // By the shortest-text rule: 0.1 is written "0.1", not 0.1000000000000000055511.
    EXPECT_EQ(JsonNumber(0.1), "0.1");
    EXPECT_EQ(JsonNumber(95), "95");
    // JSON has no text for infinities or NaN, so they become null and cannot be told apart after
    // reading.
    for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(JsonNumber(x), "null");
}

TEST(JsonText, StringsAreEscapedAndReadBack)
{
    // The text with the nul needs an explicit length, because the constructor would otherwise stop
    // at the first zero. Its visible part has 4 + 1 + 5 + 1 + 5 + 1 = 17 characters; 18 takes in
    // the literal's closing zero too, so a nul at the very end is tested as well.
    const std::string texts[] = {"plain", "", "quote \" and backslash \\", "tab\tnew\nline\rret",
                                 std::string("nul \0 and \x01 and \x1f", 18), "UTF-8 \xc3\xa9\xe2\x82\xac", "slash /"};
    for (const std::string& t : texts) {
        const std::string quoted = JsonQuoted(t);
        for (const char c : quoted)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control character in " << quoted;
        const Node n = Parse(quoted);
        ASSERT_EQ(n.kind, Node::String) << quoted;
        EXPECT_EQ(n.text, t) << quoted;
    }
    EXPECT_EQ(JsonQuoted("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(JsonText, NestedValuesKeepTheirOrderAndKinds)
{
    // The key b stands before a to show that members are not sorted. The two optionals cover both
    // cases: empty becomes null, filled becomes its number. 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992, so it shows that integers do not pass through
    // double.
    const JsonValue value = JsonValue::Object{
        {"b", 1},
        {"a", JsonValue::Array{JsonValue(), true, false, 2.5, "x", JsonValue::Object{}}},
        {"none", std::optional<double>()},
        {"some", std::optional<double>(0.25)},
        {"big", int64_t{9007199254740993}},
    };
    const std::string text = JsonText(value);
    EXPECT_EQ(text, "{\"b\":1,\"a\":[null,true,false,2.5,\"x\",{}],\"none\":null,\"some\":0.25,\"big\":9007199254740993}");
    const Node n = Parse(text);
    ASSERT_EQ(n.kind, Node::Object);
    // An ASSERT, because the next line indexes the vector and would read out of bounds if it were
    // empty.
    ASSERT_EQ(n.members.size(), 5u);
    EXPECT_EQ(n.members[0].first, "b");
    EXPECT_EQ(n["a"].items.size(), 6u);
    EXPECT_EQ(n["a"].items[0].kind, Node::Null);
    EXPECT_EQ(n["a"].items[5].kind, Node::Object);
    EXPECT_EQ(n["big"].text, "9007199254740993");  // integers are written exactly
}

// ---------------------------------------------------------------------------
// One analysis as JSON
// ---------------------------------------------------------------------------

const std::vector<std::string> CaseKeys = {"t",           "df",           "one_tailed", "two_tailed", "percent_below",
                                           "lower_pct",   "upper_pct",    "effect_size", "effect_lower",
                                           "effect_upper", "level",       "interval",   "method",     "draws",
                                           "seed",        "summary"};

// Lists the keys in the order written, so comparing with CaseKeys catches a moved, missing, added
// or repeated key.
std::vector<std::string> Keys(const Node& n)
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : n.members)
        keys.push_back(k);
    return keys;
}

TEST(CaseJson, ClassicalCaseHasEveryKeyAndItsValues)
{
    CaseOptions options;
    options.levelPercent = 90;
    options.interval = IntervalKind::Upper;
    // The optional is dereferenced without a check, which is valid only because these inputs are
    // accepted. The value is copied out before the temporary result is destroyed.
    const CaseAnalysis a = *AnalyseCase(100, 15, 10, 70, options, 1).value;
    const Node n = Parse(JsonText(CaseJson(a)));
    EXPECT_EQ(Keys(n), CaseKeys);
    // Full precision: each number reads back as the double the analysis holds.
    EXPECT_EQ(n["t"].number, a.test.TValue);
    // Degrees of freedom are n - 1 = 9. Comparing the literal and not the number also requires it
    // to be written without a decimal point.
    EXPECT_EQ(n["df"].text, "9");
    EXPECT_EQ(n["one_tailed"].number, a.test.OneTailedP);
    EXPECT_EQ(n["two_tailed"].number, a.test.TwoTailedP);
    EXPECT_EQ(n["percent_below"].number, a.percentBelow);
    EXPECT_EQ(n["effect_size"].number, -2.0);  // (70 - 100) / 15
    EXPECT_EQ(n["upper_pct"].number, *a.limits.percent.upper);
    EXPECT_EQ(n["effect_upper"].number, *a.limits.effect.upper);
    EXPECT_EQ(n["lower_pct"].kind, Node::Null);  // the side a one-sided interval omits
    EXPECT_EQ(n["effect_lower"].kind, Node::Null);
    EXPECT_EQ(n["level"].number, 90);
    EXPECT_EQ(n["interval"].text, "upper");
    EXPECT_EQ(n["method"].text, "classical");
    // Draws and seed have no meaning for the classical method. Their keys stay in the object with
    // null, so that every case has the same keys.
    EXPECT_EQ(n["draws"].kind, Node::Null);
    EXPECT_EQ(n["seed"].kind, Node::Null);
    EXPECT_EQ(n["summary"].text, SummarySentence(a));
}

TEST(CaseJson, SampleOfTwoBayesianAndRefusedCases)
{
    const CaseAnalysis two = *AnalyseCase(100, 15, 2, 70, {}, 1).value;
    const Node n2 = Parse(JsonText(CaseJson(two)));
    // With n = 2 there are no limits, and their keys must be present with null: a key left out
    // would be reported by operator[]. The interval kind is still named.
    for (const char* key : {"lower_pct", "upper_pct", "effect_lower", "effect_upper"})
        EXPECT_EQ(n2[key].kind, Node::Null) << key;
    EXPECT_EQ(n2["interval"].text, "two-sided");

    CaseOptions bayes;
    bayes.method = EstimateMethod::Bayes;
    bayes.draws = 1000;
    // Larger than 2147483647, the largest signed 32-bit value. A seed passed through such a type
    // would come out as -294967296 instead.
    bayes.seed = 4000000000u;
    const CaseAnalysis b = *AnalyseCase(100, 15, 10, 70, bayes, 1).value;
    const Node nb = Parse(JsonText(CaseJson(b)));
    EXPECT_EQ(nb["method"].text, "bayes");
    EXPECT_EQ(nb["draws"].text, "1000");
    EXPECT_EQ(nb["seed"].text, "4000000000");
    EXPECT_EQ(nb["percent_below"].number, b.percentBelow);
    EXPECT_EQ(nb["t"].number, b.test.TValue);

    // A refused case has no results, so the object is built from the options alone. It keeps the
    // full key list, with null for t and the summary, but still names the method that was asked
    // for.
    const Node refused = Parse(JsonText(RefusedCaseJson(bayes)));
    EXPECT_EQ(Keys(refused), CaseKeys);
    EXPECT_EQ(refused["t"].kind, Node::Null);
    EXPECT_EQ(refused["summary"].kind, Node::Null);
    EXPECT_EQ(refused["method"].text, "bayes");
}

}  // namespace
