// The window of the difference between two tasks as the worksheet's Analysis menu opens it
// (offscreen platform): its entries, captions and lists come from the description; typed
// entries and the chosen scale give the report the command line gives for the same entries
// and options; the worksheet's Options (level, method, draws, seed, sentence) are honoured;
// a refused entry is told in a box and leaves the viewer as it was; the entries and choices
// are kept for the next start. The numbers are the worked case (n 20; X 100 / 15, Y 50 / 10,
// r 0.6, scores 70 and 48) at the report's decimals.
#include <algorithm>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "AnalysisForm.h"
#include "CaseTable.h"
#include "TemplateForm.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"

using Kind = RecordingDialogs::Kind;

namespace {

// Compares whole lines, including the leading blank, so a value with one more decimal or a changed
// caption does not pass.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Entry i belongs to the name at index i below, so the two lists must change together. The z
// scores are (70 - 100) / 15 = -2 and (48 - 50) / 10 = -0.2. The correlation is typed as ".6" to
// see that the report repeats it in that form.
const std::vector<std::string> WorkedEntries = {"20", "100", "15", "70", "50", "10", "48", ".6"};
const char* const EntryNames[] = {"txtControls", "txtMeanX", "txtSdX", "txtScoreX",
                                  "txtMeanY",    "txtSdY",   "txtScoreY", "txtR"};

}  // namespace

class DifferenceWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<RecordingResultsView> viewer;
    // Declared last and so destroyed first, because it works with the dialogs, the viewer and the
    // folder above.
    std::unique_ptr<TfrmTemplate> worksheet;

    // Lies in the test's own folder, so choices kept by one worksheet reach the next one in the
    // same test and no other test.
    QString SettingsFile() const { return folder->filePath("settings.ini"); }

    // The worksheet, and the window its Analysis menu opens for the difference.
    TfrmAnalysis* Open()
    {
        worksheet = std::make_unique<TfrmTemplate>(*dialogs, folder->path().toStdString(), nullptr, SettingsFile());
        worksheet->SetResultsViewer(viewer.get());
        QAction* item = nullptr;
        // The item is found by its exact text, ampersand included; a changed caption makes Open
        // return null, which the callers check.
        for (QAction* a : worksheet->mnuAnalysis->actions())
            if (a->text() == QStringLiteral("&Difference between two tasks..."))
                item = a;
        if (item == nullptr)
            return nullptr;
        item->trigger();
        // The window exists once the item has been triggered. The pointer must not be used after
        // the worksheet is reset or Open is called again.
        TfrmAnalysis* window = worksheet->AnalysisWindow("difference");
        if (window != nullptr) {
            // The focus widget can be asked for only while a window of the application is active,
            // which the test of refused entries relies on. Failing to become active is a warning
            // here, not a failure.
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window))
                qWarning("the window did not become active");
        }
        return window;
    }

    // Takes at most as many texts as there are names. Clearing first lets a test type a second set
    // over the first.
    static void TypeEntries(TfrmAnalysis& window, const std::vector<std::string>& texts)
    {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            TNumericEntry* entry = window.Entry(EntryNames[i]);
            QVERIFY2(entry != nullptr, EntryNames[i]);
            entry->clear();
            QTest::keyClicks(entry, QString::fromStdString(texts[i]));
        }
    }

    // Returns null for an unknown name. The names are "cbo" and the choice's key with a capital,
    // so "impaired_x" is cboImpaired_x.
    static QComboBox* Box(TfrmAnalysis& window, const char* name)
    {
        for (QComboBox* box : window.choiceBoxes)
            if (box->objectName() == QLatin1String(name))
                return box;
        return nullptr;
    }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        dialogs = std::make_unique<RecordingDialogs>();
        viewer = std::make_unique<RecordingResultsView>();
    }
    // The worksheet goes before the next init replaces the dialogs, viewer and folder it still
    // refers to.
    void cleanup() { worksheet.reset(); }

    void builtFromTheDescription()
    {
        TfrmAnalysis* window = Open();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QStringLiteral("Difference between two tasks"));
        QCOMPARE(window->Entries().size(), std::size_t{8});
        for (std::size_t i = 0; i < 8; ++i)
            QCOMPARE(window->Entries()[i]->objectName(), QString::fromLatin1(EntryNames[i]));
        QCOMPARE(window->Entries()[7]->accessibleName(),
                 QStringLiteral("Correlation between the tasks in the controls (r):"));
        QCOMPARE(window->choiceBoxes.size(), std::size_t{4});
        QComboBox* scale = Box(*window, "cboScale");
        QVERIFY(scale != nullptr);
        QCOMPARE(scale->count(), 2);
        QCOMPARE(scale->itemText(0), QStringLiteral("standardized"));
        QCOMPARE(scale->itemText(1), QStringLiteral("raw"));
        QVERIFY(Box(*window, "cboPrior") != nullptr);
        QVERIFY(Box(*window, "cboImpaired_x") != nullptr);
        QCOMPARE(Box(*window, "cboImpaired_y")->itemText(1), QStringLiteral("high"));
    }

    // Compute appends to the viewer the report the command line prints for the same entries
    // and choices.
    void computeAppendsTheReport()
    {
        TfrmAnalysis* window = Open();
        QVERIFY(window != nullptr);
        TypeEntries(*window, WorkedEntries);
        QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
        // The message may be evaluated even when the check passes, so the condition keeps
        // events[0] from being read in an empty list.
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        QCOMPARE(viewer->shown, 1);
        // The difference of the z scores is -2 - (-0.2) = -1.8. Divided by sqrt(2 - 2 * 0.6) =
        // 0.894 it gives the effect size -2.012 checked below.
        QVERIFY(Holds(viewer->lines, " psi = 1.875 (difference of the z scores = -1.800)"));
        QVERIFY(Holds(viewer->lines, " Two-tailed probability = 0.076"));
        QVERIFY(Holds(viewer->lines, " Effect size of the difference (Z-DCC) = -2.012"));
        QVERIFY(Holds(viewer->lines, " Correlation between the tasks in the controls (r) = .6"));  // as typed
        // Run without options, this matches the window only while the first item of each list is
        // the description's default.
        const OneCaseOutcome expected = RunOneCase(window->Description(), WorkedEntries);
        QVERIFY(expected.Computed());
        QCOMPARE(viewer->lines, expected.reportLines);

        // The raw scale, chosen in its list, appended after a separator.
        Box(*window, "cboScale")->setCurrentIndex(1);
        QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
        QVERIFY(dialogs->events.empty());
        // On the raw scale the difference is (70 - 48) - (100 - 50) = -28, its standard deviation
        // sqrt(225 + 100 - 2 * 0.6 * 150) = 12.04, and -28 / (12.04 * sqrt(21 / 20)) = -2.269.
        QVERIFY(Holds(viewer->lines, " t = -2.269"));
        QVERIFY(Holds(viewer->lines, " 95% lower confidence limit on the percentage = 0.08%"));
        QVERIFY(Holds(viewer->lines, " 95% upper confidence limit on the percentage = 7.18%"));
        // Two reports and one separator: it stands between them, not before the first.
        QCOMPARE(std::count(viewer->lines.begin(), viewer->lines.end(), std::string(ReportSeparator)), 1);
    }

    // The worksheet's Options reach the window: level, Bayesian method, draws, seed and
    // sentence give the command line's report for them.
    void optionsAreHonoured()
    {
        TfrmAnalysis* window = Open();
        QVERIFY(window != nullptr);
        ReportOptions chosen;
        chosen.analysis.levelPercent = 90;
        chosen.analysis.method = EstimateMethod::Bayes;
        chosen.analysis.draws = 30000;
        chosen.analysis.seed = 77;
        chosen.showSentence = true;
        // Set after the window was opened, so the window has to use the worksheet's current
        // options when it computes, not those it was opened with.
        worksheet->SetOptions(chosen);
        TypeEntries(*window, WorkedEntries);
        Box(*window, "cboPrior")->setCurrentIndex(1);
        QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        AnalysisOptions options;
        options.report = chosen;
        // The choices must match the lists in the window: prior was moved to its second item, the
        // others stay at their first. With the same seed and number of draws the two reports can
        // be compared line by line.
        options.choices = {{"scale", "standardized"}, {"prior", "standard"}, {"impaired_x", "low"}, {"impaired_y", "low"}};
        const OneCaseOutcome expected = RunOneCase(window->Description(), WorkedEntries, std::nullopt, options);
        QVERIFY(expected.Computed());
        QCOMPARE(viewer->lines, expected.reportLines);
        QVERIFY(Holds(viewer->lines, " (Bayesian estimate, standard prior: posterior mean and quantiles of 30000 draws, seed 77)"));
        QVERIFY(std::any_of(viewer->lines.begin(), viewer->lines.end(), [](const std::string& l) {
            return l.rfind(" 90% lower credible limit on the percentage = ", 0) == 0;
        }));
        QVERIFY(std::any_of(viewer->lines.begin(), viewer->lines.end(), [](const std::string& l) {
            return l.rfind(" The individual's scores on task X (70; z = -2.00)", 0) == 0;
        }));
        // Another seed from the Options: other numbers.
        chosen.analysis.seed = 78;
        worksheet->SetOptions(chosen);
        options.report = chosen;
        const OneCaseOutcome other = RunOneCase(window->Description(), WorkedEntries, std::nullopt, options);
        QVERIFY(other.reportLines != expected.reportLines);
    }

    void refusedEntryIsToldAndLeavesTheViewer()
    {
        TfrmAnalysis* window = Open();
        QVERIFY(window != nullptr);
        std::vector<std::string> entries = WorkedEntries;
        entries[0] = "3";
        TypeEntries(*window, entries);
        QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
        QCOMPARE(viewer->shown, 0);
        QVERIFY(viewer->lines.empty());
        QVERIFY(!dialogs->events.empty());
        QVERIFY(dialogs->events.back().kind == Kind::Warning);
        // Emptied so that the check after the second Compute sees a new box and not the one for
        // the 3 controls.
        dialogs->events.clear();
        entries[0] = "20";
        entries[2] = "0";
        TypeEntries(*window, entries);
        QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
        QVERIFY(viewer->lines.empty());
        QVERIFY(!dialogs->events.empty());
        // A standard deviation of 0 is refused, and the focus goes to the entry at fault so that
        // the user can correct it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Entry("txtSdX")));
    }

    void entriesAndChoicesKeptForTheNextStart()
    {
        {
            TfrmAnalysis* window = Open();
            QVERIFY(window != nullptr);
            TypeEntries(*window, WorkedEntries);
            Box(*window, "cboImpaired_x")->setCurrentIndex(1);
            QTest::mouseClick(window->cmdCompute, Qt::LeftButton);
            QVERIFY(dialogs->events.empty());
            QVERIFY(std::any_of(viewer->lines.begin(), viewer->lines.end(), [](const std::string& l) {
                return l.find("(higher scores are worse on this task)") != std::string::npos;
            }));
            window->close();
            // The first worksheet must be gone before Open builds the next, as in a real restart;
            // make_unique would otherwise construct the new one while the old still exists. The
            // inner block keeps the old window's pointer from being used afterwards.
            worksheet.reset();
        }
        TfrmAnalysis* again = Open();
        QVERIFY(again != nullptr);
        QCOMPARE(again->Entry("txtScoreY")->text(), QStringLiteral("48"));
        // High is the second item, so finding it shows that the choice was read back and is not
        // the list's default.
        QCOMPARE(Box(*again, "cboImpaired_x")->currentText(), QStringLiteral("high"));
    }
};

// The window tests need the QApplication that this macro creates, and the moc output must follow
// the class it describes.
QTEST_MAIN(DifferenceWindowTest)
#include "DifferenceWindowTest.moc"
