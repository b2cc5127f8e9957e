// Monte Carlo references for the Bayesian estimate of a difference, made by
// difference_bayes_reference.py in this folder (an independent numpy sampler, 100000000 draws
// a case; see its text). Each value comes with its Monte Carlo standard error. Do not
// edit: run the script.
#pragma once

#include "Difference.h"

// Holds a table of expected percentages, effect sizes and limits that a seeded sampler is compared
// with. Each row carries the full call, inputs with scale and prior, next to the answers, so a
// test can loop over the table and pass the fields straight on. Every expected number is followed
// by its own standard error, which the test combines with the sampler's error to set the allowed
// gap. The row has no field for the level: the limits belong to 95, which the caller has to pass
// itself.
struct DifferenceBayesReferenceRow {
    const char* name;
    // Filled by position: n, then mean, SD and score of X, the same for Y, then r. All are
    // doubles, so two values swapped in a row would still compile.
    DifferenceInputs inputs;
    DifferenceScale scale;
    DifferencePrior prior;
    // On the scale 0 to 100, not 0 to 1, and so is its error.
    double percentBelow, percentBelowError;
    double lowerPct, lowerPctError, upperPct, upperPctError;
    // In effect size units. The percentage limits are the normal areas below these: -2.879 in the
    // first row gives 0.199%.
    double effectLower, effectLowerError, effectUpper, effectUpperError;
};

// Two cases, each under both scales and both priors. They lie on opposite sides: the worked case
// has z -2 and -0.2, so its effects are negative and its percentages small, while the other has
// 1.75 and -1.6, so its effects are positive and its percentages above 90.
inline const DifferenceBayesReferenceRow DifferenceBayesReference[] = {
    {"worked case, standardized, calibrated prior", {20.0, 100.0, 15.0, 70.0, 50.0, 10.0, 48.0, 0.6}, DifferenceScale::Standardized, DifferencePrior::Calibrated,
     3.7956603584279089, 0.00037410362259287583, 0.19923261184823285, 7.3621832957495369e-05, 14.018295898947958, 0.0027660455424632236, -2.8793742070102679, 0.00011652523796117449, -1.0794977012922851, 0.00012416358970587606},
    {"worked case, standardized, standard prior", {20.0, 100.0, 15.0, 70.0, 50.0, 10.0, 48.0, 0.6}, DifferenceScale::Standardized, DifferencePrior::Standard,
     3.1566315433204375, 0.00032201090219003168, 0.1581870941078023, 6.2179517240193929e-05, 12.004811810114797, 0.0033487732365968187, -2.9513636563686059, 0.00012139718663012339, -1.1747462842344318, 0.00016735747994937509},
    {"worked case, raw, calibrated prior", {20.0, 100.0, 15.0, 70.0, 50.0, 10.0, 48.0, 0.6}, DifferenceScale::Raw, DifferencePrior::Calibrated,
     2.1807747285778722, 0.00023513149738790218, 0.099317364826340584, 3.5558412576455334e-05, 8.6742403204953931, 0.0013032937635786297, -3.0922660592858064, 0.00010627178338280467, -1.3610914021294882, 8.249215955411838e-05},
    {"worked case, raw, standard prior", {20.0, 100.0, 15.0, 70.0, 50.0, 10.0, 48.0, 0.6}, DifferenceScale::Raw, DifferencePrior::Standard,
     1.7544667322991931, 0.00019599099902808338, 0.075845001288420172, 4.0320836252039492e-05, 7.1822096846645618, 0.0011599213966031602, -3.1714308024481705, 0.00015441184925122533, -1.4623541250101275, 8.4700005021112146e-05},
    {"small sample, negative r, standardized, calibrated prior", {6.0, 10.0, 2.0, 13.5, 30.0, 5.0, 22.0, -0.3}, DifferenceScale::Standardized, DifferencePrior::Calibrated,
     93.416874203793455, 0.00089608030558600425, 67.235920644960316, 0.0055578087384824384, 99.984410135961369, 1.6329170442735161e-05, 0.44643703304288096, 0.00015391193023423172, 3.6052960482913221, 0.00027199977830310863},
    {"small sample, negative r, standardized, standard prior", {6.0, 10.0, 2.0, 13.5, 30.0, 5.0, 22.0, -0.3}, DifferenceScale::Standardized, DifferencePrior::Standard,
     95.241898092796859, 0.00070948238171723008, 74.235596680726744, 0.0055210581862104964, 99.988775700514211, 1.2279835438486044e-05, 0.65062580813233495, 0.00017101480635403363, 3.6897370221326087, 0.00027832973704950206},
    {"small sample, negative r, raw, calibrated prior", {6.0, 10.0, 2.0, 13.5, 30.0, 5.0, 22.0, -0.3}, DifferenceScale::Raw, DifferencePrior::Calibrated,
     90.523949525392197, 0.0010807758621434608, 60.407997124208933, 0.005528776475745404, 99.93392571517218, 5.3938900957202748e-05, 0.26392195514794492, 0.00014349749295239608, 3.2112724757665152, 0.00023457039769975857},
    {"small sample, negative r, raw, standard prior", {6.0, 10.0, 2.0, 13.5, 30.0, 5.0, 22.0, -0.3}, DifferenceScale::Raw, DifferencePrior::Standard,
     93.409482298963681, 0.00083715729055364033, 69.310653900385972, 0.0051882594764573924, 99.957226919011148, 2.5056718250806116e-05, 0.50467528603292755, 0.00014771289311380376, 3.3341966254739326, 0.00016293378659926731},
};
