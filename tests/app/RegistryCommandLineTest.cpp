// The real program's command line as the registry builds it: `caseband NAME --input VALUE`
// for every analysis, the older spellings beside it, the help of each analysis listing the
// keys its JSON gives, a table of every analysis giving row by row the numbers of one case,
// one refusal for one rule in every analysis, the covariates' level worded alike in every
// limit, and the power of an excess equal to that of a deficit of the same size.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "Analysis.h"
#include "ProgramRun.h"

namespace {

// Two covariates, each written as mean, sd, value and r, then the correlation between the first
// and the second. The byInputs run and the covariates table below spell out the same numbers by
// hand, so a change here has to be made in both places too.
const QStringList Covariate = {"--mean=50", "--sd=10", "--n=30", "--score=30", "--covariate=60,10,75,-0.5",
                               "--covariate=12,3,10,0.4", "--covariate-correlation=1,2,-0.3"};

// Gives an empty object when the bytes are not JSON or their top level is not an object. Callers
// that loop over the keys first check that the object is not empty, since a loop over no keys
// would pass without comparing anything.
QJsonObject ObjectOf(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

}  // namespace

// Most checks compare one run of the program with another run that must agree, so few computed
// numbers are written here. Qt Test calls each private slot as a test, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class RegistryCommandLineTest : public QObject {
    Q_OBJECT

private:
    // One folder serves all the runs of this object, and QTemporaryDir removes it on destruction.
    QTemporaryDir home;

    // `input` carries the table for the runs given --table=-; the other runs leave it empty.
    Run Start(const QStringList& args, const QByteArray& input = {})
    {
        return RunProgram(QStringLiteral(CASEBAND_PROGRAM), args, ScriptEnvironment(home.path(), QStringLiteral("C")),
                          home.path(), input, 60000);
    }

private slots:
    // The first column is also the word typed on the command line, so it has to be a registered
    // name, and oneCase has to be complete enough for the program to exit with 0.
    void helpListsTheAnalysesAndEachOneItsKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("oneCase");
        QTest::newRow("case") << "case" << QStringList{"--mean=100", "--sd=15", "--n=20", "--score=70"};
        QTest::newRow("covariates") << "covariates" << Covariate;
        QTest::newRow("power") << "power" << QStringList{"--effect=-2", "--n=20", "--target-power=0.8"};
        QTest::newRow("difference") << "difference"
                                    << QStringList{"--n=20", "--mean-x=100", "--sd-x=15", "--score-x=70", "--mean-y=50",
                                                   "--sd-y=10", "--score-y=48", "--r=0.6"};
    }
    // The check goes one way: a key in the JSON must be in the help, while a key the help lists
    // but this case does not write goes unnoticed.
    void helpListsTheAnalysesAndEachOneItsKeys()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, oneCase);
        const Run general = Start({"--help"});
        QCOMPARE(general.status, 0);
        // The line break and two spaces before the name and the space after it make the whole name
        // match, not a part of a longer word.
        for (const Analysis* a : Analyses())
            QVERIFY2(general.out.contains("\n  " + QByteArray(a->name.data(), static_cast<qsizetype>(a->name.size())) +
                                          " "),
                     a->name.data());

        const Run help = Start({name, "--help"});
        QCOMPARE(help.status, 0);
        QCOMPARE(help.err, QByteArray());
        // The keys of the JSON the program writes for one case, each in the help's list.
        const Run json = Start(QStringList{name} + oneCase + QStringList{"--format=json"});
        QCOMPARE(json.status, 0);
        const QJsonObject object = ObjectOf(json.out);
        QVERIFY(!object.isEmpty());
        // The search starts at the first "JSON", so a word in the help before it cannot pass for a
        // listed key.
        const QByteArray keys = help.out.mid(help.out.indexOf("JSON"));
        // The space before and the comma or line end after keep a short key from being found
        // inside a longer one: "n" is not satisfied by "n_random_case,".
        for (const QString& key : object.keys())
            QVERIFY2(keys.contains(" " + key.toUtf8() + ",") || keys.contains(" " + key.toUtf8() + "\n"),
                     qPrintable(key));
        // Every input by its option.
        const Analysis& a = *FindAnalysis(name.toStdString());
        for (const AnalysisInput& input : a.inputs)
            QVERIFY2(help.out.contains("--" + QByteArray::fromStdString(OptionText(input.name)) + " VALUE"),
                     input.name.data());
    }

    // A name, or the older spelling, runs the same analysis.
    void olderSpellingsRunTheSameAnalysis()
    {
        const Run named = Start(QStringList{"covariates"} + Covariate);
        const Run older = Start(Covariate);
        QCOMPARE(named.status, 0);
        QCOMPARE(older.out, named.out);
        // The values of Covariate taken apart, one option each: "60,10,75,-0.5" becomes mean 60,
        // sd 10, value 75 and r -0.5 of covariate 1.
        const Run byInputs = Start({"covariates", "--mean=50", "--sd=10", "--n=30", "--score=30", "--covariate-1-mean=60",
                                    "--covariate-1-sd=10", "--covariate-1-value=75", "--covariate-1-r=-0.5",
                                    "--covariate-2-mean=12", "--covariate-2-sd=3", "--covariate-2-value=10",
                                    "--covariate-2-r=0.4", "--covariate-correlation-1-2=-0.3"});
        QCOMPARE(byInputs.status, 0);
        QCOMPARE(byInputs.out, named.out);
        const Run power = Start({"power", "--effect=-2", "--n=20"});
        QCOMPARE(power.status, 0);
        QCOMPARE(Start({"--power", "--effect=-2", "--n=20"}).out, power.out);
        const Run single = Start({"case", "--mean=100", "--sd=15", "--n=20", "--score=70"});
        QCOMPARE(single.status, 0);
        QCOMPARE(Start({"--mean=100", "--sd=15", "--n=20", "--score=70"}).out, single.out);
        // A bare first word is read as an analysis name. The expected text stops after "power", so
        // analyses listed later do not disturb it, but a new order of the first three would.
        const Run unknown = Start({"nonesuch", "--n=20"});
        QCOMPARE(unknown.status, 2);
        QVERIFY2(unknown.err.startsWith("caseband: 'nonesuch' is no analysis (the analyses: case, covariates, power"),
                 unknown.err.constData());
    }

    // 3000000000 is above 2^31 - 1 = 2147483647, the largest n accepted.
    void sampleSizeBeyond32BitsIsRefusedAlike_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("case") << QStringList{"--mean=1", "--sd=1", "--n=3000000000", "--score=1"};
        QTest::newRow("covariates") << QStringList{"covariates", "--mean=1", "--sd=1", "--n=3000000000", "--score=1",
                                                   "--covariate=1,1,1,0.1"};
        QTest::newRow("covariates, older spelling")
            << QStringList{"--mean=1", "--sd=1", "--n=3000000000", "--score=1", "--covariate=1,1,1,0.1"};
        QTest::newRow("power") << QStringList{"power", "--effect=1", "--n=3000000000"};
        QTest::newRow("power, older spelling") << QStringList{"--power", "--effect=1", "--n=3000000000"};
        QTest::newRow("difference") << QStringList{"difference", "--n=3000000000", "--mean-x=1", "--sd-x=1", "--score-x=1",
                                                   "--mean-y=1", "--sd-y=1", "--score-y=1", "--r=0"};
    }
    // The whole of standard error is compared, so every spelling must give this one sentence, with
    // nothing before or after it.
    void sampleSizeBeyond32BitsIsRefusedAlike()
    {
        QFETCH(QStringList, args);
        const Run r = Start(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, QByteArray("caseband: n: must be a whole number from 2 to 2147483647 (got 3000000000)\n"));
    }

    // Each row of the table is the one case of its cells: the same numbers as its JSON.
    void powerTableGivesTheNumbersOfOneCase()
    {
        const QByteArray table = "effect,n,alpha\n-2,20,0.05\n1.5,50,0.01\n-0.5,8,0.2\n";
        const Run run = Start({"power", "--table=-", "--format=json"}, table);
        QCOMPARE(run.status, 0);
        const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(rows.size(), 3);
        const QList<QByteArray> lines = table.split('\n');
        // lines[0] is the header, so rows[0] belongs to lines[1], "-2,20,0.05". The final line
        // break leaves an empty last element in lines, which the bound of three rows never
        // reaches.
        for (int i = 0; i < rows.size(); ++i) {
            const QList<QByteArray> cells = lines[i + 1].split(',');
            const Run one = Start({"power", "--effect=" + cells[0], "--n=" + cells[1], "--alpha=" + cells[2],
                                   "--format=json"});
            QCOMPARE(one.status, 0);
            const QJsonObject expected = ObjectOf(one.out);
            const QJsonObject row = rows[i].toObject();
            // The key must be there with a JSON null: a missing key gives an undefined value, for
            // which isNull() is false.
            QVERIFY(row.value("error").isNull());
            // Walks the keys of the single case, so a row may hold further ones, such as "error".
            for (const QString& key : expected.keys())
                QCOMPARE(row.value(key), expected.value(key));
        }
        // The CSV table: its columns are the inputs, then the fields.
        const Run csv = Start({"power", "--table=-"}, table);
        QCOMPARE(csv.status, 0);
        // The columns keep the program's order, not the table's: effect came first in the input
        // but alpha does here. label and target_power are empty because the table has no such
        // columns. The expected text ends partway through the first power, leaving its last digits
        // open.
        QVERIFY(csv.out.startsWith("label,alpha,effect,n,target_power,power_random_case,power_fixed_score,ceiling,"
                                   "n_random_case,n_fixed_score,error\n,0.05,-2,20,,0.59358304493523"));
    }

    void covariatesTableGivesTheNumbersOfOneCase()
    {
        // A single row holding the numbers of Covariate, with a column for each part of each
        // covariate.
        const QByteArray table = "mean,sd,n,score,covariate_1_mean,covariate_1_sd,covariate_1_value,covariate_1_r,"
                                 "covariate_2_mean,covariate_2_sd,covariate_2_value,covariate_2_r,"
                                 "covariate_correlation_1_2\n50,10,30,30,60,10,75,-0.5,12,3,10,0.4,-0.3\n";
        const Run run = Start({"covariates", "--table=-", "--format=json"}, table);
        QCOMPARE(run.status, 0);
        const QJsonObject row = QJsonDocument::fromJson(run.out).array().at(0).toObject();
        const QJsonObject one = ObjectOf(Start(QStringList{"covariates"} + Covariate + QStringList{"--format=json"}).out);
        QVERIFY(!one.isEmpty());
        for (const QString& key : one.keys())
            QCOMPARE(row.value(key), one.value(key));
    }

    void covariatesLevelIsWordedAlikeInEveryLimit()
    {
        // A level that would read as 95 if rounded to three decimals, so a limit worded with fewer
        // digits shows up.
        const Run r = Start(QStringList{"covariates"} + Covariate + QStringList{"--level=95.0004", "--sentence"});
        QCOMPARE(r.status, 0);
        // Counted so that the loop cannot pass by finding no matching line.
        int limits = 0;
        for (const QByteArray& line : r.out.split('\n')) {
            if ((!line.contains("limit") && !line.contains("CI")) || !line.contains('%'))
                continue;
            ++limits;
            QVERIFY2(line.contains("95.0004%"), line.constData());
            // Catches a line that gives the full level in one place and a rounded one in another.
            QVERIFY2(!line.contains(" 95% "), line.constData());
        }
        QCOMPARE(limits, 4);  // two on the percentage, one pair on the effect size, the sentence
    }

    void powerOfAnExcessEqualsThatOfADeficit()
    {
        for (const char* alternative : {"one-sided", "two-sided"}) {
            // Both a size and a target are given, so the powers at n = 50 and the sizes found for
            // 0.4 are compared together.
            const QStringList rest = {"--n=50", "--target-power=0.4", "--format=json",
                                      QStringLiteral("--alternative=") + alternative};
            const QJsonObject above = ObjectOf(Start(QStringList{"power", "--effect=1.5"} + rest).out);
            const QJsonObject below = ObjectOf(Start(QStringList{"power", "--effect=-1.5"} + rest).out);
            QVERIFY(!above.isEmpty());
            // Whole objects are compared, so the JSON cannot repeat the effect with its sign: 1.5
            // and -1.5 would differ.
            QCOMPARE(above, below);
            // Shows that the option was taken up; two runs that both ignored it would still equal
            // each other.
            QCOMPARE(above.value("alternative").toString(), QString::fromLatin1(alternative));
        }
        const Run wrong = Start({"power", "--effect=1", "--n=20", "--alternative=greater"});
        QCOMPARE(wrong.status, 2);
        QCOMPARE(wrong.err, QByteArray("caseband: alternative: must be one-sided or two-sided (got greater)\n"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RegistryCommandLineTest)
#include "RegistryCommandLineTest.moc"
