// The real program's command line for the score allowing for covariates and for the power
// of the test, run as a script runs it (no DISPLAY, no QT_QPA_PLATFORM): the worked
// examples in JSON read back by Qt's parser with their exact keys in order and in the text
// report; every 30-digit reference of tests/support/covariate_power_references.py through
// the program at the accuracy the program promises (predicted, s_yx, t and the
// probabilities within 1e-12 relative, the limits within 1e-9; both powers and the ceiling
// within 1e-9); each refusal with exit status 2 and its message; and without --covariate
// the plain single-case analysis.
#include <cmath>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "CovariatePowerReferences.h"
#include "CovariatePublishedDigits.h"
#include "ProgramRun.h"
#include "TableRowKeys.h"

namespace {

// A double as the shortest text that reads back as it.
QString Text(double x)
{
    // Passing the shortest exact text hands the program the very double the reference was computed
    // from. Cutting to a fixed number of digits could move an input enough to show up as an error
    // above the 1e-12 allowed for most results.
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// Maps a reference's interval kind to the word that --interval takes. The default branch returns
// two-sided for whatever is neither Lower nor Upper.
QString IntervalArg(IntervalKind kind)
{
    switch (kind) {
    case IntervalKind::Lower: return QStringLiteral("lower");
    case IntervalKind::Upper: return QStringLiteral("upper");
    default: return QStringLiteral("two-sided");
    }
}

// These three lists follow the order in which the program writes its keys. The power tests join
// them according to the question asked: powers when --n is given, numbers of controls when
// --target-power is given, and alternative last in either case.
const QStringList PowerKeys = {"power_random_case", "power_fixed_score", "ceiling"};
const QStringList ControlsKeys = {"n_random_case", "n_fixed_score"};
const QStringList Alternative = {"alternative"};

// The keys of a one-line JSON object in the order they are written, read by Qt's parser
// (which keeps no order) and located in the text.
QStringList KeysInOrder(const QByteArray& line, const QJsonObject& object)
{
    // Each entry pairs a key with the position of its quoted form and colon in the text. The
    // quotes make a short key such as t match only as a whole key, never as the tail of a longer
    // one.
    QList<QPair<qsizetype, QString>> found;
    for (const QString& key : object.keys())
        found.append({line.indexOf("\"" + key.toUtf8() + "\":"), key});
    // Pairs compare by their first member, so this puts the keys in the order of their positions
    // in the text. A key that indexOf could not find has position -1 and would come first, which
    // makes the comparison with the expected list fail.
    std::sort(found.begin(), found.end());
    QStringList keys;
    for (const auto& [at, key] : found)
        keys << key;
    return keys;
}

// The worst relative error of one field over the references, and where.
struct Worst {
    // Starts at 0, so a field that matches its reference exactly in every case leaves the error at
    // 0 and the text in where empty.
    double relative = 0;
    QString where;
    // Three cases decide the error. A NaN reference is met only by NaN, which Number returns for a
    // JSON null. A reference of practically 0 allows no relative error, so the result must be
    // practically 0 too. Otherwise it is |got - want| / |want|, taken in long double so that the
    // extra digits of the reference count where that type is wider.
    void Add(double got, long double want, const QString& name)
    {
        double e;
        if (std::isnan(static_cast<double>(want)))
            e = std::isnan(got) ? 0 : INFINITY;
        else if (std::fabs(want) < 1e-300L)
            e = std::fabs(got) < 1e-300 ? 0 : INFINITY;
        else
            e = static_cast<double>(std::fabs((got - want) / want));
        if (!(e <= relative)) {
            // The arg calls bind to the literal before the name is joined on, so a percent sign in
            // a name cannot be taken for a placeholder. Seventeen significant digits are enough to
            // tell any two doubles apart.
            relative = e;
            where = name + QStringLiteral(": got %1, want %2").arg(got, 0, 'g', 17).arg(static_cast<double>(want), 0, 'g', 17);
        }
    }
};

}  // namespace

// Qt Test calls the private slots one after another, initTestCase first, and pairs refusals with
// the rows of refusals_data. Every check starts the program as a new process, so the tests share
// nothing but the temporary directory.
class CovariateCommandLineTest : public QObject {
    Q_OBJECT

private:
    // Given to both the environment and the run, so that the program works in a directory of its
    // own. QTemporaryDir deletes it when the test object is destroyed.
    QTemporaryDir home;

    // The one place where this class starts the program. CASEBAND_PROGRAM has to be defined by the
    // build as a string literal, since QStringLiteral accepts nothing else.
    Run Start(const QStringList& args)
    {
        return RunProgram(QStringLiteral(CASEBAND_PROGRAM), args, ScriptEnvironment(home.path(), QStringLiteral("C")),
                          home.path(), {}, 60000);
    }

    // Runs with --format json and reads the one object back; checks its keys and their order.
    QJsonObject Json(const QStringList& args, const QStringList& keys)
    {
        const Run r = Start(args + QStringList{QStringLiteral("--format=json")});
        // The output must be exactly one line: one newline in all, and that at the end. Anything
        // printed before or after the object would break a script that reads line by line.
        if (r.status != 0 || !r.out.endsWith('\n') || r.out.count('\n') != 1) {
            qWarning() << args << r.status << r.err << r.out;
            // QVERIFY returns from the function it stands in without a value, so it cannot be used
            // in a helper that has a result. Failure is reported as an empty object instead, with
            // the details in a warning, and callers must test isEmpty before reading fields.
            return {};
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(r.out, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning() << "not a JSON object:" << r.out;
            return {};
        }
        const QJsonObject object = document.object();
        // Comparing whole lists catches a missing key, an additional key and a changed order
        // alike.
        if (KeysInOrder(r.out, object) != keys) {
            qWarning() << "keys" << KeysInOrder(r.out, object) << "expected" << keys;
            return {};
        }
        return object;
    }

    // The individual scores 30 where the controls have mean 50 and SD 10, two SDs below. The
    // callers add covariates; with n = 30 and k covariates the degrees of freedom are 30 - 1 - k.
    static QStringList WorkedTest()
    {
        return {"--mean=50", "--sd=10", "--n=30", "--score=30"};
    }

    // Turns one reference into a full command line, with level and interval always given so that
    // no default of the program enters the comparison.
    static QStringList ReferenceArgs(const CovariateReference& ref)
    {
        QStringList args = {"--mean=" + Text(ref.testMean), "--sd=" + Text(ref.testSd), "--n=" + QString::number(ref.n),
                            "--score=" + Text(ref.score), "--level=" + Text(ref.levelPercent),
                            "--interval=" + IntervalArg(ref.kind)};
        // The order matters: the program numbers the covariates as they come, and the pair options
        // below refer to those numbers.
        for (const Covariate& c : ref.covariates)
            args << "--covariate=" + Text(c.mean) + "," + Text(c.sd) + "," + Text(c.value) + "," + Text(c.rWithTest);
        // The numbers go out unchanged, so the references must count covariates from 1 as the
        // command line does. A reference with one covariate has no pairs to give and adds nothing
        // here.
        for (const CovariatePairCorrelation& p : ref.pairs)
            args << "--covariate-correlation=" + QString::number(p.first) + "," + QString::number(p.second) + "," +
                        Text(p.r);
        return args;
    }

    static double Number(const QJsonObject& object, const char* key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        return v.isDouble() ? v.toDouble() : NAN;
    }

private slots:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test runs none of the other test functions, so they can rely
        // on a usable directory.
        QVERIFY(home.isValid());
    }

    void workedExamplesInJson()
    {
        // The published worked examples: age (mean 60, SD 10, r -0.5; the individual 75),
        // then years of education added (mean 12, SD 3, r 0.4, r with age -0.3; value 10).
        const QJsonObject a = Json(WorkedTest() + QStringList{"--covariate=60,10,75,-0.5"}, QtKeys(CovariateKeys));
        // Has to come before the fields are read, because Json signals a failed run, bad JSON or
        // wrong keys only by an empty object.
        QVERIFY(!a.isEmpty());
        // The published values have few decimals, so each is compared after rounding to its own
        // number of them. The key is the failure message and tells which field is off.
        for (const PublishedDigits& d : AgeExampleDigits)
            QVERIFY2(Rounds(Number(a, d.key), d.value, d.decimals), d.key);
        // One covariate costs one degree of freedom beyond the usual one: 30 - 1 - 1 = 28.
        QCOMPARE(a.value("df").toInt(), 28);
        // Neither --level nor --interval was passed, so this line and the next fix the defaults:
        // 95% and two-sided.
        QCOMPARE(Number(a, "level"), 95.0);
        QCOMPARE(a.value("interval").toString(), QStringLiteral("two-sided"));
        QVERIFY2(a.value("summary").toString().contains("t(28) = -1.35, p = .095, one-tailed"),
                 qPrintable(a.value("summary").toString()));

        // The second covariate makes the pair 1,2, whose correlation must now be given as well;
        // refusals_data shows the message when it is left out.
        const QJsonObject b = Json(WorkedTest() + QStringList{"--covariate=60,10,75,-0.5", "--covariate=12,3,10,0.4",
                                                              "--covariate-correlation=1,2,-0.3"},
                                   QtKeys(CovariateKeys));
        QVERIFY(!b.isEmpty());
        for (const PublishedDigits& d : AgeAndEducationExampleDigits)
            QVERIFY2(Rounds(Number(b, d.key), d.value, d.decimals), d.key);
        // Two covariates leave 30 - 1 - 2 = 27.
        QCOMPARE(b.value("df").toInt(), 27);
    }

    void workedExampleInTheTextReport()
    {
        // Without --format the program writes its text report. The option --sentence adds the
        // summary sentence, which the last expected string looks for.
        const Run r = Start(WorkedTest() + QStringList{"--covariate=60,10,75,-0.5", "--sentence"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        // The figures can be followed by hand. The individual is (75 - 60) / 10 = 1.5 SDs up on
        // the covariate, so the prediction is 50 - 0.5 * 1.5 * 10 = 42.5. The s_yx is 10 *
        // sqrt(0.75 * 29 / 28) = 8.81, and t is -12.5 / (8.81 * sqrt(1 + 1/30 + 2.25/29)) =
        // -1.346. The strings ending in a newline also fix that nothing follows the value; the
        // order of the lines is not checked.
        for (const char* line : {
                 " SCORE ALLOWING FOR COVARIATES: the individual's score against the score predicted from 1 covariate\n",
                 " Covariate 1, correlation with the test= -0.5\n",
                 " Score predicted from the covariates = 42.500\n",
                 " t = -1.346 with 28 degrees of freedom\n",
                 " One-tailed probability = 0.095\n",
                 " Estimated percentage of normal population falling below individual's score = 9.46%\n",
                 " 95% lower confidence limit on the percentage = 1.54%\n",
                 " 95% upper confidence limit on the percentage = 25.51%\n",
                 " 95% confidence limits on the effect size = -2.159 to -0.658\n",
                 " The individual's score (30) is below the score predicted from 1 covariate (42.50; n = 30, "
                 "s_yx = 8.81); t(28) = -1.35, p = .095, one-tailed;",
             })
            QVERIFY2(r.out.contains(line), line);
    }

    void covariateReferencesThroughTheProgram()
    {
        // Each collects the largest error of one field over all references. The checks wait until
        // the loop is over, so one bad case does not hide the others.
        Worst predicted, syx, t, oneTailed, percentBelow, limits;
        for (const CovariateReference& ref : CovariateReferences) {
            const QJsonObject o = Json(ReferenceArgs(ref), QtKeys(CovariateKeys));
            QVERIFY2(!o.isEmpty(), ref.name);
            // A whole number, so it must agree exactly and needs no tolerance.
            QCOMPARE(o.value("df").toInt(), ref.df);
            const QString name = QString::fromLatin1(ref.name);
            predicted.Add(Number(o, "predicted"), ref.predicted, name);
            syx.Add(Number(o, "s_yx"), ref.s_yx, name);
            t.Add(Number(o, "t"), ref.t, name);
            oneTailed.Add(Number(o, "one_tailed"), ref.one_tailed, name + " one-tailed");
            // The two-tailed probability has no reference of its own. It is held to twice the
            // one-tailed one and shares its accumulator, the added name telling them apart.
            oneTailed.Add(Number(o, "two_tailed"), 2 * ref.one_tailed, name + " two-tailed");
            percentBelow.Add(Number(o, "percent_below"), ref.percent_below, name);
            // The four limits share one accumulator because they share one tolerance; the field
            // name added to each tells which limit was worst.
            limits.Add(Number(o, "effect_lower"), ref.effect_lower, name + " effect_lower");
            limits.Add(Number(o, "effect_upper"), ref.effect_upper, name + " effect_upper");
            limits.Add(Number(o, "lower_pct"), ref.lower_pct, name + " lower_pct");
            limits.Add(Number(o, "upper_pct"), ref.upper_pct, name + " upper_pct");
        }
        // Printed ahead of the checks, since the first QVERIFY2 that fails leaves the function and
        // the remaining fields would go unreported.
        for (const Worst* w : {&predicted, &syx, &t, &oneTailed, &percentBelow, &limits})
            qInfo("%s", qPrintable(w->where));
        qInfo("worst relative errors: predicted %.3g, s_yx %.3g, t %.3g, p %.3g, percent below %.3g, limits %.3g",
              predicted.relative, syx.relative, t.relative, oneTailed.relative, percentBelow.relative, limits.relative);
        QVERIFY2(predicted.relative <= 1e-12, qPrintable(predicted.where));
        QVERIFY2(syx.relative <= 1e-12, qPrintable(syx.where));
        QVERIFY2(t.relative <= 1e-12, qPrintable(t.where));
        QVERIFY2(oneTailed.relative <= 1e-12, qPrintable(oneTailed.where));
        QVERIFY2(percentBelow.relative <= 1e-12, qPrintable(percentBelow.where));
        QVERIFY2(limits.relative <= 1e-9, qPrintable(limits.where));
    }

    void powerWorkedExamplesAndReferences()
    {
        // The published powers at alpha 0.05 (the default) and a deficit of 2 SDs.
        for (const auto& [n, power] : PublishedPowers) {
            // The option --alpha is left out on purpose, so that the published values also test
            // the default.
            const QJsonObject o = Json({"--power", "--effect=-2", "--n=" + QString::number(n)}, PowerKeys + Alternative);
            QVERIFY(!o.isEmpty());
            QVERIFY2(Rounds(Number(o, "power_random_case"), power, 3), qPrintable(QString::number(n)));
            // One value serves every n, as the ceiling does not depend on the number of controls.
            // With very many controls the one-tailed 5% limit is -1.645, and an individual drawn
            // around -2 falls below it with probability Phi(-1.645 + 2) = Phi(0.355) = 0.639.
            QVERIFY(Rounds(Number(o, "ceiling"), PublishedCeiling, 3));
            // The published power for a fixed score is known here for a single n only, so the
            // other rows skip it.
            if (n == PublishedFixedScoreN) {
                QVERIFY(Rounds(Number(o, "power_fixed_score"), PublishedFixedScorePower, 3));
            }
        }
        // From here on the same results are held to the 30-digit references, which also vary the
        // effect and alpha.
        Worst random, fixed, ceiling;
        for (const PowerReference& ref : PowerReferences) {
            const QJsonObject o = Json({"--power", "--effect=" + Text(ref.effect), "--n=" + QString::number(ref.n),
                                        "--alpha=" + Text(ref.alpha)},
                                       PowerKeys + Alternative);
            QVERIFY2(!o.isEmpty(), ref.name);
            const QString name = QString::fromLatin1(ref.name);
            random.Add(Number(o, "power_random_case"), ref.power_random_case, name);
            fixed.Add(Number(o, "power_fixed_score"), ref.power_fixed_score, name);
            ceiling.Add(Number(o, "ceiling"), ref.ceiling, name);
        }
        for (const Worst* w : {&random, &fixed, &ceiling})
            qInfo("%s", qPrintable(w->where));
        qInfo("worst relative errors: random case %.3g, fixed score %.3g, ceiling %.3g", random.relative,
              fixed.relative, ceiling.relative);
        QVERIFY2(random.relative <= 1e-9, qPrintable(random.where));
        QVERIFY2(fixed.relative <= 1e-9, qPrintable(fixed.where));
        QVERIFY2(ceiling.relative <= 1e-9, qPrintable(ceiling.where));
    }

    void numbersOfControls()
    {
        // The references' smallest n (power reached at n, short of it at n - 1).
        for (const ControlsReference& ref : ControlsReferences) {
            // Leaving out --n and giving --target-power turns the question round: the program
            // looks for the number of controls, and the powers themselves do not appear among the
            // keys.
            const QJsonObject o = Json({"--power", "--effect=" + Text(ref.effect), "--alpha=" + Text(ref.alpha),
                                        "--target-power=" + Text(ref.target)},
                                       ControlsKeys + Alternative);
            QVERIFY2(!o.isEmpty(), ref.name);
            // The comparison is exact, since one control more or fewer is a wrong answer.
            // QJsonValue::toInt gives 0 for a null or a number with a fraction; it does not round.
            QCOMPARE(o.value("n_random_case").toInt(), ref.n_random_case);
            QCOMPARE(o.value("n_fixed_score").toInt(), ref.n_fixed_score);
        }
        // A power of 0.7 lies above the random case's ceiling 0.639 (published): null.
        const QJsonObject beyond = Json({"--power", "--effect=-2", "--target-power=0.7"}, ControlsKeys + Alternative);
        QVERIFY(!beyond.isEmpty());
        // The key must be there and hold null. A missing key would read as undefined, for which
        // isNull is false.
        QVERIFY(beyond.value("n_random_case").isNull());
        // The fixed score is not bound by that ceiling: at n = 20 its power is already 0.758, as
        // the report below shows, so 0.7 can be reached and a number is due.
        QVERIFY(beyond.value("n_fixed_score").isDouble());
        // With --n too: both questions, all five keys.
        QVERIFY(!Json({"--power", "--effect=-2", "--n=20", "--target-power=0.6"}, PowerKeys + ControlsKeys + Alternative).isEmpty());
        // The text report: the powers, then the numbers of controls.
        const Run r = Start({"--power", "--effect=-2", "--n=20", "--target-power=0.7"});
        // A target out of reach for one of the two cases is an answer and not an error, so the
        // status stays 0.
        QCOMPARE(r.status, 0);
        for (const char* line : {
                 " Significance level of the one-tailed test (alpha)= 0.05\n",
                 "   individual drawn from a population at that distance = 0.594\n",
                 "   individual's true score fixed at that distance = 0.758\n",
                 " Power as the number of controls grows, individual drawn from the population = 0.639\n",
                 "   individual drawn from a population at that distance = not reachable (the power levels off at "
                 "0.639)\n",
             })
            QVERIFY2(r.out.contains(line), line);
    }

    void withoutCovariatesThePlainAnalysis()
    {
        // The plain single case's keys and its published example (100, 15, 20, 70: t = -1.952,
        // one-tailed p = 0.033, 3.29% below, limits 0.29% and 11.07%).
        const QStringList plainKeys = QtKeys(CaseKeys);
        // By hand, t = (70 - 100) / (15 * sqrt(1 + 1/20)) = -1.952 with 20 - 1 = 19 degrees of
        // freedom.
        const QJsonObject o = Json({"--mean=100", "--sd=15", "--n=20", "--score=70"}, plainKeys);
        QVERIFY(!o.isEmpty());
        QVERIFY(Rounds(Number(o, "t"), -1.952, 3));
        QCOMPARE(o.value("df").toInt(), 19);
        QVERIFY(Rounds(Number(o, "one_tailed"), 0.033, 3));
        QVERIFY(Rounds(Number(o, "percent_below"), 3.29, 2));
        QVERIFY(Rounds(Number(o, "lower_pct"), 0.29, 2));
        QVERIFY(Rounds(Number(o, "upper_pct"), 11.07, 2));
        const Run text = Start({"--mean=100", "--sd=15", "--n=20", "--score=70"});
        QCOMPARE(text.status, 0);
        // The word in capitals belongs to the heading of the covariate report, so finding it here
        // would mean that the wrong analysis had run.
        QVERIFY(!text.out.contains("COVARIATES"));
        QVERIFY(text.out.contains(" Estimated percentage of normal population falling below individual's score = 3.29%"));
    }

    void refusals_data()
    {
        // The names and types must match the QFETCH calls in refusals exactly, and each row must
        // stream its arguments first and its message second.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        const QStringList test = WorkedTest();
        const QStringList one = test + QStringList{"--covariate=60,10,75,-0.5"};
        const QStringList two = test + QStringList{"--covariate=60,10,75,-0.5", "--covariate=12,3,10,0.4"};
        // Ends the messages about how options are used, such as one that is unknown, repeated or
        // not taken by the analysis. Messages that name an input with its rule and the value
        // received stand without it.
        const QByteArray tryHelp = "Try 'caseband --help' for more information.\n";
        // Each |r| < 1, yet no three variables have these correlations: 0.9 and 0.9 with the
        // test force the covariates' correlation above 0.81 - 0.19 = 0.62.
        QTest::newRow("not positive definite")
            << test + QStringList{"--covariate=60,10,75,0.9", "--covariate=12,3,10,0.9", "--covariate-correlation=1,2,-0.5"}
            << QByteArray("caseband: correlations: must make a positive definite correlation matrix of the covariates "
                          "and the test: these are not positive definite (no set of scores can have them), or so close "
                          "to it that the results would carry no reliable digits (got covariate_1_r 0.9, covariate_2_r "
                          "0.9, covariate_correlation_1_2 -0.5)\n");
        QTest::newRow("missing pair")
            << two
            << QByteArray("caseband: covariate-correlation: must be given for every pair of covariates (a missing one "
                          "is not taken as 0); the pair 1,2 is missing (got nothing)\n");
        // Three covariates have the pairs 1,2, 1,3 and 2,3. The option names the last as 3,2 and
        // the message still reports only 1,3, so the order inside a pair does not matter. The
        // values are echoed as they were typed.
        QTest::newRow("one pair of three missing")
            << two + QStringList{"--covariate=100,15,90,0.2", "--covariate-correlation=1,2,0.1",
                                 "--covariate-correlation=3,2,0.2"}
            << QByteArray("caseband: covariate-correlation: must be given for every pair of covariates (a missing one "
                          "is not taken as 0); the pair 1,3 is missing (got 1,2,0.1 3,2,0.2)\n");
        QTest::newRow("r with the test 1") << test + QStringList{"--covariate=60,10,75,1"}
                                           << QByteArray("caseband: covariate_1_r: must lie strictly between -1 and 1 "
                                                         "(got 1)\n");
        // The range of a single correlation is checked ahead of the matrix, so the message names
        // the one bad value and not the whole set.
        QTest::newRow("pair r -1.5") << two + QStringList{"--covariate-correlation=1,2,-1.5"}
                                     << QByteArray("caseband: covariate_correlation_1_2: must lie strictly between -1 "
                                                   "and 1 (got -1.5)\n");
        QTest::newRow("covariate SD 0") << test + QStringList{"--covariate=60,0,75,0.5"}
                                        << QByteArray("caseband: covariate_1_sd: must be greater than 0 (got 0)\n");
        // With a piece missing it is unclear which number was left out, so the message names the
        // covariate as a whole and not one of its fields.
        QTest::newRow("three pieces") << test + QStringList{"--covariate=60,10,75"}
                                      << QByteArray("caseband: covariate 1: must be MEAN,SD,VALUE,R: four numbers "
                                                    "separated by commas (got 60,10,75)\n");
        // Six covariates would also lack all 15 of their pair correlations. Expecting the message
        // about the limit of 5 fixes that the count is checked first.
        QTest::newRow("six covariates")
            << test + QStringList{"--covariate=1,1,1,0", "--covariate=1,1,1,0", "--covariate=1,1,1,0",
                                  "--covariate=1,1,1,0", "--covariate=1,1,1,0", "--covariate=1,1,1,0"}
            << QByteArray("caseband: covariate: may be given at most 5 times (got 6 covariates)\n");
        QTest::newRow("pair of a covariate not given")
            << one + QStringList{"--covariate-correlation=1,2,0.3"}
            << QByteArray("caseband: covariate-correlation: has no pair to name: only 1 covariate is given (got "
                          "1,2,0.3)\n");
        QTest::newRow("pair without covariates")
            << test + QStringList{"--covariate-correlation=1,2,0.3"}
            << QByteArray("caseband: covariate-correlation: needs the covariates it pairs, each given as --covariate "
                          "MEAN,SD,VALUE,R (got 1,2,0.3)\n");
        // With k = 2 and n = 3 the degrees of freedom would be 3 - 1 - 2 = 0, leaving nothing to
        // estimate s_yx from. The smallest n the rule admits here is 4.
        QTest::newRow("n not above k + 1")
            << QStringList{"--mean=50", "--sd=10", "--n=3", "--score=30", "--covariate=60,10,75,-0.5",
                           "--covariate=12,3,10,0.4", "--covariate-correlation=1,2,-0.3"}
            << QByteArray("caseband: n: must be greater than k + 1 = 3 with 2 covariates (got 3)\n");
        QTest::newRow("bayes with covariates")
            << one + QStringList{"--method=bayes"}
            << QByteArray("caseband: covariates takes no --method (caseband covariates --help lists its options)\n") +
                   tryHelp;
        QTest::newRow("level 120 with covariates")
            << one + QStringList{"--level=120"} << QByteArray("caseband: level: must be from 50 to 99.9 (got 120)\n");
        QTest::newRow("covariates in a table")
            << QStringList{"--table=-", "--covariate=60,10,75,-0.5"}
            << QByteArray("caseband: --table takes its cases from the file, not from --covariate or "
                          "--covariate-correlation\n") +
                   tryHelp;
        QTest::newRow("notes with covariates")
            << one + QStringList{"--notes=x"}
            << QByteArray("caseband: Unknown option 'notes'.\n") +
                   tryHelp;
        QTest::newRow("alpha 0.6") << QStringList{"--power", "--effect=-2", "--n=20", "--alpha=0.6"}
                                   << QByteArray("caseband: alpha: must be above 0 and at most 0.5 (got 0.6)\n");
        QTest::newRow("alpha 0") << QStringList{"--power", "--effect=-2", "--n=20", "--alpha=0"}
                                 << QByteArray("caseband: alpha: must be above 0 and at most 0.5 (got 0)\n");
        // The message uses the field's name, target_power with an underscore, although the option
        // is written --target-power.
        QTest::newRow("target power 1") << QStringList{"--power", "--effect=-2", "--target-power=1"}
                                        << QByteArray("caseband: target_power: must lie strictly between 0 and 1 (got "
                                                      "1)\n");
        // A single control gives no standard deviation, so the power calculation also starts at n
        // = 2.
        QTest::newRow("power n 1") << QStringList{"--power", "--effect=-2", "--n=1"}
                                   << QByteArray("caseband: n: must be a whole number from 2 to 2147483647 (got 1)\n");
        QTest::newRow("power without effect")
            << QStringList{"--power", "--n=20"} << QByteArray("caseband: effect: must be given (got nothing)\n");
        QTest::newRow("power without n or target")
            << QStringList{"--power", "--effect=-2"}
            << QByteArray("caseband: n: must be given, or target_power, or both (got nothing)\n");
        QTest::newRow("power with a score")
            << QStringList{"--power", "--effect=-2", "--n=20", "--score=3"}
            << QByteArray("caseband: Unknown option 'score'.\n") + tryHelp;
        // Compare the row above: --score is unknown to the power calculation, while --level is
        // recognised as an option of other analyses and gets a message saying that power does not
        // take it.
        QTest::newRow("power with a level")
            << QStringList{"--power", "--effect=-2", "--n=20", "--level=90"}
            << QByteArray("caseband: power takes no --level (caseband power --help lists its options)\n") + tryHelp;
        QTest::newRow("effect without power") << test + QStringList{"--effect=-2"}
                                              << QByteArray("caseband: Unknown option 'effect'.\n") + tryHelp;
        QTest::newRow("power as CSV") << QStringList{"--power", "--effect=-2", "--n=20", "--format=csv"}
                                      << QByteArray("caseband: format: must be text or json (got csv)\n");
        // Both values are valid by themselves. The repetition is refused, so neither the first nor
        // the last one silently wins.
        QTest::newRow("alpha twice") << QStringList{"--power", "--effect=-2", "--n=20", "--alpha=0.05", "--alpha=0.01"}
                                     << QByteArray("caseband: --alpha is given more than once\n") + tryHelp;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, err);
        const Run r = Start(args);
        // Compared before the status, so that a failure shows the text the program really wrote.
        // The match is byte for byte, final newline included.
        QCOMPARE(r.err, err);
        QCOMPARE(r.status, 2);
        // A refused run must leave standard output empty, or a script could take a partial report
        // for a result.
        QCOMPARE(r.out, QByteArray());
    }
};

// Builds a main with a QCoreApplication, which needs no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CovariateCommandLineTest)
#include "CovariateCommandLineTest.moc"
