/*
 * Puts the power report together as lines of text: the shared head, a line naming the test, then
 * the powers at one size and the smallest sizes for a target, each block added when its result is
 * given. The helpers append to one vector in the order they are called, and each block ends with
 * an empty line. The powers and sizes come ready from the results; the sign of the effect only
 * picks words here.
 */
#include "PowerReport.h"

#include <cmath>

#include "NumberText.h"

namespace {

std::string PowerHeading(const PowerQuestion& q)
{
    // The word after the number carries the sign, so the number is the absolute value: -2 reads as
    // 2.000 SDs below. An effect of 0 counts as below, here and in TestLine.
    return std::string(" POWER OF THE ") + (q.twoSided ? "TWO" : "ONE") +
           "-TAILED TEST AND NUMBER OF CONTROLS: an individual " + FixedDecimals(std::fabs(q.effect), 3) +
           (q.effect <= 0 ? " control SDs below the control mean, alpha = " : " control SDs above the control mean, alpha = ") +
           FixedDecimals(q.alpha, 3);
}

// Which test the powers are of.
std::string TestLine(const PowerQuestion& q)
{
    if (q.twoSided)
        return " The test: two-tailed, alpha / 2 = " + FixedDecimals(q.alpha / 2, 4) + " in each tail";
    return std::string(" The test: one-tailed, in the direction of the effect (of ") +
           (q.effect <= 0 ? "a deficit, a score below" : "an excess, a score above") + " the controls)";
}

void AddPowerLines(std::vector<std::string>& lines, const PowerResult& p)
{
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };
    add(" Power with " + std::to_string(p.n) + " controls:");
    add("   individual drawn from a population at that distance = " + FixedDecimals(p.power_random_case, 3));
    add("   individual's true score fixed at that distance = " + FixedDecimals(p.power_fixed_score, 3));
    add(" Power as the number of controls grows, individual drawn from the population = " +
        FixedDecimals(p.ceiling, 3));
    add("");
}

void AddControlsLines(std::vector<std::string>& lines, const ControlsResult& c)
{
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };
    add(" Smallest number of controls for a power of " + FixedDecimals(c.target, 3) + ":");
    const std::string limit = std::to_string(MaxControlsSearched);
    std::string drawn;
    // A target equal to the ceiling counts as not reachable. The search limit is the reason left
    // when neither case applies.
    if (c.n_random_case)
        drawn = std::to_string(*c.n_random_case) + " (power " + FixedDecimals(*c.power_random_case, 3) + ")";
    else if (c.target >= c.ceiling)
        drawn = "not reachable (the power levels off at " + FixedDecimals(c.ceiling, 3) + ")";
    else
        drawn = "more than " + limit;
    add("   individual drawn from a population at that distance = " + drawn);
    std::string fixed;
    // Without a size, a recorded peak is reported first; an effect of 0 or more comes next, and
    // the search limit remains for a negative effect.
    if (c.n_fixed_score)
        fixed = std::to_string(*c.n_fixed_score) + " (power " + FixedDecimals(*c.power_fixed_score, 3) + ")";
    else if (c.fixed_peak_n)
        fixed = "not reachable (the highest power is " + FixedDecimals(*c.fixed_peak_power, 3) + ", with " +
                std::to_string(*c.fixed_peak_n) + " controls)";
    else if (c.effect >= 0)
        fixed = "not reachable (the power falls as the number of controls grows)";
    else
        fixed = "more than " + limit;
    add("   individual's true score fixed at that distance = " + fixed);
    add("");
}

}  // namespace

std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                          const PowerQuestion& question, const PowerResult* power,
                                          const ControlsResult* controls)
{
    std::vector<std::string> lines;
    AddReportHead(lines, memoNotEmpty, PowerHeading(question), inputs);
    lines.push_back(TestLine(question));
    lines.emplace_back("");
    if (power)
        AddPowerLines(lines, *power);
    if (controls)
        AddControlsLines(lines, *controls);
    return lines;
}
