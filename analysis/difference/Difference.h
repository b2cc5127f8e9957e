#pragma once
// The difference between one person's scores on two tasks X and Y, each compared with the
// same control sample (size n, means, SDs and the correlation r of the tasks), and whether
// the two scores dissociate. No Qt.
//
// With z_x = (score_x - mean_x) / sd_x, z_y likewise and D = z_x - z_y:
//   each task alone    the single case's t test on each task (df n - 1, one-tailed p in the
//                      direction of the score);
//   standardized       tasks on different scales: psi, the positive root of
//                      a psi^4 + b psi^2 + c = 0 with a = (1 + r)(1 - r^2),
//                      b = (1 - r)[4(n - 1)^2 + 4(1 + r)(n - 1) + (1 + r)(5 + r)],
//                      c = -2 D^2 n (n - 1)^2 / (n + 1), referred to t with n - 1 df;
//                      effect size Z-DCC = D / sqrt(2 - 2r); no classical limits;
//   raw                tasks on one scale: the single case's test on the difference score,
//                      its SD s_D = sqrt(sd_x^2 + sd_y^2 - 2 r sd_x sd_y); the effect size
//                      z_D with limits from the non-central t, as the single case's;
//   Bayesian           simulation from the posterior of the controls' mean vector and
//                      covariance matrix, under the calibrated or the standard prior
//                      (DifferenceBayes.h), on either scale;
//   dissociation       a deficit is a one-tailed p below 0.05 on the impaired side of a
//                      task; the difference is significant when its two-tailed p is below
//                      0.05; "classical" is a deficit on exactly one task with a significant
//                      difference, "strong" deficits on both with a significant difference,
//                      "none" anything else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DifferenceScale { Standardized, Raw };
enum class DifferenceMethod { Classical, Bayes };
enum class DifferencePrior { Calibrated, Standard };
enum class ImpairedSide { Low, High };  // the side on which a score is worse
enum class Dissociation { None, Classical, Strong };

// The entries, as typed (n is checked to be a whole number).
struct DifferenceInputs {
    double n = 0;
    double meanX = 0;
    double sdX = 0;
    double scoreX = 0;
    double meanY = 0;
    double sdY = 0;
    double scoreY = 0;
    double r = 0;
};

struct DifferenceOptions {
    static constexpr double DefaultLevelPercent = 95;
    static constexpr double MinLevelPercent = 50;
    static constexpr double MaxLevelPercent = 99.9;
    static constexpr int64_t DefaultDraws = 1000000;
    static constexpr int64_t MaxDraws = 100000000;  // memory bounded whatever the draws (DifferenceBayes.h)
    static constexpr uint32_t DefaultSeed = 314159;

    DifferenceScale scale = DifferenceScale::Standardized;
    DifferenceMethod method = DifferenceMethod::Classical;
    DifferencePrior prior = DifferencePrior::Calibrated;  // Bayesian method only
    ImpairedSide impairedX = ImpairedSide::Low;
    ImpairedSide impairedY = ImpairedSide::Low;
    double levelPercent = DefaultLevelPercent;  // two-sided limits, [50, 99.9]
    int64_t draws = DefaultDraws;               // Bayesian method only
    uint32_t seed = DefaultSeed;                // Bayesian method only
    unsigned threads = 0;                       // 0: as many as the machine has; no effect on the numbers
    bool sentence = false;                      // the report ends with a sentence to quote

    bool operator==(const DifferenceOptions&) const = default;
};

// Why the entries or options cannot be analysed: the input by its table name ("sd_x",
// "draws"), the rule it breaks ("above 0") and the value given; `message` is the one
// sentence for the user, e.g. "The SD of task X (sd_x) must be above 0; it is -1."
// Entries that pass the checks but whose statistics overflow (a score of 1e308 with an SD
// of 1e-300) give input "", rule "computable" and the distribution library's message.
struct DifferenceRefusal {
    std::string input;
    std::string rule;
    double value = 0;
    std::string message;
};

// Every input finite; n a whole number from 4 to 2147483647; sd_x and sd_y above 0; r
// strictly between -1 and 1; the level in [50, 99.9]; for the Bayesian method draws in
// [1, 100000000]. The first rule broken, in the order of the inputs, or nothing.
std::optional<DifferenceRefusal> CheckDifference(const DifferenceInputs& in, const DifferenceOptions& options);

// One task compared with the controls alone.
struct TaskTest {
    double z = 0;           // (score - mean) / sd
    double t = 0;           // the single case's t
    double oneTailed = 0;   // tail beyond |t|
    bool deficit = false;   // oneTailed < 0.05 with the score on the impaired side
};

struct DifferenceResult {
    DifferenceInputs inputs;
    DifferenceOptions options;
    int32_t n = 0;
    int32_t df = 0;          // n - 1
    TaskTest x;
    TaskTest y;
    double d = 0;            // z_x - z_y

    // The difference under the scale and method chosen.
    std::optional<double> statistic;  // psi (standardized) or t (raw); none for the Bayesian method
    double oneTailed = 0;             // classical: tail of t beyond the statistic; Bayesian: min(mean p, 1 - mean p)
    double twoTailed = 0;
    double percentBelow = 0;          // percentage of controls whose difference lies below the person's
    std::optional<double> lowerPct;   // limits on it at the level; none for the classical standardized test
    std::optional<double> upperPct;
    double effectSize = 0;            // Z-DCC (standardized) or z_D (raw), always classical
    std::optional<double> effectLower;
    std::optional<double> effectUpper;
    std::optional<double> percentBelowError;  // Bayesian only: Monte Carlo standard error of percentBelow

    Dissociation dissociation = Dissociation::None;
    std::string verdict;  // the verdict and its reason in words, one sentence
};

struct CheckedDifference {
    std::optional<DifferenceResult> value;
    std::optional<DifferenceRefusal> refusal;  // set when value is not
    bool ok() const { return value.has_value(); }
};

// The whole analysis: CheckDifference, then every method the options ask for. Errors of
// the distribution library become a refusal naming the computation.
CheckedDifference AnalyseDifference(const DifferenceInputs& in, const DifferenceOptions& options);

// The parts, for the analysis and its tests.
// psi of the standardized difference test: psi^2 = -2c / (b + sqrt(b^2 - 4ac)), the positive
// root of a psi^4 + b psi^2 + c = 0 written without the cancellation of -b + sqrt(b^2 - 4ac)
// (a > 0, b > 0, c <= 0 for |r| < 1, n >= 2).
double StandardizedDifferencePsi(double d, double r, int32_t n);
// Z-DCC = d / sqrt(2 - 2r).
double StandardizedEffectSize(double d, double r);
// s_D = sqrt(sd_x^2 + sd_y^2 - 2 r sd_x sd_y), formed as sqrt((sd_x - sd_y)^2 + 2 (1 - r) sd_x sd_y),
// a sum of two terms that are never negative.
double DifferenceSd(double sdX, double sdY, double r);

// Names used on the command line and in JSON.
std::string_view ScaleName(DifferenceScale scale);          // "standardized", "raw"
std::string_view DifferenceMethodName(DifferenceMethod m);  // "classical", "bayes"
std::string_view PriorName(DifferencePrior prior);          // "calibrated", "standard"
std::string_view ImpairedName(ImpairedSide side);           // "low", "high"
std::string_view DissociationName(Dissociation d);          // "none", "classical", "strong"
std::optional<DifferenceScale> ScaleFromName(std::string_view name);
std::optional<DifferenceMethod> DifferenceMethodFromName(std::string_view name);
std::optional<DifferencePrior> PriorFromName(std::string_view name);
std::optional<ImpairedSide> ImpairedFromName(std::string_view name);
