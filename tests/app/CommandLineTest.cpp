// The real program's command line, run as a script runs it: without DISPLAY and without
// QT_QPA_PLATFORM (the windows of this test run offscreen; the program it starts gets
// neither variable). One case through both paths: the program's standard output equals
// the results viewer's text after one Compute of the same entries in the real windows.
// Then refusals and exit statuses, --help and --version, tables on standard input and in
// files, --output, progress on a terminal only, and the normative data file left alone.
// Then the analysis options: the worked example at each level and kind in the report and
// in JSON (the published digits, and 30-digit references beyond them), tables at each level
// and kind against the references, JSON read back by Qt's own parser with its exact keys,
// the Bayesian estimate against the classical one, and refused options.
#include <clocale>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "TemplateForm.h"
#include "support/ProgramRun.h"
#include "support/TableRowKeys.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"
#include "ui/RecordingDialogs.h"

namespace {

// The columns of every output table, as the manual lists them.
constexpr const char* Header =
    "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,effect_size,effect_lower,effect_upper,"
    "error";

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A table of `rows` clinical cases (n 5 to 500, |score - mean| / SD below 4), the same
// every time.
QByteArray ClinicalTable(int rows)
{
    QByteArray csv = "label,mean,sd,n,score\n";
    for (int i = 0; i < rows; ++i) {
        const int n = 5 + (i * 37) % 496;
        const double z = -3.9 + 7.8 * ((i * 53) % 1000) / 999.0;
        csv += "case " + QByteArray::number(i) + ",100,15," + QByteArray::number(n) + "," +
               QByteArray::number(100 + 15 * z, 'f', 2) + "\n";
    }
    return csv;
}

// JSON text parsed by Qt's reader: the document, or a failure naming the parser's error.
QJsonDocument ParseJson(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("JSON not read: %s at %d in %s", qPrintable(error.errorString()), error.offset, text.constData());
    return document;
}

// True when `objectText` (one JSON object, nothing nested) holds exactly `keys`, each once
// and in this order, and Qt's reader sees the same set.
bool HasExactKeys(const QByteArray& objectText, const QStringList& keys)
{
    const QJsonObject object = ParseJson(objectText).object();
    QStringList sorted = keys;
    sorted.sort();
    if (object.keys() != sorted) {
        qWarning("keys %s", qPrintable(object.keys().join(QLatin1Char(','))));
        return false;
    }
    qsizetype last = -1;
    for (const QString& key : keys) {
        const QByteArray quoted = "\"" + key.toUtf8() + "\":";
        const qsizetype at = objectText.indexOf(quoted);
        if (at <= last || objectText.indexOf(quoted, at + 1) >= 0) {
            qWarning("key %s out of order or twice", qPrintable(key));
            return false;
        }
        last = at;
    }
    return true;
}

// |got - want| / |want|.
double Relative(double got, double want)
{
    return std::fabs(got - want) / std::fabs(want);
}

// Whether a limit lies within the width at which today's noncentrality search stops: a
// bracket of 1e-6 in delta, so 1e-6 / sqrt(n) in the effect size and that times the normal
// density (100 phi) in the percentage. This checks which probabilities the limits are
// searched at; the 1e-9 asked of every limit is checked on its own (limitsWithin1e9...).
bool WithinSearchBracket(double got, double want, double n, double effectReference, bool percent)
{
    const double effectWidth = 1e-6 / std::sqrt(n);
    const double density = std::exp(-effectReference * effectReference / 2) / std::sqrt(2 * M_PI);
    return std::fabs(got - want) <= (percent ? 100 * density * effectWidth * 1.01 : effectWidth);
}

// One row of tests/support/effect_limits_reference.txt: 30-digit references of the effect
// size limits and the percentage limits (made by effect_limits_reference.py with mpmath).
struct Reference {
    QString name;
    QByteArray mean, sd, n, score;
    QString interval;
    double level = 0;
    std::optional<double> effectLower, effectUpper, pctLower, pctUpper;
};

std::vector<Reference> References()
{
    QFile f(QStringLiteral(LIMITS_REFERENCE));
    std::vector<Reference> rows;
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const auto value = [](const QByteArray& cell) {
        return cell == "-" ? std::nullopt : std::optional<double>(cell.toDouble());
    };
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QList<QByteArray> cells = line.split('|');
        for (QByteArray& cell : cells)
            cell = cell.trimmed();
        if (cells.size() != 11)
            continue;
        Reference r;
        r.name = QString::fromUtf8(cells[0]);
        r.mean = cells[1];
        r.sd = cells[2];
        r.n = cells[3];
        r.score = cells[4];
        r.interval = QString::fromUtf8(cells[5]);
        r.level = cells[6].toDouble();
        r.effectLower = value(cells[7]);
        r.effectUpper = value(cells[8]);
        r.pctLower = value(cells[9]);
        r.pctUpper = value(cells[10]);
        rows.push_back(r);
    }
    return rows;
}

// A CSV table's cells by column name, one map per row.
std::vector<std::map<QByteArray, QByteArray>> CsvRows(const QByteArray& csv)
{
    std::vector<std::map<QByteArray, QByteArray>> rows;
    QList<QByteArray> lines = csv.split('\n');
    if (lines.isEmpty())
        return rows;
    const QList<QByteArray> header = lines.takeFirst().split(',');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split(',');  // the tables here quote nothing
        std::map<QByteArray, QByteArray> row;
        for (qsizetype i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;    // the program's copy, its data file, and the home folder
    QString program;
    QString dataFile;        // where the worksheet keeps the normative data
    QByteArray dataBefore;   // its contents before any run
    QDateTime dataTimeBefore;

    QProcessEnvironment Environment(const QString& locale = QStringLiteral("C")) const
    {
        return ScriptEnvironment(folder.filePath(QStringLiteral("home")), locale);
    }

    Run Start(const QStringList& args, const QByteArray& input = {}, const QString& locale = QStringLiteral("C"))
    {
        return RunProgram(program, args, Environment(locale), folder.path(), input, 120000);
    }

    // The viewer's text after one Compute of these entries (and notes) in the real windows.
    QByteArray ViewerText(const QStringList& entries, const QString& notes)
    {
        QTemporaryDir dataFolder;
        RecordingDialogs dialogs;
        PrinterRecorder printer;
        TfrmTemplate form(dialogs, dataFolder.path().toStdString());
        TfrmTemplateResults viewer(dialogs, printer, &form);
        form.SetResultsViewer(&viewer);
        form.show();
        for (int slot = 1; slot <= 4; ++slot) {
            form.txtInput(slot)->clear();
            QTest::keyClicks(form.txtInput(slot), entries.at(slot - 1));
        }
        form.memoComments->setPlainText(notes);
        QTest::mouseClick(form.cmdCompute, Qt::LeftButton);
        if (!dialogs.events.empty() || !viewer.isVisible())
            return "(no report: " + QByteArray::number(static_cast<int>(dialogs.events.size())) + " boxes)";
        return QByteArray::fromStdString(viewer.Text());
    }

    static QStringList CaseArgs(const QStringList& entries)
    {
        return {"--mean", entries[0], "--sd", entries[1], "--n", entries[2], "--score", entries[3]};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("home")));
        // A copy of the program with a data file beside it, as the worksheet keeps it.
        program = folder.filePath(QStringLiteral("caseband"));
        QVERIFY(QFile::copy(QStringLiteral(CASEBAND_PROGRAM), program));
        dataFile = folder.filePath(QStringLiteral("caseband.txt"));
        dataBefore = "1 2 3 4     ";
        QVERIFY(WriteFile(dataFile, dataBefore));
        dataTimeBefore = QFileInfo(dataFile).lastModified();
        QVERIFY(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));  // only this test's windows
    }

    void cleanupTestCase()
    {
        // No run read into, wrote or deleted the normative data file, nor made another.
        QCOMPARE(ReadFile(dataFile), dataBefore);
        QCOMPARE(QFileInfo(dataFile).lastModified(), dataTimeBefore);
        QDirIterator it(folder.filePath(QStringLiteral("home")), {QStringLiteral("caseband.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), "a data file appeared in the home folder");
    }

    // ---- one case: both paths ----

    void oneCaseEqualsTheViewer_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("notes");
        QTest::newRow("100 15 20 70") << QStringList{"100", "15", "20", "70"} << QString();
        QTest::newRow("sample of two") << QStringList{"100", "15", "2", "70"} << QString();
        QTest::newRow("mirror, notes of two lines") << QStringList{"100", "15", "20", "130"}
                                                    << QStringLiteral("Case A\nretest");
        QTest::newRow("negative values, entries as typed") << QStringList{"-5", "1.50", "3", "-.5"}
                                                           << QStringLiteral("one line");
    }
    void oneCaseEqualsTheViewer()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, notes);
        std::setlocale(LC_ALL, "C");
        const QByteArray viewer = ViewerText(entries, notes);
        QStringList args = CaseArgs(entries);
        if (!notes.isEmpty())
            args << "--notes" << notes;
        const Run r = Start(args);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, viewer);
    }

    // Numbers in the user's locale, as the viewer prints them.
    void oneCaseInACommaLocale()
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            QSKIP("the de_DE.UTF-8 locale is not installed");
        const QStringList entries{"100", "15", "20", "70"};
        const QByteArray viewer = ViewerText(entries, QString());
        std::setlocale(LC_ALL, "C");
        const Run r = Start(CaseArgs(entries), {}, QStringLiteral("de_DE.UTF-8"));
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(" sample: t = -1,952\n"));
        QCOMPARE(r.out, viewer);
    }

    void publishedNumbersWithoutADisplay()
    {
        const Run r = Start({"--mean", "100", "--sd", "15", "--n", "20", "--score", "70"});
        QCOMPARE(r.status, 0);
        for (const char* line : {" sample: t = -1.952\n", " One-tailed probability = 0.033\n",
                                 " Two-tailed probability = 0.066\n",
                                 " Estimated percentage of normal population falling below individual's score = 3.29%\n",
                                 " 95% lower confidence limit on the percentage = 0.29%\n",
                                 " 95% upper confidence limit on the percentage = 11.07%\n"})
            QVERIFY2(r.out.contains(line), line);
    }

    void negativeValues()
    {
        for (const QStringList& args :
             {QStringList{"--mean=-5", "--sd", "15", "--n", "20", "--score", "-5"},
              QStringList{"--mean", "-5", "--sd=15", "--n=20", "--score=-5"}}) {
            const Run r = Start(args);
            QCOMPARE(r.status, 0);
            QVERIFY(r.out.contains(" Mean of the control or normative sample= -5\n"));
            QVERIFY(r.out.contains(" Individual's test score= -5\n"));
            QVERIFY(r.out.contains(" sample: t = 0.000\n"));
        }
    }

    void refusedOrWrongArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        // A refusal names the option and the rule it breaks, on one line.
        QTest::newRow("SD 0") << QStringList{"--mean", "100", "--sd", "0", "--n", "20", "--score", "70"}
                              << QByteArray("caseband: sd: must be greater than 0 (got 0)\n");
        QTest::newRow("SD -15") << QStringList{"--mean", "100", "--sd=-15", "--n", "20", "--score", "70"}
                                << QByteArray("caseband: sd: must be greater than 0 (got -15)\n");
        QTest::newRow("n missing") << QStringList{"--mean", "100", "--sd", "15", "--score", "70"}
                                   << QByteArray("caseband: n: must be given (got nothing)\n");
        QTest::newRow("n 2.5") << QStringList{"--mean", "100", "--sd", "15", "--n", "2.5", "--score", "70"}
                               << QByteArray("caseband: n: must be a whole number from 2 to 2147483647 (got 2.5)\n");
        QTest::newRow("score 1e3") << QStringList{"--mean", "100", "--sd", "15", "--n", "20", "--score", "1e3"}
                                   << QByteArray("caseband: score: must be a number: digits, at most one \".\", a "
                                                 "leading \"-\" (got 1e3)\n");
        QTest::newRow("analysis refuses") << QStringList{"--mean", "1", "--sd", "1", "--n", "3000000000", "--score", "1"}
                                          << QByteArray("caseband: n: must be a whole number from 2 to 2147483647 (got 3000000000)\n");
        const QByteArray tryHelp = "Try 'caseband --help' for more information.\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"}
                                        << QByteArray("caseband: Unknown option 'bogus'.\n") + tryHelp;
        QTest::newRow("value missing") << QStringList{"--mean"}
                                       << QByteArray("caseband: Missing value after '--mean'.\n") + tryHelp;
        QTest::newRow("twice") << QStringList{"--n", "2", "--n", "3"}
                               << QByteArray("caseband: --n is given more than once\n") + tryHelp;
        QTest::newRow("argument") << QStringList{"--n", "2", "70"}
                                  << QByteArray("caseband: unexpected argument '70'\n") + tryHelp;
        QTest::newRow("output without table") << QStringList{"--output", "x.csv"}
                                              << QByteArray("caseband: --output needs --table\n") + tryHelp;
        QTest::newRow("table and a case")
            << QStringList{"--table", "-", "--mean", "1"}
            << QByteArray("caseband: --table takes its cases from the file, not from --mean, --sd, --n, --score "
                          "or --notes\n") + tryHelp;
        QTest::newRow("nothing to do") << QStringList{"--"}
                                       << QByteArray("caseband: give one case (--mean, --sd, --n, --score) or "
                                                     "--table\n") + tryHelp;
    }
    void refusedOrWrongArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, err);
        const Run r = Start(args);
        QCOMPARE(r.err, err);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
    }

    void helpAndVersion()
    {
        for (const char* option : {"--help", "-h"}) {
            const Run r = Start({QString::fromLatin1(option)});
            QCOMPARE(r.status, 0);
            QVERIFY(r.out.startsWith("Usage: caseband\n"));
            for (const char* word : {"--mean VALUE", "--sd VALUE", "--n VALUE", "--score VALUE", "--notes TEXT",
                                     "--table FILE", "--output FILE", "--version", Header, "--level VALUE",
                                     "--interval KIND", "--method METHOD", "--draws VALUE", "--seed VALUE",
                                     "--format", "--effect-size", "--sentence"})
                QVERIFY2(r.out.contains(word), word);
            QCOMPARE(r.err, QByteArray());
        }
        const Run v = Start({"--version"});
        QCOMPARE(v.status, 0);
        QCOMPARE(v.out, QByteArray("caseband 1.0\n"));
    }

    // ---- tables ----

    void tableOnStandardInputAndInAFile()
    {
        const QByteArray table = "Label,Score,N,SD,Mean,ignored\r\n"
                                 "\"Smith, J.\",70,20,15,100,x\r\n"
                                 "two,70,2,15,100,\r\n"
                                 "sd 0,70,20,0,100,\r\n";
        const QString path = folder.filePath(QStringLiteral("cases.csv"));
        QVERIFY(WriteFile(path, table));
        const Run fromStdin = Start({"--table", "-"}, table);
        const Run fromFile = Start({"--table", path});
        for (const Run& r : {fromStdin, fromFile}) {
            QCOMPARE(r.status, 1);
            QCOMPARE(r.err, QByteArray("caseband: some rows were refused; their reason is in the error column\n"));
            const QList<QByteArray> lines = r.out.split('\n');
            QCOMPARE(lines.size(), 5);  // header, three rows, nothing after the last LF
            QCOMPARE(lines[0], QByteArray(Header));
            // t correctly rounded (mpmath: -1.95180014589706635870..., -1.63299316185545206546...).
            QVERIFY(lines[1].startsWith("\"Smith, J.\",100,15,20,70,-1.9518001458970664,"));
            QVERIFY(lines[2].startsWith("two,100,15,2,70,-1.632993161855452,"));
            QVERIFY(lines[2].endsWith(",,,"));  // no limits for two controls, no error
            QCOMPARE(lines[3], QByteArray("sd 0,100,0,20,70,,,,,,,,,,sd: must be greater than 0 (got 0)"));
        }
        QCOMPARE(fromStdin.out, fromFile.out);

        const Run good = Start({"--table", "-"}, "mean,sd,n,score\n100,15,20,70\n");
        QCOMPARE(good.status, 0);
        QCOMPARE(good.err, QByteArray());  // not a terminal: no progress either
    }

    void tablesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");  // written to `file` unless it names a folder
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("empty") << "empty.csv" << QByteArray()
                               << QByteArray("the table is empty: it needs a header row with the columns mean, sd, n "
                                             "and score\n");
        QTest::newRow("missing column") << "nosd.csv" << QByteArray("mean,n,score\n1,2,3\n")
                                        << QByteArray("the header row lacks the column(s) sd (it needs mean, sd, n "
                                                      "and score; label is optional)\n");
        QTest::newRow("missing file") << "absent.csv" << QByteArray("(none)")
                                      << QByteArray("No such file or directory\n");
        QTest::newRow("a folder") << "folder" << QByteArray("(folder)") << QByteArray("\n");
    }
    void tablesThatCannotBeRead()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, err);
        const QString path = folder.filePath(file);
        if (contents == "(folder)")
            QVERIFY(QDir().mkpath(path));
        else if (contents != "(none)")
            QVERIFY(WriteFile(path, contents));
        const QString output = folder.filePath(QStringLiteral("kept.csv"));
        QVERIFY(WriteFile(output, "old results\n"));
        const Run r = Start({"--table", path, "--output", output});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith("caseband: ") && r.err.endsWith(err), r.err.constData());
        QCOMPARE(ReadFile(output), QByteArray("old results\n"));  // left as it was
    }

    void outputReplacedWhole()
    {
        const QString output = folder.filePath(QStringLiteral("out/results.csv"));
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        QVERIFY(WriteFile(output, "old results, longer than the new ones would be if appended\n"));
        const QByteArray table = "mean,sd,n,score\n100,15,20,70\n";
        const Run r = Start({"--table", "-", "--output", output}, table);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(ReadFile(output), Start({"--table", "-"}, table).out);
        // Nothing else is left in the folder.
        QCOMPARE(QDir(QFileInfo(output).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});

        // A folder in the file's place: refused, the folder untouched.
        const QString blocked = folder.filePath(QStringLiteral("out/blocked.csv"));
        QVERIFY(QDir().mkpath(blocked + "/inside"));
        const Run refused = Start({"--table", "-", "--output", blocked}, table);
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.startsWith("caseband: cannot write " + blocked.toUtf8()), refused.err.constData());
        QVERIFY(QFileInfo(blocked + "/inside").isDir());
    }

    // Progress on a terminal, none on a pipe, and on a pipe with --progress. The delay before
    // progress shows is set to 0 through the environment, so that the result does not depend
    // on how fast the machine runs the table.
    void progressOnlyOnATerminal()
    {
        const QString path = folder.filePath(QStringLiteral("big.csv"));
        QVERIFY(WriteFile(path, ClinicalTable(300)));
        const QString out = folder.filePath(QStringLiteral("big-out.csv"));
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("CASEBAND_PROGRESS_DELAY"), QStringLiteral("0"));
        const Run piped = RunProgram(program, {"--table", path, "--output", out}, env, folder.path(), {}, 120000);
        QCOMPARE(piped.status, 0);
        QCOMPARE(piped.err, QByteArray());

        // script(1) gives the program a terminal for its standard error.
        const QString command = QStringLiteral("'%1' --table '%2' --output '%3'").arg(program, path, out);
        const auto onTerminal = [&](const QProcessEnvironment& environment) {
            QProcess p;
            p.setProcessEnvironment(environment);
            p.start(QStringLiteral("script"), {"-qec", command, "/dev/null"});
            const bool finished = p.waitForFinished(300000);
            return std::pair{finished && p.exitCode() == 0, p.readAllStandardOutput()};
        };
        const auto [ran, terminal] = onTerminal(env);
        QVERIFY(ran);
        // Streamed, the total is not known in advance: rows written and the share of the
        // input read, the last report all of it.
        QVERIFY2(terminal.contains("\rcaseband: 300 rows (100% of the input read)\r\n"), terminal.right(200).constData());

        // A delay longer than any run: nothing on the terminal either.
        QProcessEnvironment patient = Environment();
        patient.insert(QStringLiteral("CASEBAND_PROGRESS_DELAY"), QStringLiteral("86400"));
        const auto [ranQuietly, quiet] = onTerminal(patient);
        QVERIFY(ranQuietly);
        QVERIFY2(!quiet.contains("caseband: "), quiet.constData());

        // --progress: the same on a pipe, a line at a time, the last one the whole table.
        const Run forced = Start({"--table", path, "--output", out, "--progress"});
        QCOMPARE(forced.status, 0);
        QVERIFY2(forced.err.endsWith("caseband: 300 rows (100% of the input read)\n"), forced.err.constData());
        QVERIFY(!forced.err.contains('\r'));
    }

    // ---- the analysis options ----

    // The worked example (mean 100, SD 15, n 10, score 70) at each level and kind: the limit
    // lines of the report, and the same limits in JSON against the published digits (t
    // -1.9069, one-tailed p 0.04445, 4.4449% below; 95%: 0.1024% and 18.8375%, effect size
    // limits -3.0833 and -0.8839; 90%: 0.1912% and 14.8126%, the 95% one-sided upper limit
    // 14.81%; 99%: 0.0268% and 28.1328%) and against the 30-digit references.
    void workedExampleAtEachLevelAndKind_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<double>("level");
        QTest::addColumn<QStringList>("lines");  // the report's limit lines, in order
        QTest::addColumn<double>("pctLower");    // published; NAN where the kind omits it
        QTest::addColumn<double>("pctUpper");
        const double none = std::nan("");
        QTest::newRow("95 two-sided (the defaults)")
            << QStringList{} << "two-sided" << 95.0
            << QStringList{" 95% lower confidence limit on the percentage = 0.10%",
                           " 95% upper confidence limit on the percentage = 18.84%"}
            << 0.1024 << 18.8375;
        QTest::newRow("90 two-sided")
            << QStringList{"--level", "90"} << "two-sided" << 90.0
            << QStringList{" 90% lower confidence limit on the percentage = 0.19%",
                           " 90% upper confidence limit on the percentage = 14.81%"}
            << 0.1912 << 14.8126;
        QTest::newRow("99 two-sided")
            << QStringList{"--level=99", "--interval", "two-sided"} << "two-sided" << 99.0
            << QStringList{" 99% lower confidence limit on the percentage = 0.03%",
                           " 99% upper confidence limit on the percentage = 28.13%"}
            << 0.0268 << 28.1328;
        // One-sided at 95% is the matching side of the two-sided 90% interval.
        QTest::newRow("95 upper") << QStringList{"--interval", "upper"} << "upper" << 95.0
                                  << QStringList{" 95% one-sided upper confidence limit on the percentage = 14.81%"}
                                  << none << 14.8126;
        QTest::newRow("95 lower") << QStringList{"--interval", "lower", "--level", "95"} << "lower" << 95.0
                                  << QStringList{" 95% one-sided lower confidence limit on the percentage = 0.19%"}
                                  << 0.1912 << none;
    }
    void workedExampleAtEachLevelAndKind()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, interval);
        QFETCH(double, level);
        QFETCH(QStringList, lines);
        QFETCH(double, pctLower);
        QFETCH(double, pctUpper);
        const QStringList worked = CaseArgs({"100", "15", "10", "70"});

        const Run text = Start(worked + options);
        QCOMPARE(text.err, QByteArray());
        QCOMPARE(text.status, 0);
        const QByteArray percentLine =
            " Estimated percentage of normal population falling below individual's score = 4.44%\n";
        QVERIFY(text.out.contains(" sample: t = -1.907\n"));
        QByteArray expectedTail = percentLine;
        for (const QString& line : lines)
            expectedTail += line.toUtf8() + "\n";
        expectedTail += "\n";
        QVERIFY2(text.out.endsWith(expectedTail), text.out.right(400).constData());
        if (options.isEmpty())  // the defaults: today's report, byte for byte
            QCOMPARE(Start(worked + QStringList{"--level", "95", "--interval", "two-sided", "--method", "classical"}).out,
                     text.out);

        const Run json = Start(worked + options + QStringList{"--format", "json"});
        QCOMPARE(json.err, QByteArray());
        QCOMPARE(json.status, 0);
        QVERIFY(json.out.endsWith("}\n") && json.out.count('\n') == 1);
        QVERIFY(HasExactKeys(json.out, QtKeys(CaseKeys)));
        const QJsonObject o = ParseJson(json.out).object();
        QVERIFY(std::fabs(o["t"].toDouble() - -1.9069) < 5e-5);
        QCOMPARE(o["df"].toDouble(), 9.0);
        QVERIFY(std::fabs(o["one_tailed"].toDouble() - 0.04445) < 5e-6);
        QVERIFY(std::fabs(o["percent_below"].toDouble() - 4.4449) < 5e-5);
        QCOMPARE(o["effect_size"].toDouble(), -2.0);
        QCOMPARE(o["level"].toDouble(), level);
        QCOMPARE(o["interval"].toString(), interval);
        QCOMPARE(o["method"].toString(), QStringLiteral("classical"));
        QVERIFY(o["draws"].isNull() && o["seed"].isNull());
        QVERIFY(o["summary"].toString().startsWith(
            QStringLiteral("The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); "
                           "t(9) = -1.91, p = .044, one-tailed; effect size z = -2.00, ")));

        // Each limit to the published digits, and to its 30-digit reference within the
        // search's bracket.
        const std::vector<Reference> references = References();
        const Reference* ref = nullptr;
        for (const Reference& r : references)
            if (r.name == QLatin1String("worked example") && r.level == level && r.interval == interval)
                ref = &r;
        QVERIFY2(ref != nullptr, "no reference row");
        const bool published95 = level == 95 && interval == QLatin1String("two-sided");
        const struct {
            const char* key;
            double published;  // to 4 decimals; NAN where not published
            std::optional<double> reference;
            std::optional<double> effectReference;
            bool percent;
        } limits[] = {
            {"lower_pct", pctLower, ref->pctLower, ref->effectLower, true},
            {"upper_pct", pctUpper, ref->pctUpper, ref->effectUpper, true},
            // Published at 95% only: -3.0833 and -0.8839.
            {"effect_lower", published95 ? -3.0833 : std::nan(""), ref->effectLower, ref->effectLower, false},
            {"effect_upper", published95 ? -0.8839 : std::nan(""), ref->effectUpper, ref->effectUpper, false},
        };
        for (const auto& limit : limits) {
            const QJsonValue v = o[QLatin1String(limit.key)];
            QCOMPARE(v.isNull(), !limit.reference.has_value());
            if (!limit.reference)
                continue;
            QVERIFY2(WithinSearchBracket(v.toDouble(), *limit.reference, 10, *limit.effectReference, limit.percent),
                     limit.key);
            if (!std::isnan(limit.published))
                QVERIFY2(std::fabs(v.toDouble() - limit.published) < 5e-5, limit.key);
        }
    }

    // The effect-size lines and the sentence on request; the report otherwise as before.
    void effectSizeAndSentenceInTheReport()
    {
        const Run r = Start(CaseArgs({"100", "15", "10", "70"}) + QStringList{"--effect-size", "--sentence"});
        QCOMPARE(r.status, 0);
        // Published: the effect size -2.000 with 95% limits -3.083 and -0.884, and the sentence.
        QVERIFY2(r.out.endsWith(
                     " 95% lower confidence limit on the percentage = 0.10%\n"
                     " 95% upper confidence limit on the percentage = 18.84%\n"
                     "\n"
                     " Effect size of the individual's score (z) = -2.000\n"
                     " 95% confidence limits on the effect size = -3.083 to -0.884\n"
                     "\n"
                     " The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); t(9) = "
                     "-1.91, p = .044, one-tailed; effect size z = -2.00, 95% CI [-3.08, -0.88]; an estimated 4.44% of "
                     "the control population would score lower (95% CI 0.10% to 18.84%).\n"
                     "\n"),
                 r.out.right(600).constData());
        const Run plain = Start(CaseArgs({"100", "15", "10", "70"}));
        QVERIFY(r.out.startsWith(plain.out));
    }

    // A sample of two and a one-sided interval: null where there is no value.
    void jsonNullsWhereThereIsNoValue()
    {
        const Run two = Start(CaseArgs({"100", "15", "2", "70"}) + QStringList{"--format", "json"});
        QCOMPARE(two.status, 0);
        QVERIFY(HasExactKeys(two.out, QtKeys(CaseKeys)));
        const QJsonObject o = ParseJson(two.out).object();
        for (const char* key : {"lower_pct", "upper_pct", "effect_lower", "effect_upper", "draws", "seed"})
            QVERIFY2(o[QLatin1String(key)].isNull(), key);
        QCOMPARE(o["df"].toDouble(), 1.0);
        QVERIFY(o["t"].isDouble() && o["percent_below"].isDouble() && o["summary"].isString());
    }

    // Tables at each level and kind: every limit at its 30-digit reference, within the
    // search's bracket and within the 1e-9 relative asked of every limit a table gives (at
    // levels 80 to 99.9 two-sided and 95 one-sided); the omitted side's two cells empty;
    // the same table in JSON holds the same numbers.
    void tablesAgainstTheReferences()
    {
        double worstRelative = -1;
        QByteArray worstWhere;
        const std::vector<Reference> references = References();
        QVERIFY(references.size() >= 35);
        std::map<std::pair<double, QString>, std::vector<const Reference*>> byOptions;
        for (const Reference& r : references)
            byOptions[{r.level, r.interval}].push_back(&r);
        for (const auto& [options, rows] : byOptions) {
            const auto& [level, interval] = options;
            QByteArray table = "label,mean,sd,n,score\n";
            for (const Reference* r : rows)
                table += r->name.toUtf8() + "," + r->mean + "," + r->sd + "," + r->n + "," + r->score + "\n";
            const QStringList args{"--table", "-", "--level", QString::number(level), "--interval", interval};
            const Run csv = Start(args, table);
            QCOMPARE(csv.status, 0);
            QVERIFY(csv.out.startsWith(QByteArray(Header) + "\n"));
            const auto cells = CsvRows(csv.out);
            QCOMPARE(cells.size(), rows.size());
            const Run json = Start(args + QStringList{"--format", "json"}, table);
            QCOMPARE(json.status, 0);
            const QJsonArray array = ParseJson(json.out).array();
            QCOMPARE(static_cast<std::size_t>(array.size()), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Reference& r = *rows[i];
                const QByteArray where = r.name.toUtf8() + " at " + QByteArray::number(level) + " " + interval.toUtf8();
                const std::pair<const char*, std::optional<double>> wanted[] = {
                    {"lower_pct", r.pctLower},
                    {"upper_pct", r.pctUpper},
                    {"effect_lower", r.effectLower},
                    {"effect_upper", r.effectUpper}};
                const QJsonObject object = array[static_cast<qsizetype>(i)].toObject();
                for (const auto& [column, reference] : wanted) {
                    const QByteArray cell = cells[i].at(column);
                    const QByteArray what = where + " " + column + " = " + cell;
                    if (!reference) {
                        QVERIFY2(cell.isEmpty(), what.constData());
                        QVERIFY2(object[QLatin1String(column)].isNull(), what.constData());
                        continue;
                    }
                    const double effectReference = column[0] == 'e' ? *reference
                                                   : column == QByteArrayView("lower_pct") ? *r.effectLower
                                                                                            : *r.effectUpper;
                    QVERIFY2(WithinSearchBracket(cell.toDouble(), *reference, r.n.toDouble(), effectReference,
                                                 column[0] != 'e'),
                             what.constData());
                    if (const double relative = Relative(cell.toDouble(), *reference); relative > worstRelative) {
                        worstRelative = relative;
                        worstWhere = what;
                    }
                    // JSON: the same double, to the last digit.
                    QVERIFY2(object[QLatin1String(column)].toDouble() == cell.toDouble(), what.constData());
                }
                QCOMPARE(object["label"].toString(), r.name);
                QCOMPARE(object["n"].toDouble(), r.n.toDouble());
                QCOMPARE(object["t"].toDouble(), cells[i].at("t").toDouble());
                QCOMPARE(object["percent_below"].toDouble(), cells[i].at("percent_below").toDouble());
                QCOMPARE(object["effect_size"].toDouble(), cells[i].at("effect_size").toDouble());
                QVERIFY(object["error"].isNull());
            }
        }
        QVERIFY2(worstRelative >= 0, "no limit was compared");
        QVERIFY2(worstRelative < 1e-9, (QByteArray("worst relative error ") + QByteArray::number(worstRelative, 'g', 3) +
                                        " at " + worstWhere)
                                           .constData());
    }

    // A table in JSON: one array, one object a line, the exact keys; a refused row keeps its
    // cells as read, its results null and the reason; the default CSV stays as it was.
    void tableInJson()
    {
        const QByteArray table = "label,mean,sd,n,score\nA,100,15,20,70\ntwo,100,15,2,70\nsd 0,100,0,20,70\n";
        const Run r = Start({"--table", "-", "--format", "json"}, table);
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.startsWith("[\n{") && r.out.endsWith("}\n]\n"));
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.size(), 6);  // "[", three rows, "]", nothing after the last LF
        for (int i = 1; i <= 3; ++i)
            QVERIFY(HasExactKeys(lines[i].endsWith(',') ? lines[i].chopped(1) : lines[i], QtKeys(TableRowKeys)));
        const QJsonArray rows = ParseJson(r.out).array();
        QCOMPARE(rows.size(), 3);
        const QJsonObject a = rows[0].toObject();
        // 100 / 15 / 20 / 70, published: t -1.952, 3.29% below, limits 0.29% and 11.07%.
        QCOMPARE(a["label"].toString(), QStringLiteral("A"));
        QCOMPARE(a["mean"].toDouble(), 100.0);
        QVERIFY(std::fabs(a["t"].toDouble() - -1.9518) < 5e-5);
        QVERIFY(std::fabs(a["lower_pct"].toDouble() - 0.29) < 5e-3);
        QVERIFY(std::fabs(a["upper_pct"].toDouble() - 11.07) < 5e-3);
        const QJsonObject refused = rows[2].toObject();
        QCOMPARE(refused["sd"].toString(), QStringLiteral("0"));
        QVERIFY(refused["t"].isNull() && refused["summary"].isNull());
        QCOMPARE(refused["level"].toDouble(), 95.0);
        QCOMPARE(refused["error"].toString(), QStringLiteral("sd: must be greater than 0 (got 0)"));

        // The CSV from the same rows, with the default options named or not, is the same.
        const Run csv = Start({"--table", "-"}, table);
        QCOMPARE(Start({"--table", "-", "--level", "95", "--method", "classical", "--format", "csv"}, table).out,
                 csv.out);
        const auto cells = CsvRows(csv.out);
        QCOMPARE(a["upper_pct"].toDouble(), cells[0].at("upper_pct").toDouble());
        QCOMPARE(a["effect_upper"].toDouble(), cells[0].at("effect_upper").toDouble());
    }

    // A long table in JSON, streamed row by row: one array of one object a row, in input
    // order, each with the exact keys and the options' values, its numbers those of the CSV
    // table under the same options; into a file the same bytes. Bad input after some rows
    // leaves those rows and the array unclosed, so that the cut-short output is not read as
    // a whole table.
    void streamedJsonTable()
    {
        const int count = 3000;
        QList<QByteArray> lines = ClinicalTable(count).split('\n');  // the header, the rows, ""
        int refusedRows = 0;
        for (int i = 250; i <= count; i += 500, ++refusedRows)
            lines[i] = "refused " + QByteArray::number(i) + ",100,0,20,70";
        const QByteArray table = lines.join('\n');
        const QStringList args{"--table", "-", "--level", "90", "--interval", "upper"};

        const Run json = Start(args + QStringList{"--format", "json"}, table);
        QCOMPARE(json.status, 1);
        QVERIFY(json.out.startsWith("[\n{") && json.out.endsWith("}\n]\n"));
        const QList<QByteArray> objectLines = json.out.split('\n');
        QCOMPARE(objectLines.size(), count + 3);  // "[", the rows, "]", nothing after the last LF
        for (int i = 1; i <= count; ++i) {
            const QByteArray& line = objectLines[i];
            QVERIFY2(HasExactKeys(line.endsWith(',') ? line.chopped(1) : line, QtKeys(TableRowKeys)), line.constData());
        }
        const QJsonArray array = ParseJson(json.out).array();
        QCOMPARE(array.size(), count);

        const Run csv = Start(args, table);
        QCOMPARE(csv.status, 1);
        const auto cells = CsvRows(csv.out);
        QCOMPARE(static_cast<int>(cells.size()), count);
        int refusedSeen = 0;
        for (int i = 0; i < count; ++i) {
            const QJsonObject o = array[i].toObject();
            const auto& row = cells[static_cast<std::size_t>(i)];
            const QByteArray where = "row " + QByteArray::number(i);
            QVERIFY2(o["label"].toString().toUtf8() == row.at("label"), where.constData());  // input order
            QVERIFY2(o["level"].toDouble() == 90.0 && o["interval"].toString() == QLatin1String("upper"),
                     where.constData());
            if (!row.at("error").isEmpty()) {
                ++refusedSeen;
                QVERIFY2(o["error"].toString().toUtf8() == row.at("error"), where.constData());
                QVERIFY2(o["t"].isNull() && o["upper_pct"].isNull(), where.constData());
                continue;
            }
            QVERIFY2(o["error"].isNull(), where.constData());
            for (const char* key : {"t", "percent_below", "upper_pct", "effect_size", "effect_upper"})
                QVERIFY2(o[QLatin1String(key)].toDouble() == row.at(key).toDouble(), (where + " " + key).constData());
            // An upper one-sided interval: no lower limits.
            QVERIFY2(o["lower_pct"].isNull() && o["effect_lower"].isNull() && row.at("lower_pct").isEmpty(),
                     where.constData());
        }
        QCOMPARE(refusedSeen, refusedRows);

        const QString path = folder.filePath(QStringLiteral("streamed.json"));
        const Run toFile = Start(args + QStringList{"--format", "json", "--output", path}, table);
        QCOMPARE(toFile.status, 1);
        QCOMPARE(toFile.out, QByteArray());
        QCOMPARE(ReadFile(path), json.out);

        // A NUL byte on the line after 1000 rows (line 1002 of the input).
        const QByteArray cutTable = lines.mid(0, 1001).join('\n') + "\n1,2," + QByteArray(1, '\0') + ",4\n" +
                                    lines.mid(1001).join('\n');
        const Run cut = Start(args + QStringList{"--format", "json"}, cutTable);
        QCOMPARE(cut.status, 2);
        QVERIFY2(cut.err.contains("line 1002"), cut.err.constData());
        QVERIFY(cut.out.startsWith("[\n{") && cut.out.endsWith("}"));
        const QList<QByteArray> cutLines = cut.out.split('\n');
        QCOMPARE(cutLines.size(), 1001);  // "[" and the 1000 rows before the bad line
        QCOMPARE(cutLines.mid(0, 1000), objectLines.mid(0, 1000));
        QCOMPARE(cutLines.last() + ",", objectLines[1000]);
        QJsonParseError error;
        QJsonDocument::fromJson(cut.out, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }

    // The Bayesian estimate with the default draws: effect-size limits within 0.01 of the
    // classical ones, the percentage below within 0.05 points; the same seed the same
    // output, another seed another.
    void bayesAgainstClassical()
    {
        const QStringList worked = CaseArgs({"100", "15", "10", "70"}) + QStringList{"--format", "json"};
        const Run classical = Start(worked);
        const Run bayes = Start(worked + QStringList{"--method", "bayes"});
        QCOMPARE(bayes.status, 0);
        QVERIFY(HasExactKeys(bayes.out, QtKeys(CaseKeys)));
        const QJsonObject c = ParseJson(classical.out).object();
        const QJsonObject b = ParseJson(bayes.out).object();
        QCOMPARE(b["method"].toString(), QStringLiteral("bayes"));
        QCOMPARE(b["draws"].toDouble(), 1000000.0);
        QVERIFY(b["seed"].isDouble());
        for (const char* key : {"t", "df", "one_tailed", "two_tailed", "effect_size"})
            QVERIFY2(b[QLatin1String(key)].toDouble() == c[QLatin1String(key)].toDouble(), key);
        for (const char* key : {"effect_lower", "effect_upper"})
            QVERIFY2(std::fabs(b[QLatin1String(key)].toDouble() - c[QLatin1String(key)].toDouble()) < 0.01, key);
        QVERIFY(std::fabs(b["percent_below"].toDouble() - c["percent_below"].toDouble()) < 0.05);
        QVERIFY(b["percent_below"].toDouble() != c["percent_below"].toDouble());  // a posterior mean, not the same number

        QCOMPARE(Start(worked + QStringList{"--method", "bayes"}).out, bayes.out);
        const Run seeded = Start(worked + QStringList{"--method", "bayes", "--seed", "271828"});
        QCOMPARE(seeded.status, 0);
        QVERIFY(seeded.out != bayes.out);
        const QJsonObject s = ParseJson(seeded.out).object();
        QCOMPARE(s["seed"].toDouble(), 271828.0);
        QVERIFY(s["upper_pct"].toDouble() != b["upper_pct"].toDouble());

        // The report names the credible limits, the draws and the seed.
        const Run text = Start(CaseArgs({"100", "15", "10", "70"}) +
                               QStringList{"--method", "bayes", "--draws", "20000", "--seed", "5", "--level", "90"});
        QCOMPARE(text.status, 0);
        QVERIFY2(text.out.contains(" 90% lower credible limit on the percentage = "), text.out.constData());
        QVERIFY(text.out.contains("20000 draws, seed 5"));
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        const QStringList one = CaseArgs({"100", "15", "20", "70"});
        const QStringList table{"--table", "-"};
        const QByteArray tryHelp = "Try 'caseband --help' for more information.\n";
        // A refused value: its option and rule, as an entry's refusal reads; for one case and
        // for a table alike.
        QTest::newRow("level 120") << one + QStringList{"--level", "120"}
                                   << QByteArray("caseband: level: must be from 50 to 99.9 (got 120)\n");
        QTest::newRow("level 95% in a table") << table + QStringList{"--level=95%"}
                                              << QByteArray("caseband: level: must be from 50 to 99.9 (got 95%)\n");
        QTest::newRow("level empty") << one + QStringList{"--level="}
                                     << QByteArray("caseband: level: must be from 50 to 99.9 (got nothing)\n");
        QTest::newRow("interval") << table + QStringList{"--interval", "both"}
                                  << QByteArray("caseband: interval: must be two-sided, lower or upper (got both)\n");
        QTest::newRow("method") << one + QStringList{"--method", "Bayes"}
                                << QByteArray("caseband: method: must be classical or bayes (got Bayes)\n");
        QTest::newRow("draws 0") << one + QStringList{"--method", "bayes", "--draws", "0"}
                                 << QByteArray("caseband: draws: must be a whole number from 1 to 100000000 (got 0)\n");
        QTest::newRow("draws 2.5") << table + QStringList{"--method", "bayes", "--draws", "2.5"}
                                   << QByteArray("caseband: draws: must be a whole number from 1 to 100000000 (got "
                                                 "2.5)\n");
        QTest::newRow("seed -1") << one + QStringList{"--method", "bayes", "--seed=-1"}
                                 << QByteArray("caseband: seed: must be a whole number from 0 to 4294967295 (got "
                                               "-1)\n");
        QTest::newRow("format csv for one case") << one + QStringList{"--format", "csv"}
                                                 << QByteArray("caseband: format: must be text or json (got csv)\n");
        QTest::newRow("format text for a table") << table + QStringList{"--format", "text"}
                                                 << QByteArray("caseband: format: must be csv or json (got text)\n");
        // Options that have no place where they are given: wrong arguments.
        QTest::newRow("sentence with a table")
            << table + QStringList{"--sentence"}
            << QByteArray("caseband: --sentence adds to the text report of one case (not to --table or --format "
                          "json)\n") + tryHelp;
        QTest::newRow("effect size with JSON")
            << one + QStringList{"--format", "json", "--effect-size"}
            << QByteArray("caseband: --effect-size adds to the text report of one case (not to --table or --format "
                          "json)\n") + tryHelp;
        QTest::newRow("notes with JSON")
            << one + QStringList{"--format", "json", "--notes", "x"}
            << QByteArray("caseband: --notes goes into the text report; JSON has no place for it\n") + tryHelp;
        QTest::newRow("level twice") << one + QStringList{"--level", "90", "--level", "99"}
                                     << QByteArray("caseband: --level is given more than once\n") + tryHelp;
    }
    void refusedOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, err);
        const Run r = Start(args, "mean,sd,n,score\n100,15,20,70\n");
        QCOMPARE(r.err, err);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
