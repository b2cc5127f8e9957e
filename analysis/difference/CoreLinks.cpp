// The links to the single case's analysis and to the number texts (see CoreLinks.h).
#include "CoreLinks.h"

#include "ConfidenceLimits.h"
#include "NumberText.h"
#include "Presentation.h"
#include "SingleCase.h"

namespace difference_core {

SingleTest SingleCaseTest(double mean, double sd, int32_t n, double score)
{
    // The analysis takes n as a double, which holds every int32_t exactly; only t and the
    // one-tailed p are passed on.
    const SingleCaseResult r = AnalyseSingleCase(mean, sd, static_cast<double>(n), score);
    return {r.TValue, r.OneTailedP};
}

stats::real NoncentralityForQuantile(stats::real df, stats::real c, stats::real p)
{
    // The leading :: is needed here and in the other wrappers that share their target's name:
    // without it the call would find this function itself and never end.
    return ::NoncentralityForQuantile(df, c, p);
}

std::string ReportFixed(double x, int decimals)
{
    return FixedDecimals(x, decimals);
}

std::string ShortestText(double x)
{
    return RoundTripNumber(x);
}

std::string PlainFixed(double x, int decimals)
{
    return ::PlainFixed(x, decimals);
}

std::string PValueWords(double p)
{
    return ::PValueWords(p);
}

std::string LevelText(double levelPercent)
{
    return ::LevelText(levelPercent);
}

}  // namespace difference_core
