// The real program's single case, covariates and two tasks from a controls file (--controls FILE --task COLUMN),
// run as a script runs it: on a file with a byte-order mark, CR LF and empty cells its
// JSON equals, key by key within 1e-13, the run on the exactly rounded statistics of the
// same controls (controls_moments_reference.py) typed as --mean, --sd and --n; the report
// adds the controls' lines; a cell that is not a number, a missing column and options that
// do not go with --controls end with exit status 2 and their message.
#include <charconv>
#include <cmath>
#include <string>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QtTest>

#include "ControlsMomentsReference.h"
#include "ProgramRun.h"

namespace {

// The bound is relative, so an expected value of 2 allows a difference of 2e-13, and an expected 0
// must be met exactly.
constexpr double SameAnalysis = 1e-13;

// The shortest fixed-notation text that reads back as x (the entries take no exponent).
QString Fixed(double x)
{
    // 400 characters hold any finite double in fixed notation: the largest has 309 digits before
    // the point, and the smallest needs a little over 320 after it.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    // to_chars writes no terminating null, so the length has to come from the end pointer.
    return QString::fromLatin1(buffer, end - buffer);
}

const controls_reference::MomentsCase& OffsetSet()
{
    // The set is looked up by its name, so a renamed set in the reference header stops the program
    // here and does not let the tests run on other data.
    for (const auto& c : controls_reference::MomentsCases)
        if (std::string(c.name) == "offset 1e9, spread 0.1")
            return c;
    qFatal("no offset set");
}

// The offset set's x, y and z as the columns memory, speed and age, memory's cells empty
// where i % 7 == 3 and speed's where i % 11 == 5 (as the reference leaves them out), with a
// byte-order mark, CR LF and an ignored text column.
QByteArray ControlsText()
{
    // The i of id also ends the escape \xBF, since it is no hex digit; a header starting with a
    // letter from a to f would be swallowed by the escape unless the literal were split.
    QByteArray text = "\xEF\xBB\xBFid,memory,remark,speed,age\r\n";
    const auto& set = OffsetSet().columns;
    // One index walks all three columns, so they must be equally long. Row 0 becomes c0, a memory
    // score, the quoted remark, speed and age; row 3 has nothing between the commas for memory and
    // remark.
    for (std::size_t i = 0; i < set[0].size(); ++i) {
        text += "c" + QByteArray::number(qulonglong(i)) + ",";
        // Only the number is left out, never its comma, so the later cells of the row stay under
        // their own headers.
        if (i % 7 != 3)
            text += QByteArray::number(set[0][i], 'g', 17);
        // The literal carries the comma that closes memory and the one that opens speed. Every
        // fourth remark has a comma inside its quotes, so a reader that split at each comma would
        // shift speed and age by one column.
        text += i % 4 == 0 ? ",\"late, tired\"," : ",,";
        if (i % 11 != 5)
            text += QByteArray::number(set[1][i], 'g', 17);
        // 17 significant digits are enough for any double to read back as the same value, so the
        // file loses nothing against the reference's own columns.
        text += "," + QByteArray::number(set[2][i], 'g', 17) + "\r\n";
    }
    return text;
}

// Every number of `expected`'s JSON object equals `actual`'s within `tolerance`
// relative; every other value but the summary sentence is the same.
void CompareObjects(const QJsonObject& actual, const QJsonObject& expected, double tolerance)
{
    // Output that is not JSON parses to an empty object, and the loop below would then pass
    // without comparing anything. A failed check here returns from this helper only; the calling
    // test is marked as failed but goes on.
    QVERIFY(!expected.isEmpty());
    // The walk is over the expected keys alone, so the file run may have keys of its own, such as
    // controls_n, which the tests check separately.
    for (const QString& key : expected.keys()) {
        QVERIFY2(actual.contains(key), qPrintable(key));
        if (expected[key].isDouble()) {
            const double x = actual[key].toDouble(), y = expected[key].toDouble();
            // A value that is missing its number reads as 0 and a NaN fails every comparison, so
            // neither passes against a nonzero expected value.
            QVERIFY2(std::fabs(x - y) <= tolerance * std::fabs(y),
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(key).arg(x, 0, 'g', 17).arg(y, 0, 'g', 17)));
        } else if (key != "summary") {
            QCOMPARE(actual[key], expected[key]);
        }
    }
}

}  // namespace

// Each test starts the program as a separate process and judges it by exit status, standard output
// and standard error. The tests share one temporary folder: controls.csv is written once before
// them and only read afterwards, while the refusals use c.csv, so the order of the tests does not
// matter.
class ControlsCommandLineTest : public QObject {
    Q_OBJECT

private:
    // The directory is deleted together with this object, so it must live as long as the test
    // class; folder_ is a subfolder of it and goes with it.
    QTemporaryDir home_;
    QString folder_;

    Run Caseband(const QStringList& args)
    {
        return RunProgram(QStringLiteral(CASEBAND_PROGRAM), args, ScriptEnvironment(home_.path(), "C.UTF-8"), folder_,
                          {}, 120000);
    }

    // Opening with WriteOnly truncates an earlier file of that name, and without the Text flag the
    // byte-order mark and CR LF reach the disk unchanged. The file is closed when f goes out of
    // scope, so its content is complete before a program run that follows the call.
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(folder_ + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    // Qt Test calls this once before the other slots and skips them if it fails, so no test runs
    // without its folder.
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        folder_ = home_.path() + "/work";
        QVERIFY(QDir().mkpath(folder_));
        Write("controls.csv", ControlsText());
    }

    // Qt Test pairs this table with the test of the same name without _data. The scores lie 0.2
    // below and 0.25 above 1e9, close to the set's offset, where errors in the mean or SD show
    // most.
    void sameAsTheExactStatistics_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("below the mean") << QStringLiteral("999999999.8") << QStringList();
        QTest::newRow("above, 90% upper") << QStringLiteral("1000000000.25")
                                          << QStringList{"--level", "90", "--interval", "upper"};
    }

    void sameAsTheExactStatistics()
    {
        QFETCH(QString, score);
        QFETCH(QStringList, options);
        // These statistics cover the rows with a memory score alone: a row that lacks only speed
        // still counts, because the run names no other column.
        const auto& exact = controls_reference::FileWithGapsXOnly;
        const Run fromFile = Caseband(QStringList{"--controls", "controls.csv", "--task", "memory", "--score", score,
                                                  "--format", "json"} + options);
        // Both runs end with the same score, format and options, so a difference in the JSON can
        // come only from where the mean, SD and n were taken.
        const Run typed = Caseband(QStringList{"--mean", Fixed(exact.mean[0]), "--sd", Fixed(exact.sd[0]), "--n",
                                               QString::number(exact.n), "--score", score, "--format", "json"} +
                                   options);
        QCOMPARE(fromFile.status, 0);
        QCOMPARE(typed.status, 0);
        const QJsonObject a = QJsonDocument::fromJson(fromFile.out).object();
        CompareObjects(a, QJsonDocument::fromJson(typed.out).object(), SameAnalysis);
        QCOMPARE(a["controls_file"].toString(), QStringLiteral("controls.csv"));
        QCOMPARE(a["controls_n"].toInteger(), exact.n);
        // The file has 200 rows, so used and skipped must add up to 200, here 171 and 29.
        QCOMPARE(a["controls_skipped"].toInteger(), 200 - exact.n);
        const QJsonArray columns = a["controls_columns"].toArray();
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns[0]["column"].toString(), QStringLiteral("memory"));
        // The typed run never sees the single scores and so offers nothing to compare these two
        // with; they are checked only for being numbers.
        QVERIFY(columns[0]["normality_w"].isDouble() && columns[0]["normality_p"].isDouble());
    }

    // speed the test, memory and age the covariates: over the controls with all three.
    void covariatesSameAsTheExactStatistics()
    {
        // The indexes follow this order and not the roles: the task is index 1, the covariates 0
        // and 2. Memory is empty in 29 rows, speed in 18 and both in 3 (38, 115 and 192), so 29 +
        // 18 - 3 = 44 rows are skipped and 156 used.
        const auto& e = controls_reference::FileWithGapsThree;  // memory, speed, age
        const QStringList common{"--score", "-300000000.25", "--format", "json", "--level", "90"};
        const Run fromFile =
            Caseband(QStringList{"covariates", "--controls", "controls.csv", "--task", "speed", "--covariate-columns",
                                 "memory,age", "--covariate-values", "1000000000.0625,50.5"} +
                     common);
        // r is a 3 by 3 matrix stored row by row, so the entry for i and j is at i * 3 + j: 3 is
        // speed with memory, 5 speed with age and 2 memory with age. Swapping the covariates means
        // swapping their means, SDs, values and correlations together.
        const Run typed = Caseband(
            QStringList{"covariates", "--mean", Fixed(e.mean[1]), "--sd", Fixed(e.sd[1]), "--n", QString::number(e.n),
                        "--covariate-1-mean", Fixed(e.mean[0]), "--covariate-1-sd", Fixed(e.sd[0]),
                        "--covariate-1-value", "1000000000.0625", "--covariate-1-r", Fixed(e.r[1 * 3 + 0]),
                        "--covariate-2-mean", Fixed(e.mean[2]), "--covariate-2-sd", Fixed(e.sd[2]),
                        "--covariate-2-value", "50.5", "--covariate-2-r", Fixed(e.r[1 * 3 + 2]),
                        "--covariate-correlation-1-2", Fixed(e.r[0 * 3 + 2])} +
            common);
        QCOMPARE(fromFile.status, 0);
        QCOMPARE(typed.status, 0);
        const QJsonObject a = QJsonDocument::fromJson(fromFile.out).object();
        CompareObjects(a, QJsonDocument::fromJson(typed.out).object(), SameAnalysis);
        QCOMPARE(a["controls_n"].toInteger(), e.n);
        QCOMPARE(a["controls_skipped"].toInteger(), 200 - e.n);
        const QJsonArray columns = a["controls_columns"].toArray();
        QCOMPARE(columns.size(), 3);
        // The task's column comes first in the list, then the covariates in the order given, so
        // memory is at 1 although it stands before speed in the file.
        QCOMPARE(columns[1]["column"].toString(), QStringLiteral("memory"));
        // The members' values by their own options give the same case.
        const Run byOption = Caseband(QStringList{"covariates", "--controls", "controls.csv", "--task", "speed",
                                                  "--covariate-columns", "memory,age", "--covariate-1-value",
                                                  "1000000000.0625", "--covariate-2-value", "50.5"} +
                                      common);
        // Both runs read the same file, so the output must agree byte for byte, summary included,
        // and not just within the tolerance.
        QCOMPARE(byOption.out, fromFile.out);
    }

    // Two tasks, memory and speed: over the controls with both scores.
    void differenceSameAsTheExactStatistics_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("standardized") << QStringList();
        QTest::newRow("raw, 90%") << QStringList{"--scale", "raw", "--level", "90"};
    }

    void differenceSameAsTheExactStatistics()
    {
        QFETCH(QStringList, options);
        // One n serves both tasks, because a row counts only with both scores. Of the 2 by 2
        // matrix r, entry 1 is row 0, column 1: memory with speed.
        const auto& e = controls_reference::FileWithGaps;  // memory, speed
        const QStringList scores{"--score-x", "999999999.8", "--score-y", "-300000000.1", "--format", "json"};
        const Run fromFile = Caseband(QStringList{"difference", "--controls", "controls.csv", "--task-x", "memory",
                                                  "--task-y", "speed"} +
                                      scores + options);
        const Run typed = Caseband(QStringList{"difference", "--n", QString::number(e.n), "--mean-x", Fixed(e.mean[0]),
                                               "--sd-x", Fixed(e.sd[0]), "--mean-y", Fixed(e.mean[1]), "--sd-y",
                                               Fixed(e.sd[1]), "--r", Fixed(e.r[1])} +
                                   scores + options);
        QVERIFY2(fromFile.status == 0, fromFile.err.constData());
        QVERIFY2(typed.status == 0, typed.err.constData());
        const QJsonObject a = QJsonDocument::fromJson(fromFile.out).object();
        CompareObjects(a, QJsonDocument::fromJson(typed.out).object(), SameAnalysis);
        QCOMPARE(a["controls_n"].toInteger(), e.n);
        QCOMPARE(a["controls_skipped"].toInteger(), 200 - e.n);
        QCOMPARE(a["controls_columns"].toArray().size(), 2);
    }

    void reportSaysHowManyWereUsed()
    {
        const Run r = Caseband({"--controls", "controls.csv", "--task", "memory", "--score", "999999999.8"});
        QCOMPARE(r.status, 0);
        // 29 is the number of i below 200 with i % 7 == 3, from 3 to 199. The expected text stops
        // before the value of W, so the test fixes the wording but not the figure.
        QVERIFY2(r.out.contains("\nControls from controls.csv: 171 used, 29 skipped (an empty cell in a column used)\n"
                                "W test of normality, memory: W = "),
                 r.out.constData());
    }

    // Each row gives the content of c.csv, the arguments and the start of the message. Most rows
    // break a single rule, so that the message can come from that rule alone.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        const QByteArray good = "memory\n1\n2\n3\n";
        QTest::newRow("not a number") << QByteArray("id,memory\r\na,100\r\nb,1O1\r\n")
                                      << QStringList{"--controls", "c.csv", "--task", "memory", "--score", "90"}
                                      << QByteArray("caseband: c.csv: line 3, column memory: not a number (got 1O1)\n");
        QTest::newRow("no such column") << good << QStringList{"--controls", "c.csv", "--task", "speed", "--score", "1"}
                                        << QByteArray("caseband: c.csv: the header has no column speed\n");
        // The blank last line does not count as a control, which leaves n = 1, below the minimum
        // of 2.
        QTest::newRow("one control") << QByteArray("memory\n5\n\n")
                                     << QStringList{"--controls", "c.csv", "--task", "memory", "--score", "1"}
                                     << QByteArray("caseband: n: must be a whole number from 2 to 2147483647 (got 1)\n");
        QTest::newRow("no file") << good << QStringList{"--controls", "gone.csv", "--task", "memory", "--score", "1"}
                                 << QByteArray("caseband: gone.csv: cannot open: No such file or directory\n");
        QTest::newRow("without --task") << good << QStringList{"--controls", "c.csv", "--score", "1"}
                                        << QByteArray("caseband: --controls FILE and --task COLUMN go together\n");
        QTest::newRow("with --sd") << good
                                   << QStringList{"--controls", "c.csv", "--task", "memory", "--sd", "2", "--score", "1"}
                                   << QByteArray("caseband: --controls gives --sd from the file: leave it out\n");
        QTest::newRow("no file for the power") << good << QStringList{"power", "--controls", "c.csv", "--effect", "-2"}
                                               << QByteArray("caseband: power takes no --controls");
        QTest::newRow("covariate given twice")
            << QByteArray("memory,age\n1,2\n2,3\n3,5\n4,4\n")
            << QStringList{"covariates", "--controls", "c.csv", "--task", "memory", "--covariate-columns", "age",
                           "--covariate-values", "1", "--covariate-1-value", "2", "--score", "1"}
            << QByteArray("caseband: give the value as --covariate-values or by --covariate-1-value, not both\n");
        QTest::newRow("values for other columns")
            << QByteArray("memory,age\n1,2\n2,3\n3,5\n4,4\n")
            << QStringList{"covariates", "--controls", "c.csv", "--task", "memory", "--covariate-columns", "age",
                           "--covariate-values", "1,2", "--score", "1"}
            << QByteArray("caseband: covariate_values: must give one value a column of covariate_columns (1) (got 1,2)\n");
        // The third row has no memory score and is skipped, so n = 2; with one covariate n must
        // exceed 1 + 1 = 2, and the case fails right at the limit.
        QTest::newRow("too few controls for the covariates")
            << QByteArray("memory,age\n1,2\n2,3\n,4\n")
            << QStringList{"covariates", "--controls", "c.csv", "--task", "memory", "--covariate-columns", "age",
                           "--covariate-values", "1", "--score", "1"}
            << QByteArray("caseband: n: must be greater than k + 1 = 2 with 1 covariate (got 2)\n");
        QTest::newRow("a covariate's SD given") << good
            << QStringList{"covariates", "--controls", "c.csv", "--task", "memory", "--covariate-1-sd", "2", "--score", "1"}
            << QByteArray("caseband: --controls gives --covariate-1-sd from the file: leave it out\n");
        // All three rows are complete, so n = 3 passes the single case's minimum of 2 but not the
        // 4 that two tasks need.
        QTest::newRow("three controls for two tasks")
            << QByteArray("x,y\n1,2\n2,3\n4,1\n")
            << QStringList{"difference", "--controls", "c.csv", "--task-x", "x", "--task-y", "y", "--score-x", "1",
                           "--score-y", "2"}
            << QByteArray("caseband: n: must be a whole number from 4 to 2147483647 (got 3)\n");
        QTest::newRow("one task of two") << good
            << QStringList{"difference", "--controls", "c.csv", "--task-x", "memory", "--score-x", "1", "--score-y", "2"}
            << QByteArray("caseband: --controls FILE, --task-x COLUMN and --task-y COLUMN go together\n");
        QTest::newRow("with --table") << good << QStringList{"--controls", "c.csv", "--task", "memory", "--table", "t"}
                                      << QByteArray("caseband: --controls takes one case, not --table\n");
    }

    void refusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        // The file is written anew for each row, even where the arguments name another file, so no
        // row sees the content of the one before.
        Write("c.csv", file);
        const Run r = Caseband(args);
        QCOMPARE(r.status, 2);
        // Only the start is compared, so a row may give part of a message, as the one for power
        // does.
        QVERIFY2(r.err.startsWith(message), r.err.constData());
        // A refused run must leave standard output empty, so a script that reads it gets no
        // partial result.
        QVERIFY(r.out.isEmpty());
    }
};

// No window is needed, so the test also runs without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ControlsCommandLineTest)
#include "ControlsCommandLineTest.moc"
