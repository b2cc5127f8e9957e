#!/usr/bin/env python3
"""Every result the README and the man page quote for a case is what the program prints for it.

Each row names a case (the program's arguments), the texts quoted for it, and the documents
that quote them. A text must appear in the program's output (standard output and standard
error together) and in every document named; a pair (printed, quoted) is a line the program
prints and the words a document puts it in. Run as: check_documented_examples.py PROGRAM ROOT
"""
import re
import subprocess
import sys

program, root = sys.argv[1], sys.argv[2]

CASE = ["--mean", "100", "--sd", "15", "--n", "20", "--score", "70"]
TWO_TASKS = ["difference", "--n", "20", "--mean-x", "100", "--sd-x", "15", "--score-x", "70", "--mean-y", "50",
             "--sd-y", "10", "--score-y", "48", "--r", "0.6"]
BOTH = ("README.md", "data/caseband.1")
README = ("README.md",)

EXAMPLES = [
    # The report's outputs for mean 100, SD 15, 20 controls, score 70, quoted in the README's prose.
    (CASE, README, [("t = -1.952 One-tailed probability = 0.033 Two-tailed probability = 0.066",
                     "t = -1.952, one-tailed p = 0.033, two-tailed p = 0.066"),
                    ("score = 3.29% 95% lower confidence limit on the percentage = 0.29% "
                     "95% upper confidence limit on the percentage = 11.07%",
                     "3.29% below, limits 0.29% and 11.07%")]),
    (CASE + ["--effect-size"], BOTH, ["Effect size of the individual's score (z) = -2.000",
                                      "95% confidence limits on the effect size = -2.759 to -1.223"]),
    (CASE + ["--level", "90"], BOTH, ["90% lower confidence limit on the percentage = 0.43%"]),
    (CASE + ["--interval", "upper"], BOTH, ["95% one-sided upper confidence limit on the percentage = 9.02%"]),
    (CASE + ["--level", "120"], BOTH, ["caseband: level: must be from 50 to 99.9 (got 120)"]),
    (["--mean", "100", "--sd", "-15", "--n", "20", "--score", "70"], README,
     ["caseband: sd: must be greater than 0 (got -15)"]),
    (["--mean", "50", "--sd", "10", "--n", "30", "--score", "30", "--covariate", "60,-10,75,-0.5"], README,
     ["caseband: covariate_1_sd: must be greater than 0 (got -10)"]),
    (["--mean", "50", "--sd", "10", "--n", "30", "--score", "30", "--covariate", "60,10,75,-0.5",
      "--covariate", "12,3,10,0.4", "--covariate-correlation", "1,2,-1.5"], README,
     ["caseband: covariate_correlation_1_2: must lie strictly between -1 and 1 (got -1.5)"]),
    # The difference between two tasks, its worked case on both scales, quoted in the README's prose.
    (TWO_TASKS, README, [("psi = 1.875 (difference of the z scores = -1.800) One-tailed probability = 0.038 "
                          "Two-tailed probability = 0.076",
                          "psi 1.875, two-tailed p 0.076"),
                         ("Effect size of the difference (Z-DCC) = -2.012 Dissociation: No dissociation",
                          "Z-DCC -2.012, psi 1.875, two-tailed p 0.076, no dissociation")]),
    (TWO_TASKS + ["--scale", "raw"], README,
     [("t = -2.269", "t -2.269"),
      ("lies below the individual's = 1.75% 95% lower confidence limit on the percentage = 0.08% "
       "95% upper confidence limit on the percentage = 7.18%",
       "1.75% below (limits 0.08% and 7.18%), a classical dissociation")]),
    (TWO_TASKS[:2] + ["3"] + TWO_TASKS[3:], BOTH, ["caseband: n: must be a whole number from 4 to 2147483647 (got 3)"]),
]


def document(name):
    with open(f"{root}/{name}", encoding="utf-8") as f:
        text = f.read()
    if name.endswith(".1"):
        # The man page's escapes and quotes, read as the reader sees them.
        text = text.replace("\\-", "-").replace("\\(lq", "").replace("\\(rq", "").replace("\\e", "\\")
        text = re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M).replace('"', "")
    return " ".join(text.split())


documents = {name: document(name) for name in ("README.md", "data/caseband.1")}
failures = 0
for args, where, quotes in EXAMPLES:
    run = subprocess.run([program] + args, capture_output=True, text=True, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})
    output = " ".join((run.stdout + run.stderr).split())
    for quote in quotes:
        printed, quoted = quote if isinstance(quote, tuple) else (quote, quote)
        if printed not in output:
            print(f"not in the output of caseband {' '.join(args)}: {printed!r}")
            failures += 1
        for name in where:
            if quoted not in documents[name]:
                print(f"not quoted in {name}: {quoted!r}")
                failures += 1
print(f"{sum(len(q) for _, _, q in EXAMPLES)} quoted texts checked, {failures} failures")
sys.exit(1 if failures else 0)
