// The whole program flow, driven as the user drives it (offscreen platform): the real
// worksheet and the real results viewer wired as the start-up block wires them, the entries
// typed key by key, Compute clicked. Boxes, the save dialog and the printer are recorders.
//
// Expected report lines are written out from the report's layout (title, heading, citation
// settings, the inputs block, the outputs block); the numbers in them are published values:
//   100, 15, 20, 70: t = -1.952, p = 0.033 / 0.066, 3.29% below, limits 0.29% and 11.07%;
//   100, 15, 20, 130 (the mirror image): t = 1.952, 96.71% below, limits 88.93% and 99.71%;
//   100, 15, 2, 70: t = -1.633, p = 0.175 / 0.350, 17.49% below, no limits;
//   100, 15, 3, 70: limits 0.00% and 55.63%.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCursor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include "NormativeDataFile.h"
#include "ui/BoxFocusRoundTrip.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"
#include "Settings.h"
#include "TemplateForm.h"
#include "WorksheetSession.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"

using Kind = RecordingDialogs::Kind;

namespace {

const std::string Separator(36, '-');

QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Entries {
    const char* mean;
    const char* sd;
    const char* n;
    const char* score;
};

// Lines 1-17 of every report (no separator, no notes): empty, title, references, inputs.
std::vector<std::string> ReportHead(const Entries& e, const std::vector<std::string>& notes = {})
{
    std::vector<std::string> lines = {"", std::string(ProgramTitle), "",
        " THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPERS:", ""};
    for (std::size_t i = 0; i < 3; ++i)
        lines.emplace_back(CitationLines[i]);
    lines.emplace_back("");
    for (std::size_t i = 3; i < 5; ++i)
        lines.emplace_back(CitationLines[i]);
    lines.insert(lines.end(), {"", ""});
    if (!notes.empty()) {
        lines.push_back(" User's Notes: " + notes[0]);
        for (std::size_t i = 1; i < notes.size(); ++i)
            lines.push_back(std::string(15, ' ') + notes[i]);
        lines.emplace_back(" ");
    }
    lines.insert(lines.end(), {
        " INPUTS:",
        std::string(" Mean of the control or normative sample= ") + e.mean,
        std::string(" Standard deviation for the normative sample= ") + e.sd,
        std::string(" Sample size of the normative sample= ") + e.n,
        std::string(" Individual's test score= ") + e.score,
        "", "", " OUTPUTS:",
        " Significance test (Morvane & Tisdry[1998]) on difference between individual's score and control",
    });
    return lines;
}

std::vector<std::string> Outputs(const char* t, const char* one, const char* two, const char* below)
{
    return {std::string(" sample: t = ") + t, std::string(" One-tailed probability = ") + one,
            std::string(" Two-tailed probability = ") + two, "",
            std::string(" Estimated percentage of normal population falling below individual's score = ") + below};
}

std::vector<std::string> Limits(const char* lower, const char* upper)
{
    return {std::string(" 95% lower confidence limit on the percentage = ") + lower,
            std::string(" 95% upper confidence limit on the percentage = ") + upper, ""};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Entries Sample20{"100", "15", "20", "70"};
const std::vector<std::string> Report20 =
    Concat({ReportHead(Sample20), Outputs("-1.952", "0.033", "0.066", "3.29%"), Limits("0.29%", "11.07%")});
const std::vector<std::string> Report20Mirror =
    Concat({ReportHead({"100", "15", "20", "130"}), Outputs("1.952", "0.033", "0.066", "96.71%"),
            Limits("88.93%", "99.71%")});

// The memo's text: every appended line ends with a line break.
std::string MemoText(const std::vector<std::string>& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

}  // namespace

class ComputeTest : public QObject, WorksheetSession {
    Q_OBJECT

private:
    std::string DataFile() const { return DataFilePath(folder->path().toStdString()).string(); }

    // As the start-up block does it: the worksheet, then the viewer hidden, wired both ways.
    void Start()
    {
        BuildWindows();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void Type(const Entries& e)
    {
        const char* texts[] = {e.mean, e.sd, e.n, e.score};
        for (int slot = 1; slot <= 4; ++slot) {
            form->txtInput(slot)->clear();
            QTest::keyClicks(form->txtInput(slot), QString::fromLatin1(texts[slot - 1]));
        }
    }
    void Compute() { QTest::mouseClick(form->cmdCompute, Qt::LeftButton); }
    void ExpectViewerWithReport(const std::vector<std::string>& lines)
    {
        QVERIFY(viewer->isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(viewer->windowTitle(), "Results viewer: " + Q(ProgramTitle));
        // Line by line first, so that a failure names the first line that differs.
        QStringList expected;
        for (const std::string& line : lines)
            expected << Q(line);
        QStringList shown = Q(viewer->Text()).split(QLatin1Char('\n'));
        QCOMPARE(shown.takeLast(), QString());  // the last line ends with a line break
        QCOMPARE(shown, expected);
        QCOMPARE(Q(viewer->Text()), Q(MemoText(lines)));
    }
    void ExpectWorksheetStays()
    {
        QVERIFY(form->isVisible());
        QVERIFY(!viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Output"));
        QCOMPARE(viewer->Text(), std::string());
    }

private slots:
    void initTestCase()
    {
        // The report's numbers are checked with a full stop as the decimal separator.
        std::setlocale(LC_ALL, "C");
    }
    void init() { QVERIFY(OpenSession()); }
    void cleanup() { CloseSession(); }

    // ---- reports ----

    void firstComputeShowsTheReportAndSavesTheData()
    {
        Start();
        QVERIFY(!viewer->isVisible());  // created hidden
        Type(Sample20);
        Compute();
        QVERIFY(dialogs->events.empty());
        ExpectViewerWithReport(Report20);
        QCOMPARE(Report20.size(), std::size_t(30));
        // The eight entries, each followed by a blank: 17 characters.
        QCOMPARE(Q(ReadAll(DataFile())), QStringLiteral("100 15 20 70     "));
    }

    // The limits are computed from three controls on; two give the "---" lines and the NOTE.
    void limitsFromThreeControls_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<QStringList>("outputs");  // from " sample: t = " to the end
        // n = 2: the published listing of a sample of two (t = -1.633, 17.49% below).
        QTest::newRow("two controls") << "2"
            << QStringList{" sample: t = -1.633", " One-tailed probability = 0.175",
                           " Two-tailed probability = 0.350", "",
                           " Estimated percentage of normal population falling below individual's score = 17.49%",
                           " 95% lower confidence limit on the percentage = ---",
                           " 95% upper confidence limit on the percentage = ---",
                           " (NOTE: Confidence limits can only be generated when there are 3 or more controls)"};
        // n = 3: t = -30 / (15 sqrt(4/3)) = -sqrt(3); with 2 df, P(T <= t) = 1/2 + t / (2 sqrt(2 + t^2))
        // = 0.112702; published limits 0.00% (0.0020) and 55.63%.
        QTest::newRow("three controls") << "3"
            << QStringList{" sample: t = -1.732", " One-tailed probability = 0.113",
                           " Two-tailed probability = 0.225", "",
                           " Estimated percentage of normal population falling below individual's score = 11.27%",
                           " 95% lower confidence limit on the percentage = 0.00%",
                           " 95% upper confidence limit on the percentage = 55.63%", ""};
    }
    void limitsFromThreeControls()
    {
        QFETCH(QString, n);
        QFETCH(QStringList, outputs);
        Start();
        const QByteArray size = n.toLatin1();
        const Entries e{"100", "15", size.constData(), "70"};
        Type(e);
        Compute();
        QVERIFY(dialogs->events.empty());
        std::vector<std::string> lines = ReportHead(e);
        for (const QString& line : outputs)
            lines.push_back(line.toStdString());
        QCOMPARE(lines.size(), std::size_t(30));
        ExpectViewerWithReport(lines);
        QCOMPARE(Q(ReadAll(DataFile())), "100 15 " + n + " 70     ");
    }

    void returnThenSecondComputeAppendsAfterTheSeparator()
    {
        Start();
        Type(Sample20);
        Compute();
        viewer->cmdReturn->click();
        QVERIFY(!viewer->isVisible());
        QVERIFY(form->isVisible());
        // The offscreen platform does not report the re-activation of a window it hid: do
        // what the window system does on a real display.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The entries are kept; the focus is in the score entry, its text selected.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(4)));
        QCOMPARE(form->txtInput(4)->selectedText(), QStringLiteral("70"));
        QCOMPARE(form->txtInput(1)->text(), QStringLiteral("100"));

        QTest::keyClicks(form->txtInput(4), "130");  // replaces the selected score
        Compute();
        QVERIFY(dialogs->events.empty());
        std::vector<std::string> both = Report20;
        both.push_back(Separator);
        both.insert(both.end(), Report20Mirror.begin(), Report20Mirror.end());
        ExpectViewerWithReport(both);
        QCOMPARE(Q(ReadAll(DataFile())), QStringLiteral("100 15 20 130     "));
    }

    void eachReportComesWithItsFigure()
    {
        Start();
        Type(Sample20);
        Compute();
        viewer->cmdReturn->click();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClicks(form->txtInput(4), "130");
        Compute();
        // The cursor at the end, in the second report; then in the first.
        const std::optional<FigureData> second = viewer->FigureAtCursor();
        QVERIFY(second && std::holds_alternative<DistributionFigure>(*second));
        QCOMPARE(std::get<DistributionFigure>(*second).score, 130.0);
        viewer->memoResults->moveCursor(QTextCursor::Start);
        const std::optional<FigureData> first = viewer->FigureAtCursor();
        QVERIFY(first);
        const DistributionFigure& f = std::get<DistributionFigure>(*first);
        QCOMPARE(f.score, 70.0);
        // 100 P(T_19 < t) for the worked case (mpmath, 30 digits: 3.29301119743192917569...),
        // and the 95% limits of the report (0.289%, 11.068%).
        QVERIFY(std::abs(f.percentBelow - 3.29301119743192917569) < 1e-12);
        QVERIFY(f.lowerPercent && std::abs(*f.lowerPercent - 0.289) < 5e-4);
        QVERIFY(f.upperPercent && std::abs(*f.upperPercent - 11.068) < 5e-4);
        QCOMPARE(viewer->DocumentParts().size(), std::size_t{2});
    }

    void clearResultsThenComputeStartsAfresh()
    {
        Start();
        Type(Sample20);
        Compute();
        viewer->cmdClearResults->click();
        viewer->cmdReturn->click();
        Compute();
        ExpectViewerWithReport(Report20);  // no separator
    }

    // The notes typed into the box, Return for a line break; a break at the end of the text
    // starts no line of its own.
    void notesAsTheBoxShowsThem_data()
    {
        QTest::addColumn<QStringList>("typed");  // lines typed, each but the last followed by Return
        QTest::addColumn<QStringList>("notes");  // the notes lines in the report
        QTest::newRow("two lines") << QStringList{"Case A", "retest"} << QStringList{"Case A", "retest"};
        QTest::newRow("ending with a line break") << QStringList{"Case A", ""} << QStringList{"Case A"};
        QTest::newRow("an empty line, then a line break")
            << QStringList{"Case A", "", ""} << QStringList{"Case A", ""};
    }
    void notesAsTheBoxShowsThem()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, notes);
        Start();
        Type(Sample20);
        form->memoComments->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < typed.size(); ++i) {
            if (i > 0)
                QTest::keyClick(form->memoComments, Qt::Key_Return);
            QTest::keyClicks(form->memoComments, typed[i]);
        }
        Compute();
        std::vector<std::string> noteLines;
        for (const QString& line : notes)
            noteLines.push_back(line.toStdString());
        ExpectViewerWithReport(Concat({ReportHead(Sample20, noteLines),
                                       Outputs("-1.952", "0.033", "0.066", "3.29%"), Limits("0.29%", "11.07%")}));
    }

    void reloadedEntriesAreReportedAsShown()
    {
        // Values saved as 100.0 and 15.00 are reloaded as 100 and 15 ("%1.6g") and reported
        // as the entries show them.
        std::ofstream(DataFile(), std::ios::binary) << "100.0 15.00 20 70     ";
        Start();
        QCOMPARE(form->txtInput(2)->text(), QStringLiteral("15"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(4)));
        QTest::keyClicks(form->txtInput(4), "70");
        Compute();
        ExpectViewerWithReport(Report20);
    }

    // ---- refused entries ----

    void refusedEntry_data()
    {
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("sd");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("message");
        // Messages as the entry checks word them: lines separated by single CRs, the bracket
        // line naming the field by its label's caption.
        QTest::newRow("empty mean") << "" << "15" << "20" << "70" << 1
            << "INPUT ERROR\r\r(  Mean of the control or normative sample:  )\r\r"
               "Data have not been entered in this field.";
        QTest::newRow("SD 0") << "100" << "0" << "20" << "70" << 2
            << "INPUT ERROR\r(  Standard deviation for the normative sample:  0.000  )\r"
               "Standard deviations must have a positive value.";
        QTest::newRow("n 2.5") << "100" << "15" << "2.5" << "70" << 3
            << "INPUT ERROR\r(  Sample size of the normative sample:  2.500  )\r"
               "The value for sample size must be an integer greater than 1.";
        QTest::newRow("bad mean and bad SD: only the mean's message") << "1-2" << "0" << "20" << "70" << 1
            << "INPUT ERROR\r(  Mean of the control or normative sample:  1-2  )\r\rEnter numeric data only.";
        // A lone minus reads as zero: the box shows 0.000, never -0.000.
        QTest::newRow("SD a lone minus") << "100" << "-" << "20" << "70" << 2
            << "INPUT ERROR\r(  Standard deviation for the normative sample:  0.000  )\r"
               "Standard deviations must have a positive value.";
        QTest::newRow("n a lone minus") << "100" << "15" << "-" << "70" << 3
            << "INPUT ERROR\r(  Sample size of the normative sample:  0.000  )\r"
               "The value for sample size must be an integer greater than 1.";
        QTest::newRow("empty score") << "100" << "15" << "20" << "" << 4
            << "INPUT ERROR\r\r(  Individual's test score:  )\r\rData have not been entered in this field.";
    }
    void refusedEntry()
    {
        QFETCH(QString, mean);
        QFETCH(QString, sd);
        QFETCH(QString, n);
        QFETCH(QString, score);
        QFETCH(int, slot);
        QFETCH(QString, message);
        Start();
        const QByteArray m = mean.toLatin1(), s = sd.toLatin1(), nn = n.toLatin1(), sc = score.toLatin1();
        Type({m.constData(), s.constData(), nn.constData(), sc.constData()});
        form->cmdCompute->setFocus();
        // An earlier data file keeps its contents.
        const std::string before = "1 2 3 4     ";
        std::ofstream(DataFile(), std::ios::binary) << before;
        Compute();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::Warning});
        QCOMPARE(Q(dialogs->Texts(Kind::Warning).at(0)), message);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(slot)));
        QCOMPARE(form->txtInput(slot)->selectedText(), form->txtInput(slot)->text());
        QCOMPARE(ReadAll(DataFile()), before);
        ExpectWorksheetStays();
        // Every entry as typed.
        const QString typed[] = {mean, sd, n, score};
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(form->txtInput(i)->text(), typed[i - 1]);
    }

    // The warning box of a refused entry really takes the activation and gives it back;
    // the window may be active again before the command goes on or only after it. Either
    // way the refused entry has the focus with its whole text selected.
    void refusedEntryAfterTheBoxTookTheFocus_data()
    {
        QTest::addColumn<bool>("backBeforeTheCommandGoesOn");
        QTest::newRow("active again at once") << true;
        QTest::newRow("active again later") << false;
    }
    void refusedEntryAfterTheBoxTookTheFocus()
    {
        QFETCH(bool, backBeforeTheCommandGoesOn);
        Start();
        Type({"100", "0", "20", "70"});
        bool roundTrip = false;
        dialogs->whileOpen = [&](const RecordingDialogs::Event& e) {
            if (e.kind == Kind::Warning)
                roundTrip = FocusRoundTrip(form->cmdCompute, BoxFocus::Window, backBeforeTheCommandGoesOn);
        };
        Compute();
        QVERIFY(roundTrip);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(2)));
        QCOMPARE(form->txtInput(2)->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(form->txtInput(2), "15");  // replaces the refused entry
        QCOMPARE(form->txtInput(2)->text(), QStringLiteral("15"));
    }

    // ---- the wait cursor ----

    // A wait cursor from the start of the analysis until the viewer shows: the viewer sees it
    // when asked whether it holds a line (after the analysis) and when shown. No box ever
    // shows under it, and none is left after any way out of the command.
    void waitCursor_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<bool>("fileBlocked");   // a directory in the data file's place
        QTest::addColumn<QString>("viewerFails");  // HoldsAnyLine raises this text
        QTest::addColumn<int>("box");              // the one box shown, -1 for none
        QTest::addColumn<QList<int>>("seenByViewer");  // cursor shapes when asked, when shown
        const int wait = Qt::WaitCursor;
        QTest::newRow("report shown") << "20" << false << "" << -1 << QList<int>{wait, wait};
        QTest::newRow("refused entry") << "2.5" << false << "" << int(Kind::Warning) << QList<int>{};
        QTest::newRow("data file cannot be written") << "20" << true << "" << int(Kind::Error) << QList<int>{};
        QTest::newRow("analysis refuses") << "3000000000" << false << "" << int(Kind::Error) << QList<int>{};
        QTest::newRow("viewer fails") << "20" << false << "viewer gone" << int(Kind::Error) << QList<int>{wait};
    }
    void waitCursor()
    {
        QFETCH(QString, n);
        QFETCH(bool, fileBlocked);
        QFETCH(QString, viewerFails);
        QFETCH(int, box);
        QFETCH(QList<int>, seenByViewer);
        Start();
        RecordingResultsView view;
        form->SetResultsViewer(&view);
        auto shape = [] { return QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1; };
        QList<int> seen, underBoxes;
        view.whileAsked = [&] { seen << shape(); };
        view.whileShown = [&] { seen << shape(); };
        if (!viewerFails.isEmpty())
            view.askThrows = viewerFails.toStdString();
        dialogs->whileOpen = [&](const RecordingDialogs::Event&) { underBoxes << shape(); };
        Type(Sample20);
        form->txtInput(3)->setText(n);  // pasted: longer than the length rule lets one type
        if (fileBlocked)
            QVERIFY(QDir().mkpath(QString::fromStdString(DataFile())));

        Compute();
        QCOMPARE(seen, seenByViewer);
        QCOMPARE(dialogs->events.size(), box < 0 ? std::size_t(0) : std::size_t(1));
        if (box >= 0)
            QCOMPARE(int(dialogs->events.at(0).kind), box);
        QCOMPARE(underBoxes, QList<int>(dialogs->events.size(), -1));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.shown, box < 0 ? 1 : 0);
    }

    // ---- errors after the checks ----

    void dataFileThatCannotBeWritten()
    {
        Start();
        Type(Sample20);
        QVERIFY(QDir().mkpath(QString::fromStdString(DataFile())));  // a directory in its place
        Compute();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::Error});
        QVERIFY(!dialogs->Texts(Kind::Error).at(0).empty());
        ExpectWorksheetStays();
        QVERIFY(std::filesystem::is_directory(DataFile()));
    }

    void errorOfTheAnalysisAfterTheDataFile()
    {
        // A pasted sample size beyond the 32-bit range passes the checks; the analysis
        // refuses it after the data file has been written, and nothing is reported.
        Start();
        Type(Sample20);
        form->txtInput(3)->setText("3000000000");
        Compute();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::Error});
        QCOMPARE(Q(dialogs->Texts(Kind::Error).at(0)), QStringLiteral("The sample size is too large to analyse: n = 3000000000 is above the limit of 2147483647."));
        ExpectWorksheetStays();
        QCOMPARE(Q(ReadAll(DataFile())), QStringLiteral("100 15 3000000000 70     "));
    }

    void failingBoxEndsTheCommandInTheErrorBox()
    {
        // An exception from inside the checks (here the warning box itself) must not leave
        // the click handler: it ends the command in the error box.
        Start();
        Type({"", "15", "20", "70"});
        dialogs->warningThrows = "box failed";
        Compute();
        QCOMPARE(dialogs->Kinds(), (std::vector<Kind>{Kind::Warning, Kind::Error}));
        QCOMPARE(Q(dialogs->Texts(Kind::Error).at(0)), QStringLiteral("box failed"));
        ExpectWorksheetStays();
        QVERIFY(!std::filesystem::exists(DataFile()));
    }

    void errorLeavesAnEarlierReportWhole()
    {
        Start();
        Type(Sample20);
        Compute();
        viewer->cmdReturn->click();
        std::filesystem::remove(DataFile());
        QVERIFY(QDir().mkpath(QString::fromStdString(DataFile())));
        Compute();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::Error});
        QVERIFY(form->isVisible());
        QVERIFY(!viewer->isVisible());
        QCOMPARE(Q(viewer->Text()), Q(MemoText(Report20)));
    }

    // An extreme but valid entry: the report, with numbers from the
    // formulas (t = 1099998 / (0.0001 sqrt(1000000 / 999999)) = 10999974500.0086 exactly;
    // the score lies so far out that every percentage prints as 100.00 or 0.00).
    void extremeEntries_data()
    {
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("percent");
        QTest::newRow("score far above") << "-99999" << "999999" << "10999974500.009" << "100.00%";
        QTest::newRow("score far below") << "999999" << "-99999" << "-10999974500.009" << "0.00%";
    }
    void extremeEntries()
    {
        QFETCH(QString, mean);
        QFETCH(QString, score);
        QFETCH(QString, t);
        QFETCH(QString, percent);
        Start();
        const QByteArray m = mean.toLatin1(), sc = score.toLatin1();
        Type({m.constData(), "0.0001", "999999", sc.constData()});
        Compute();  // its time is measured by bench_limits, not here
        QVERIFY(dialogs->events.empty());
        const QByteArray p = percent.toLatin1(), tt = t.toLatin1();
        const Entries e{m.constData(), "0.0001", "999999", sc.constData()};
        ExpectViewerWithReport(Concat({ReportHead(e), Outputs(tt.constData(), "0.000", "0.000", p.constData()),
                                       Limits(p.constData(), p.constData())}));
    }

    // ---- the viewer after a Compute ----

    void saveTwiceProposesTheSameNameAndWritesCrLf()
    {
        Start();
        Type(Sample20);
        Compute();
        QTemporaryDir out;
        const std::string path = out.filePath("first").toStdString();  // no extension added
        dialogs->saveAnswer = path;
        viewer->cmdSaveOutput->click();
        viewer->cmdSaveOutput->click();
        QCOMPARE(dialogs->Texts(Kind::SaveFileName), (std::vector<std::string>{"results.txt", path}));
        QVERIFY(dialogs->Texts(Kind::Error).empty());
        // The memo's text byte for byte, each report line ended by CR LF, nothing added.
        QCOMPARE(Q(ReadAll(path)), Q(MemoText(Report20, "\r\n")));
        QVERIFY(!std::filesystem::exists(path + ".txt"));
    }

    void printSelectionWithNothingSelectedWarns()
    {
        Start();
        Type(Sample20);
        Compute();
        viewer->memoResults->moveCursor(QTextCursor::End);  // no selection
        viewer->mnuPrintSelection->trigger();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::Warning});
        QCOMPARE(Q(dialogs->Texts(Kind::Warning).at(0)), QStringLiteral("You have not selected any text."));
        QVERIFY(printer->jobs.empty());
        QCOMPARE(printer->opened, 0);
    }
};

QTEST_MAIN(ComputeTest)
#include "ComputeTest.moc"
