// The difference between two tasks through the real program, as the registry builds its
// command line: the JSON keys in their order and their nulls for each scale and method,
// the worked case (n 20; X 100 / 15, Y 50 / 10, r 0.6, scores 70 and 48) against its
// 30-digit references (tests/analysis/difference/difference_reference.py), the Bayesian
// estimate beyond the draws it keeps against an independent sampler's references
// (difference_bayes_reference.py) for both priors on both scales, the seed that
// fixes the Bayesian numbers, the verdict on clear cases of each kind, the refusals by
// name and rule, the help, and a table giving row by row the numbers of one case.
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "DifferenceBayesReference.h"
#include "DifferenceReference.h"
#include "ProgramRun.h"

namespace {

// The worked case's entries.
const QStringList Worked = {"difference", "--n=20",    "--mean-x=100", "--sd-x=15", "--score-x=70",
                            "--mean-y=50", "--sd-y=10", "--score-y=48", "--r=0.6"};

// One list serves every scale and method: a field that does not apply is written as null and not
// left out. The help test walks through the same list, so a key added to the output has to be
// entered here at its place.
const QStringList Keys = {"z_x",        "z_y",         "t_x",          "t_y",         "one_tailed_x",  "one_tailed_y",
                          "df",         "statistic",   "one_tailed",   "two_tailed",  "percent_below", "lower_pct",
                          "upper_pct",  "effect_size", "effect_lower", "effect_upper", "dissociation", "scale",
                          "method",     "prior",       "level",        "draws",       "seed",          "summary"};

// The keys of one JSON object in the order written (QJsonObject sorts them).
QStringList KeysInOrder(const QByteArray& line)
{
    QStringList keys;
    // A key counts only when it directly follows an opening brace or a comma, with no space
    // between, and consists of lowercase letters and underscores. A key containing a digit would
    // not be seen.
    const QRegularExpression key(QStringLiteral("[{,]\"([a-z_]+)\":"));
    // The summary is last and holds no '"': the keys are the matches before it.
    auto it = key.globalMatch(QString::fromUtf8(line));
    while (it.hasNext())
        keys << it.next().captured(1);
    return keys;
}

// Text that does not parse, or that holds an array, gives an empty object. Callers notice through
// isEmpty or through values that do not match.
QJsonObject ObjectOf(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// The tolerance is relative to the reference, so a reference of 0 would demand an exact 0. A NaN
// result fails, because comparisons with NaN are false.
bool Near(double x, long double reference, double relative)
{
    return std::fabs(x - static_cast<double>(reference)) <= relative * std::fabs(static_cast<double>(reference));
}

}  // namespace

// Test functions with a _data partner run once for each of its rows. The program is started anew
// for each run, so results carry over between runs only through the arguments, the seed above all.
class DifferenceCommandLineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home;

    // The second argument becomes the program's standard input, from which --table=- reads its
    // rows. Runs of a single case leave it empty.
    Run Start(const QStringList& args, const QByteArray& input = {})
    {
        return RunProgram(QStringLiteral(CASEBAND_PROGRAM), args, ScriptEnvironment(home.path(), QStringLiteral("C")),
                          home.path(), input, 120000);
    }

    // Checks less than its callers might expect: a failed run only prints the program's message as
    // a warning, and neither the keys nor the status reach the caller. The object is then usually
    // empty, so test that before trusting a value.
    QJsonObject Json(const QStringList& args)
    {
        const Run r = Start(args + QStringList{"--format=json"});
        if (r.status != 0)
            qWarning("%s", r.err.constData());
        return ObjectOf(r.out);
    }

private slots:
    void keysInOrderWithTheirNulls_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("nulls");
        // The classical test on standardized scores reports no limits, neither on the percentage
        // nor on the effect size. Like each classical run it has no prior, draws or seed.
        QTest::newRow("standardized, classical")
            << QStringList{} << QStringList{"lower_pct", "upper_pct", "effect_lower", "effect_upper", "prior", "draws", "seed"};
        // On raw scores the classical method does give limits, so only the three Bayesian settings
        // remain null.
        QTest::newRow("raw, classical") << QStringList{"--scale=raw"} << QStringList{"prior", "draws", "seed"};
        // The Bayesian method fills in limits, prior, draws and seed, but has no test statistic to
        // report.
        QTest::newRow("standardized, bayes")
            << QStringList{"--method=bayes", "--draws=5000"} << QStringList{"statistic"};
        QTest::newRow("raw, bayes, standard prior")
            << QStringList{"--scale=raw", "--method=bayes", "--prior=standard", "--draws=5000"} << QStringList{"statistic"};
    }
    void keysInOrderWithTheirNulls()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, nulls);
        // Uses Start and not Json, because the order of the keys and the final newline can only be
        // seen in the raw bytes.
        const Run r = Start(Worked + options + QStringList{"--format=json"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        QVERIFY(r.out.endsWith("}\n"));
        QCOMPARE(KeysInOrder(r.out), Keys);
        const QJsonObject o = ObjectOf(r.out);
        // Comparing the two truth values tests both directions: a listed key must be null and an
        // unlisted one must not be. A key that is absent would not count as null, but the order
        // check above has already ruled that out.
        for (const QString& key : Keys)
            QVERIFY2(o.value(key).isNull() == nulls.contains(key), qPrintable(key));
        // The z in the sentence is (70 - 100) / 15 = -2.00.
        QVERIFY(o.value("summary").toString().startsWith("The individual's scores on task X (70; z = -2.00)"));
    }

    // The worked case to the four decimals quoted for it, and to the references' digits.
    void workedCaseOnBothScales()
    {
        const DifferenceReferenceRow& ref = DifferenceReference[0];
        // Guards the index 0 above: if the rows of the reference table were reordered, this fails
        // before wrong numbers are compared.
        QCOMPARE(QString(ref.name), QStringLiteral("worked case"));
        const QJsonObject s = Json(Worked);
        QVERIFY(!s.isEmpty());
        // By hand, z is -2 on X and (48 - 50) / 10 = -0.2 on Y. The effect size is their
        // difference over sqrt(2 - 2r), so -1.8 / sqrt(0.8) = -2.0125.
        QCOMPARE(std::round(s.value("effect_size").toDouble() * 1e4) / 1e4, -2.0125);
        QCOMPARE(std::round(s.value("statistic").toDouble() * 1e4) / 1e4, 1.8754);
        QCOMPARE(std::round(s.value("two_tailed").toDouble() * 1e4) / 1e4, 0.0762);
        // The quoted decimals above show a reader which case this is; the comparisons from here on
        // test the real accuracy.
        QVERIFY(Near(s.value("statistic").toDouble(), ref.psi, 1e-12));
        QVERIFY(Near(s.value("two_tailed").toDouble(), ref.twoTailed, 1e-12));
        QVERIFY(Near(s.value("percent_below").toDouble(), ref.percentBelow, 1e-12));
        QVERIFY(Near(s.value("effect_size").toDouble(), ref.zdcc, 1e-12));
        // The score on X alone is tested as a plain single case: -30 / (15 * sqrt(1 + 1/20)) =
        // -1.952.
        QVERIFY(Near(s.value("t_x").toDouble(), ref.tX, 1e-12));
        QVERIFY(Near(s.value("one_tailed_y").toDouble(), ref.oneTailedY, 1e-12));
        QCOMPARE(s.value("df").toInt(), 19);
        QCOMPARE(s.value("dissociation").toString(), QStringLiteral("none"));

        const QJsonObject raw = Json(Worked + QStringList{"--scale=raw"});
        QVERIFY(!raw.isEmpty());
        // The raw difference is (70 - 48) - (100 - 50) = -28 and its SD sqrt(225 + 100 - 2 * 0.6 *
        // 150) = 12.04, so t = -28 / (12.04 * sqrt(1.05)) = -2.2692.
        QCOMPARE(std::round(raw.value("statistic").toDouble() * 1e4) / 1e4, -2.2692);
        QCOMPARE(std::round(raw.value("percent_below").toDouble() * 1e3) / 1e3, 1.755);
        QCOMPARE(std::round(raw.value("lower_pct").toDouble() * 1e4) / 1e4, 0.0759);
        QCOMPARE(std::round(raw.value("upper_pct").toDouble() * 1e3) / 1e3, 7.180);
        QVERIFY(Near(raw.value("statistic").toDouble(), ref.tRaw, 1e-12));
        QVERIFY(Near(raw.value("percent_below").toDouble(), ref.percentBelowRaw, 1e-12));
        // The limits are allowed 1e-9 where the statistic and the percentage are held to 1e-12.
        QVERIFY(Near(raw.value("lower_pct").toDouble(), ref.lowerPct, 1e-9));
        QVERIFY(Near(raw.value("upper_pct").toDouble(), ref.upperPct, 1e-9));
        QVERIFY(Near(raw.value("effect_lower").toDouble(), ref.effectLower, 1e-9));
        QVERIFY(Near(raw.value("effect_upper").toDouble(), ref.effectUpper, 1e-9));
        // The same scores gave none on the standardized scale. There the two-tailed probability of
        // the difference is 0.0762, while here 1.755% in one tail makes about 0.035, so the choice
        // of scale alone changes the verdict.
        QCOMPARE(raw.value("dissociation").toString(), QStringLiteral("classical"));

        // The text report says the same at its decimals.
        const Run text = Start(Worked);
        QCOMPARE(text.status, 0);
        // The newline and space in front tie the match to the start of a line. The difference
        // printed is -2.0 - (-0.2) = -1.8, and psi is positive although that difference is
        // negative.
        QVERIFY(text.out.contains("\n psi = 1.875 (difference of the z scores = -1.800)\n"));
        QVERIFY(text.out.contains("\n Two-tailed probability = 0.076\n"));
        QVERIFY(text.out.contains("\n Effect size of the difference (Z-DCC) = -2.012\n"));
        // The summary sentence appears in the text report only on request, which the next line
        // confirms with --sentence.
        QVERIFY(!text.out.contains("The individual's scores on task X"));
        QVERIFY(Start(Worked + QStringList{"--sentence"}).out.contains("\n The individual's scores on task X (70; "));
    }

    // At 4000000 draws, more than the estimate keeps (its quantiles by the selection over
    // draws made again), within Monte Carlo error of the independent sampler's 10^8 draws:
    // 4.5 combined standard errors, ours the reference's scaled by sqrt(10^8 / 4000000).
    void bayesianBeyondTheKeptDrawsAgreesWithAnIndependentSampler()
    {
        // Must equal the number written in --draws below, as the allowed error is worked out from
        // it.
        constexpr double Draws = 4000000;
        // Monte Carlo error falls with the square root of the draws: sqrt(10^8 / 4000000) =
        // sqrt(25) = 5, so the program's own error is taken as five times the reference's.
        const double scale = std::sqrt(1e8 / Draws);
        // Counts the rows that pass the filter. Without it, a change to the reference table that
        // left no matching row would let the test pass with nothing compared.
        int checked = 0;
        for (const DifferenceBayesReferenceRow& row : DifferenceBayesReference) {
            if (row.inputs.n != 20 || row.inputs.scoreX != 70)
                continue;  // the worked case's four rows
            ++checked;
            const QStringList options = {
                "--method=bayes", "--draws=4000000",
                row.scale == DifferenceScale::Raw ? "--scale=raw" : "--scale=standardized",
                row.prior == DifferencePrior::Standard ? "--prior=standard" : "--prior=calibrated"};
            const QJsonObject o = Json(Worked + options);
            QVERIFY2(!o.isEmpty(), row.name);
            // Returns the outcome so that QVERIFY can stand in the test function and name the
            // failing line. With a reference error e the combined error is sqrt(e^2 + (5e)^2),
            // about 5.1e, so differences up to about 23e pass.
            const auto within = [&](const char* key, double expected, double referenceError, double ownError) {
                const double combined = std::hypot(referenceError, ownError);
                const double actual = o.value(key).toDouble();
                if (std::fabs(actual - expected) > 4.5 * combined)
                    qWarning("%s, %s: %.10g against %.10g (combined error %.3g)", row.name, key, actual, expected, combined);
                return std::fabs(actual - expected) <= 4.5 * combined;
            };
            QVERIFY(within("percent_below", row.percentBelow, row.percentBelowError, row.percentBelowError * scale));
            QVERIFY(within("lower_pct", row.lowerPct, row.lowerPctError, row.lowerPctError * scale));
            QVERIFY(within("upper_pct", row.upperPct, row.upperPctError, row.upperPctError * scale));
            QVERIFY(within("effect_lower", row.effectLower, row.effectLowerError, row.effectLowerError * scale));
            QVERIFY(within("effect_upper", row.effectUpper, row.effectUpperError, row.effectUpperError * scale));
            QCOMPARE(o.value("two_tailed").toDouble(), 2 * o.value("one_tailed").toDouble());
        }
        // Two scales with two priors each make the four rows.
        QCOMPARE(checked, 4);
    }

    // The Bayesian numbers: fixed by the seed, other with another seed; the level moves the
    // limits; the classical method ignores neither the prior nor the scale's words.
    void theSeedFixesTheBayesianNumbers()
    {
        // The empty list leaves the scale at its default, standardized, so the loop covers both
        // scales.
        for (const QStringList& scale : {QStringList{}, QStringList{"--scale=raw"}}) {
            const QStringList bayes = Worked + scale + QStringList{"--method=bayes", "--draws=40000"};
            const Run first = Start(bayes + QStringList{"--seed=7", "--format=json"});
            const Run again = Start(bayes + QStringList{"--seed=7", "--format=json"});
            const Run other = Start(bayes + QStringList{"--seed=8", "--format=json"});
            QCOMPARE(first.status, 0);
            // Compares the entire output, so a field that changed between two equal runs would be
            // caught whichever it was.
            QCOMPARE(again.out, first.out);
            const QJsonObject a = ObjectOf(first.out);
            const QJsonObject b = ObjectOf(other.out);
            // These come from the draws, so another seed must move every one of them. Equal values
            // would suggest that the seed was not used.
            for (const char* key : {"one_tailed", "percent_below", "lower_pct", "upper_pct", "effect_lower", "effect_upper"})
                QVERIFY2(a.value(key).toDouble() != b.value(key).toDouble(), key);
            // These are computed from the entries directly and must not depend on the seed.
            for (const char* key : {"t_x", "t_y", "effect_size"})
                QCOMPARE(a.value(key).toDouble(), b.value(key).toDouble());
            QCOMPARE(a.value("seed").toInt(), 7);
            QCOMPARE(a.value("draws").toInt(), 40000);
            QCOMPARE(a.value("prior").toString(), QStringLiteral("calibrated"));
            // The seed is kept at 7, so the change of level is what separates this run from the
            // first. Limits at 80% must lie inside those at the default level, the lower one
            // higher and the upper one lower.
            const QJsonObject narrow = Json(bayes + QStringList{"--seed=7", "--level=80"});
            QVERIFY(narrow.value("lower_pct").toDouble() > a.value("lower_pct").toDouble());
            QVERIFY(narrow.value("upper_pct").toDouble() < a.value("upper_pct").toDouble());
        }
    }

    void verdictOnClearCases_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("words");
        // Builds a case that differs from the others only in its two scores. With these controls z
        // is (X - 100) / 15 and (Y - 50) / 10.
        const auto two = [](const char* scoreX, const char* scoreY) {
            return QStringList{"difference", "--n=30",    "--mean-x=100", "--sd-x=15",
                               QStringLiteral("--score-x=") + scoreX, "--mean-y=50", "--sd-y=10",
                               QStringLiteral("--score-y=") + scoreY, "--r=0.5"};
        };
        // z is -4 on X and 0.1 on Y: one task far down, the other normal.
        QTest::newRow("a deficit on X alone") << two("40", "51") << "classical" << "a deficit on task X";
        // z is -6 on X and -2.5 on Y, so both are low and still far apart.
        QTest::newRow("deficits on both, X far worse") << two("10", "25") << "strong" << "Strong dissociation";
        QTest::newRow("both within the controls") << two("98", "52") << "none" << "No dissociation";
        // X is 4 SDs above the mean. By default only low scores count as a deficit, so even this
        // large difference is no dissociation.
        QTest::newRow("X far above, low scores worse") << two("160", "49") << "none" << "No dissociation";
        // The same two scores as in the row above. Declaring high scores on X as the impaired side
        // turns its z of +4 into a deficit and changes the verdict.
        QTest::newRow("X far above, high scores worse")
            << two("160", "49") + QStringList{"--impaired-x=high"} << "classical" << "a deficit on task X";
        QTest::newRow("deficits on both, raw, Bayesian")
            << two("10", "25") + QStringList{"--scale=raw", "--method=bayes", "--draws=20000"} << "strong"
            << "Strong dissociation";
        // Written out in full because here Y is the impaired task: z is about 0.07 on X and -4 on
        // Y. The sentence must then name task Y.
        QTest::newRow("a deficit on Y alone, Bayesian")
            << QStringList{"difference", "--n=30", "--mean-x=100", "--sd-x=15", "--score-x=101", "--mean-y=50",
                           "--sd-y=10", "--score-y=10", "--r=0.5", "--method=bayes", "--draws=20000"}
            << "classical" << "a deficit on task Y";
    }
    void verdictOnClearCases()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, verdict);
        QFETCH(QString, words);
        QCOMPARE(Json(args).value("dissociation").toString(), verdict);
        // A second run with the same arguments, as the text report and the JSON must agree on the
        // verdict.
        const Run text = Start(args);
        QCOMPARE(text.status, 0);
        const QByteArray line = text.out.mid(text.out.indexOf("\n Dissociation: "));
        // The cut text begins with a newline, so the search for the end of the line starts at 1.
        // Without the cut, words from elsewhere in the report could satisfy the check.
        QVERIFY2(line.left(line.indexOf('\n', 1)).contains(words.toUtf8()), line.constData());
    }

    void refusedByNameAndRule_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("message");
        // This row and the next meet different rules: 3 is a whole number but too small for this
        // analysis, which starts at 4, while 20.5 fails as a number of controls in general and
        // gets the message with the bound 2.
        QTest::newRow("n below 4") << "--n" << "3" << QByteArray("n: must be a whole number from 4 to 2147483647 (got 3)");
        QTest::newRow("n not whole") << "--n" << "20.5"
                                     << QByteArray("n: must be a whole number from 2 to 2147483647 (got 20.5)");
        QTest::newRow("sd_x 0") << "--sd-x" << "0" << QByteArray("sd_x: must be greater than 0 (got 0)");
        QTest::newRow("sd_y negative") << "--sd-y" << "-10" << QByteArray("sd_y: must be greater than 0 (got -10)");
        // At r = 1 the divisor sqrt(2 - 2r) of the effect size would be 0. Both ends are tried
        // because the rule excludes each of them.
        QTest::newRow("r 1") << "--r" << "1" << QByteArray("r: must lie strictly between -1 and 1 (got 1)");
        QTest::newRow("r -1") << "--r" << "-1" << QByteArray("r: must lie strictly between -1 and 1 (got -1)");
        QTest::newRow("scale") << "--scale" << "log" << QByteArray("scale: must be standardized or raw (got log)");
        QTest::newRow("impaired side") << "--impaired-y" << "up" << QByteArray("impaired_y: must be low or high (got up)");
    }
    void refusedByNameAndRule()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QByteArray, message);
        // The worked case with that one entry or choice replaced (or added).
        QStringList args;
        // The equals sign belongs to the comparison, so --r removes only its own entry and no
        // longer option starting alike. An option that Worked does not hold, such as --scale, is
        // simply added.
        for (const QString& arg : Worked)
            if (!arg.startsWith(option + "="))
                args << arg;
        const Run r = Start(args + QStringList{option + "=" + value});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, "caseband: " + message + "\n");
    }

    void helpNamesTheInputsChoicesAndKeys()
    {
        const Run help = Start({"difference", "--help"});
        QCOMPARE(help.status, 0);
        for (const char* text : {"--mean-x VALUE", "--score-y VALUE", "--r VALUE", "--scale standardized|raw",
                                 "--prior calibrated|standard", "--impaired-x low|high", "--impaired-y low|high",
                                 "--method METHOD", "--draws VALUE", "--seed VALUE", "--level VALUE", "--sentence",
                                 "n of at least 4"})
            QVERIFY2(help.out.contains(text), text);
        // Neither the choice of interval nor the wording about a flat prior belongs to this
        // analysis, so its help must not offer them.
        QVERIFY(!help.out.contains("--interval"));
        QVERIFY(!help.out.contains("flat prior"));
        // The table's header is the label, the eight inputs in the order a table must give them,
        // and then the results beginning with z_x.
        QVERIFY(help.out.contains("label,n,mean_x,sd_x,score_x,mean_y,sd_y,score_y,r,z_x,"));
        const QByteArray keys = help.out.mid(help.out.indexOf("JSON"));
        qsizetype at = 0;
        // Each search starts where the last key was found, so the help must list the keys in the
        // order of the output. The check for -1 comes before the position is used again.
        for (const QString& key : Keys) {
            at = keys.indexOf(" " + key.toUtf8(), at);
            QVERIFY2(at >= 0, qPrintable(key));
        }
    }

    // Each row is the one case of its cells, under the same options: its JSON object holds the
    // one case's keys with the same values, its CSV line the same numbers.
    void tableGivesTheNumbersOfOneCase_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("classical") << QStringList{};
        QTest::newRow("raw, Bayesian") << QStringList{"--scale=raw", "--method=bayes", "--draws=30000", "--seed=11"};
        QTest::newRow("standardized, Bayesian, standard prior, 90%")
            << QStringList{"--method=bayes", "--prior=standard", "--draws=30000", "--level=90", "--impaired-y=high"};
    }
    void tableGivesTheNumbersOfOneCase()
    {
        QFETCH(QStringList, options);
        // The third row has n = 3, below the minimum of 4, so one refusal stands between good
        // rows. The last row has controls with mean 0 and SD 1 and a negative r.
        const QByteArray table = "label,n,mean_x,sd_x,score_x,mean_y,sd_y,score_y,r\n"
                                 "worked,20,100,15,70,50,10,48,0.6\n"
                                 "X only,10,50,10,20,50,10,48,0.5\n"
                                 "few,3,50,10,20,50,10,48,0.5\n"
                                 "negative r,30,0,1,-2.5,0,1,1.2,-0.4\n";
        const Run json = Start(QStringList{"difference", "--table=-", "--format=json"} + options, table);
        // A table with a refused row ends with status 1 and still gives the other rows; the same
        // case run alone ends with status 2, as checked below.
        QCOMPARE(json.status, 1);  // one row refused
        const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
        QCOMPARE(rows.size(), 4);
        // No --format here: a table is written as CSV unless told otherwise.
        const Run csv = Start(QStringList{"difference", "--table=-"} + options, table);
        QCOMPARE(csv.status, 1);
        const QList<QByteArray> csvLines = csv.out.split('\n');
        const QList<QByteArray> header = csvLines[0].split(',');
        QCOMPARE(header.mid(0, 10), (QList<QByteArray>{"label", "n", "mean_x", "sd_x", "score_x", "mean_y", "sd_y",
                                                       "score_y", "r", "z_x"}));
        const QList<QByteArray> lines = table.split('\n');
        // In the order of the table's columns after the label, so inputs[j] belongs to cells[j +
        // 1].
        const QStringList inputs = {"--n", "--mean-x", "--sd-x", "--score-x", "--mean-y", "--sd-y", "--score-y", "--r"};
        for (int i = 0; i < rows.size(); ++i) {
            const QList<QByteArray> cells = lines[i + 1].split(',');
            QStringList args = {"difference", "--format=json"};
            for (int j = 0; j < inputs.size(); ++j)
                args << inputs[j] + "=" + QString::fromUtf8(cells[j + 1]);
            // The options must be the same as for the table, the seed included, or the Bayesian
            // numbers could not agree.
            const Run one = Start(args + options);
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row.value("label").toString(), QString::fromUtf8(cells[0]));
            const QList<QByteArray> csvCells = csvLines[i + 1].split(',');
            if (i == 2) {
                QCOMPARE(one.status, 2);
                QCOMPARE(row.value("error").toString(), QStringLiteral("n: must be a whole number from 4 to 2147483647 (got 3)"));
                QVERIFY(row.value("percent_below").isNull());
                // The choices made for the whole table, such as the scale, are still reported in a
                // refused row; its results are null.
                QVERIFY(!row.value("scale").isNull());
                QVERIFY(csvLines[i + 1].endsWith(",n: must be a whole number from 4 to 2147483647 (got 3)"));
                continue;
            }
            QCOMPARE(one.status, 0);
            const QJsonObject expected = ObjectOf(one.out);
            QVERIFY(row.value("error").isNull());
            // Compares the JSON values themselves, so type and null must match as well as the
            // number, and the summary sentence word for word.
            for (const QString& key : Keys)
                QCOMPARE(row.value(key), expected.value(key));
            // The CSV's result columns: the numbers of the JSON object, or empty for its nulls.
            for (int c = 9; c < header.size() - 1; ++c) {
                // Columns 0 to 8 are the label and inputs and the last holds the error, so the
                // loop covers the results between them. The header gives the JSON key of each
                // column.
                const QJsonValue value = expected.value(QString::fromUtf8(header[c]));
                if (value.isNull())
                    QCOMPARE(csvCells[c], QByteArray());
                else
                    QCOMPARE(csvCells[c].toDouble(), value.toDouble());
            }
        }
    }
};

// As no window is needed, a QCoreApplication is enough and the test runs without a display. The
// moc output is included after it because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(DifferenceCommandLineTest)
#include "DifferenceCommandLineTest.moc"
