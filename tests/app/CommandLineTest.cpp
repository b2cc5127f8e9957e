// The real program's command line, run as a script runs it: without DISPLAY and without
// QT_QPA_PLATFORM (the windows of this test run offscreen; the program it starts gets
// neither variable). One case through both paths: the program's standard output equals
// the results viewer's text after one Compute of the same entries in the real windows.
// Then refusals and exit statuses, --help and --version, tables on standard input and in
// files, --output, progress on a terminal only, and the normative data file left alone.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "TemplateForm.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"
#include "ui/RecordingDialogs.h"

namespace {

// The columns of every output table, as the manual lists them.
constexpr const char* Header =
    "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,error";

struct Run {
    int status = -1;
    QByteArray out, err;
};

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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("home/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("home/config")));
        return env;
    }

    Run Start(const QStringList& args, const QByteArray& input = {}, const QString& locale = QStringLiteral("C"))
    {
        QProcess p;
        p.setProcessEnvironment(Environment(locale));
        p.setWorkingDirectory(folder.path());
        p.start(program, args);
        Run r;
        if (!p.waitForStarted(10000))
            return r;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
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
                               << QByteArray("caseband: n: must be a whole number greater than 1 (got 2.5)\n");
        QTest::newRow("score 1e3") << QStringList{"--mean", "100", "--sd", "15", "--n", "20", "--score", "1e3"}
                                   << QByteArray("caseband: score: must be a number: digits, at most one \".\", a "
                                                 "leading \"-\" (got 1e3)\n");
        QTest::newRow("analysis refuses") << QStringList{"--mean", "1", "--sd", "1", "--n", "3000000000", "--score", "1"}
                                          << QByteArray("caseband: The sample size is too large to analyse.\n");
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
                                     "--table FILE", "--output FILE", "--version", Header})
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
            QVERIFY(lines[1].startsWith("\"Smith, J.\",100,15,20,70,-1.9518001458970662,"));
            QVERIFY(lines[2].startsWith("two,100,15,2,70,-1.6329931618554523,"));
            QVERIFY(lines[2].endsWith(",,,"));  // no limits for two controls, no error
            QCOMPARE(lines[3], QByteArray("sd 0,100,0,20,70,,,,,,,sd: must be greater than 0 (got 0)"));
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

    // A table that takes more than a second: progress on a terminal, none on a pipe.
    void progressOnlyOnATerminal()
    {
        const QString path = folder.filePath(QStringLiteral("big.csv"));
        QVERIFY(WriteFile(path, ClinicalTable(8000)));
        const QString out = folder.filePath(QStringLiteral("big-out.csv"));
        const Run piped = Start({"--table", path, "--output", out});
        QCOMPARE(piped.status, 0);
        QCOMPARE(piped.err, QByteArray());

        // script(1) gives the program a terminal for its standard error.
        const QString command = QStringLiteral("'%1' --table '%2' --output '%3'").arg(program, path, out);
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(QStringLiteral("script"), {"-qec", command, "/dev/null"});
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray terminal = p.readAllStandardOutput();
        // Streamed, the total is not known in advance: rows written and the share of the
        // input read, the last report all of it.
        QVERIFY2(terminal.contains("caseband: 8000 rows (100% of the input read)\r\n"), terminal.right(200).constData());
        QVERIFY(terminal.contains("\rcaseband: "));

        // --progress: the same on a pipe, a line at a time, the last one the whole table.
        const Run forced = Start({"--table", path, "--output", out, "--progress"});
        QCOMPARE(forced.status, 0);
        QVERIFY2(forced.err.endsWith("caseband: 8000 rows (100% of the input read)\n"), forced.err.constData());
        QVERIFY(!forced.err.contains('\r'));
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
