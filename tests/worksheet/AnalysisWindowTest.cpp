// The analysis window as the descriptions build it (offscreen platform): Enter computes,
// Escape closes keeping the entries, a dialog to assistive technology named by its title,
// the power window with the number of controls or the target power left out, the report's
// options honoured as the command line honours them (the covariates' sentence), and the
// menu built from the registry. The numbers are the published worked examples (the age
// example; alpha 0.05 and a deficit of 2 SDs), rounded to the report's decimals.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "CaseTable.h"
#include "CovariatesForm.h"
#include "PowerAnalysis.h"
#include "PowerForm.h"
#include "TemplateForm.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"

using Kind = RecordingDialogs::Kind;

namespace {

// Compares whole lines, so the leading space and the printed decimals are part of what a test
// demands.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HoldsStart(const std::vector<std::string>& lines, const std::string& start)
{
    // rfind with position 0 can match at the very start alone, which makes this a prefix test that
    // does not scan the rest of a long line.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// Replaces an entry's text through key events, so the text passes through the entry's own key
// handling as a user's typing would. A null entry is recorded as a failure, but QVERIFY returns
// from this helper alone and the calling test carries on.
void Type(TNumericEntry* entry, const QString& text)
{
    QVERIFY(entry != nullptr);
    entry->clear();
    QTest::keyClicks(entry, text);
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before each one. The folder, dialogs and
// viewer are shared by the windows of one test; the windows are locals of the test and so are gone
// before init() replaces what they refer to.
class AnalysisWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<RecordingResultsView> viewer;

    // The path is the same throughout a test, so a second window reads what the first one stored,
    // while the new folder from init() keeps tests from seeing each other's entries.
    QString SettingsFile() const { return folder->filePath("settings.ini"); }

    // Builds a window wired to the recorders and brings it to the front, since key clicks such as
    // Enter and Escape depend on an active window. Failing to become active gives just a warning,
    // so tests that need no keyboard focus can still pass.
    template <class Window>
    std::unique_ptr<Window> Make()
    {
        auto form = std::make_unique<Window>(*dialogs, SettingsFile());
        form->SetResultsViewer(viewer.get());
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
        return form;
    }

    // The covariate count is set before typing, because entries of covariates not in use are
    // disabled. One covariate uses 4 + 4 = 8 entries, the eight typed here.
    void TypeAge(TfrmCovariates& form)
    {
        form.spnCovariates->setValue(1);
        const std::pair<const char*, const char*> entries[] = {
            {"txtTestMean", "50"}, {"txtTestSd", "10"}, {"txtSampleSize", "30"}, {"txtScore", "30"},
            {"txtMean1", "60"},    {"txtSd1", "10"},    {"txtValue1", "75"},     {"txtR1", "-.5"}};
        for (const auto& [name, text] : entries)
            Type(form.Entry(name), text);
    }

private slots:
    void init()
    {
        // Assigning over the old pointer deletes the previous test's folder along with its
        // settings file.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        dialogs = std::make_unique<RecordingDialogs>();
        viewer = std::make_unique<RecordingResultsView>();
    }

    void enterInAnEntryComputes()
    {
        auto form = Make<TfrmCovariates>();
        TypeAge(*form);
        // The key goes to the last entry and not to the button, so a report can appear only if the
        // window turns Enter into Compute.
        QTest::keyClick(form->Entry("txtR1"), Qt::Key_Return);
        // The conditional keeps events[0] from being read when no dialog was recorded; otherwise
        // the first dialog's text becomes the failure message.
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        QCOMPARE(viewer->shown, 1);
        // By hand: 50 + (-0.5) x (10 / 10) x (75 - 60) = 50 - 7.5 = 42.5.
        QVERIFY(Holds(viewer->lines, " Score predicted from the covariates = 42.500"));
        QVERIFY(form->cmdCompute->isDefault());
    }

    void escapeClosesKeepingTheEntries()
    {
        {
            // The inner block destroys this window before the next one is made, so the text found
            // later must have come through the settings file.
            auto form = Make<TfrmPower>();
            Type(form->Entry("txtEffect"), "-3");
            QTest::keyClick(form->Entry("txtEffect"), Qt::Key_Escape);
            QVERIFY(!form->isVisible());
            QVERIFY(dialogs->events.empty());  // Escape is no typed character: no beep, no box
        }
        auto again = Make<TfrmPower>();
        QCOMPARE(again->Entry("txtEffect")->text(), QStringLiteral("-3"));
    }

    void aDialogNamedByItsTitle()
    {
        auto covariates = Make<TfrmCovariates>();
        auto power = Make<TfrmPower>();
        for (QWidget* w : {static_cast<QWidget*>(covariates.get()), static_cast<QWidget*>(power.get())}) {
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
            QVERIFY(window != nullptr);
            QCOMPARE(window->role(), QAccessible::Dialog);
            QCOMPARE(window->text(QAccessible::Name), w->windowTitle());
        }
        QCOMPARE(covariates->windowTitle(), QStringLiteral("Score allowing for covariates"));
        QCOMPARE(power->windowTitle(), QStringLiteral("Power and number of controls"));
    }

    // What a screen reader walks: every entry it meets is on screen (none hidden), and the
    // entries of covariates not in use are announced as unavailable.
    void noHiddenEntryInTheAccessibilityTree()
    {
        auto covariates = Make<TfrmCovariates>();
        covariates->spnCovariates->setValue(2);
        auto power = Make<TfrmPower>();
        for (QWidget* window : {static_cast<QWidget*>(covariates.get()), static_cast<QWidget*>(power.get())}) {
            int entries = 0;
            int unavailable = 0;
            // A std::function is used because the lambda calls itself. A failed QVERIFY2 in it
            // leaves the current node's visit, not the test.
            std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
                if (node == nullptr)
                    return;
                // An accessible node need not have a QObject behind it; qobject_cast gives null
                // for a null object, so such nodes are passed over while their children are still
                // walked.
                if (qobject_cast<TNumericEntry*>(node->object()) != nullptr) {
                    ++entries;
                    QVERIFY2(!node->state().invisible, qPrintable(node->text(QAccessible::Name)));
                    unavailable += node->state().disabled ? 1 : 0;
                }
                for (int c = 0; c < node->childCount(); ++c)
                    walk(node->child(c));
            };
            walk(QAccessible::queryAccessibleInterface(window));
            const auto& all = static_cast<TfrmAnalysis*>(window)->Entries();
            // Equality with the window's own list shows that the walk reached as many entries as
            // the window has, so the checks above did not pass for want of nodes.
            QCOMPARE(entries, static_cast<int>(all.size()));
            // Two covariates in use: 4 + 2 x 4 + 1 of the 4 + 5 x 4 + 10 entries.
            QCOMPARE(unavailable, window == covariates.get() ? 34 - 13 : 0);
        }
    }

    void powerTakesTheControlsOrTheTargetOrBoth()
    {
        auto form = Make<TfrmPower>();
        Type(form->Entry("txtEffect"), "-2");
        Type(form->Entry("txtControls"), "20");
        // Cleared explicitly, so the case does not depend on what the entry holds when the window
        // opens.
        form->Entry("txtTargetPower")->clear();
        form->cmdCompute->click();
        QVERIFY(dialogs->events.empty());
        QVERIFY(Holds(viewer->lines, "   individual drawn from a population at that distance = 0.594"));
        QVERIFY(!HoldsStart(viewer->lines, " Smallest number of controls"));
        QVERIFY(!HoldsStart(viewer->lines, " Target power="));

        // Emptied before the next Compute so that lines of the earlier report cannot satisfy or
        // spoil the checks below. The effect typed above stays in force for all three parts.
        viewer->lines.clear();
        form->Entry("txtControls")->clear();
        Type(form->Entry("txtTargetPower"), ".6");
        form->cmdCompute->click();
        QVERIFY(dialogs->events.empty());
        // A prefix is enough here: it pins the target as printed, .6 becoming 0.600, and leaves
        // the number found open.
        QVERIFY(HoldsStart(viewer->lines, " Smallest number of controls for a power of 0.600:"));
        QVERIFY(!HoldsStart(viewer->lines, " Power with"));

        // Neither: the check across inputs refuses, in the words of the command line.
        viewer->lines.clear();
        form->Entry("txtTargetPower")->clear();
        form->cmdCompute->click();
        // No dialog was recorded before this point, so the first warning is the one from this
        // Compute. at(0) throws if there is none.
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning).at(0)),
                 QStringLiteral("INPUT ERROR\r\rn: must be given, or target_power, or both (got nothing)"));
        QVERIFY(viewer->lines.empty());
    }

    // The description's own choices are the window's lists, kept for the next start.
    void choicesAreListsOfTheWindow()
    {
        {
            auto form = Make<TfrmPower>();
            QCOMPARE(form->choiceBoxes.size(), std::size_t{1});
            QComboBox* test = form->choiceBoxes[0];
            QCOMPARE(test->objectName(), QStringLiteral("cboAlternative"));
            QCOMPARE(test->currentText(), QStringLiteral("one-sided"));
            // findText gives -1 for a missing text, which would leave the list without a selection
            // and make the checks below fail.
            test->setCurrentIndex(test->findText("two-sided"));
            Type(form->Entry("txtEffect"), "1.5");
            Type(form->Entry("txtControls"), "50");
            form->Entry("txtTargetPower")->clear();
            form->cmdCompute->click();
            QVERIFY(dialogs->events.empty());
            // 0.05 / 2 = 0.025, printed to four decimals.
            QVERIFY(Holds(viewer->lines, " The test: two-tailed, alpha / 2 = 0.0250 in each tail"));
            AnalysisOptions twoSided;
            twoSided.choices.emplace_back("alternative", "two-sided");
            // In the description's input order: alpha, effect, controls, target power. Alpha was
            // not typed, so the comparison also rests on a new window starting at 0.05; the empty
            // text stands for the target left out.
            const std::vector<std::string> entries = {"0.05", "1.5", "50", ""};
            const OneCaseOutcome expected = RunOneCase(form->Description(), entries, std::nullopt, twoSided);
            QVERIFY(expected.Computed());
            QCOMPARE(viewer->lines, expected.reportLines);
        }
        auto again = Make<TfrmPower>();
        QCOMPARE(again->choiceBoxes[0]->currentText(), QStringLiteral("two-sided"));
    }

    // The report of a window is the command line's for the same entries and options.
    void optionsAreHonouredAsOnTheCommandLine()
    {
        auto form = Make<TfrmCovariates>();
        AnalysisOptions options;
        // The odd level shows whether the digits survive: rounded to fewer decimals it would print
        // as 95.
        options.report.analysis.levelPercent = 95.0004;
        options.report.showSentence = true;
        form->SetOptions(options);
        TypeAge(*form);
        form->cmdCompute->click();
        QVERIFY(dialogs->events.empty());
        const std::vector<std::string> entries = {"50", "10", "30", "30", "60", "10", "75", "-.5"};
        // The description is expanded to one member to match the count TypeAge sets, which gives
        // the eight inputs that the entries fill in order.
        const OneCaseOutcome expected = RunOneCase(WithMembers(form->Description(), 1), entries, std::nullopt, options);
        QVERIFY(expected.Computed());
        QCOMPARE(viewer->lines, expected.reportLines);
        QVERIFY(HoldsStart(viewer->lines, " The individual's score (30) is below the score predicted from 1 covariate"));
        QVERIFY(Holds(viewer->lines, " 95.0004% lower confidence limit on the percentage = 1.54%"));
    }

    void theMenuIsTheRegistry()
    {
        TfrmTemplate form(*dialogs, folder->path().toStdString(), nullptr, SettingsFile());
        const QList<QAction*> items = form.mnuAnalysis->actions();
        QCOMPARE(items.size(), static_cast<qsizetype>(Analyses().size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(items[i]->text().toStdString(), std::string(Analyses()[static_cast<std::size_t>(i)]->caption));
        // Each item after the first opens the window of its description.
        for (qsizetype i = 1; i < items.size(); ++i) {
            items[i]->trigger();
            TfrmAnalysis* window = form.AnalysisWindow(Analyses()[static_cast<std::size_t>(i)]->name);
            QVERIFY(window != nullptr);
            // Compares addresses, so the window must refer to the registry's own description and
            // not to an equal copy.
            QCOMPARE(&window->Description(), Analyses()[static_cast<std::size_t>(i)]);
            window->close();
        }
    }

    // Every window of the menu hands its report's figure to the viewer through its
    // description: the worked example typed in, Compute, and the figure the description
    // draws from the same values (of the same kind, with the same title).
    void eachWindowsReportComesWithItsFigure()
    {
        TfrmTemplate form(*dialogs, folder->path().toStdString(), nullptr, SettingsFile());
        const QList<QAction*> items = form.mnuAnalysis->actions();
        for (qsizetype i = 1; i < items.size(); ++i) {
            const Analysis& description = *Analyses()[static_cast<std::size_t>(i)];
            items[i]->trigger();
            TfrmAnalysis* window = form.AnalysisWindow(description.name);
            QVERIFY(window != nullptr);
            window->SetResultsViewer(viewer.get());
            // A description with a group has as many inputs as its member count calls for, so it
            // is expanded to the window's current count. The size check that follows makes
            // indexing the example by input position valid.
            const Analysis& instance =
                description.group != nullptr ? WithMembers(description, window->MemberCount()) : description;
            QCOMPARE(instance.inputs.size(), description.example.size());
            std::vector<std::string> entries;
            for (std::size_t k = 0; k < instance.inputs.size(); ++k) {
                const AnalysisInput& input = instance.inputs[k];
                // An input's key, where it has one, takes the place of its name for finding the
                // entry.
                const std::string_view name = input.key.empty() ? input.name : input.key;
                // The lengths are passed along because a string_view need not end in a null
                // character.
                Type(window->Entry(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))),
                     QString::fromUtf8(description.example[k].data(), static_cast<qsizetype>(description.example[k].size())));
                entries.emplace_back(description.example[k]);
            }
            // The windows share one viewer, so earlier figures are dropped for the count of one
            // below to belong to this Compute.
            viewer->figures.clear();
            window->cmdComputeClick();
            QCOMPARE(viewer->figures.size(), std::size_t{1});
            QVERIFY2(viewer->figures[0].has_value(), description.name.data());
            const OneCaseOutcome expected = RunOneCase(instance, entries);
            QVERIFY(expected.Computed());
            const std::optional<FigureData> drawn = ResultFigure(instance, expected.values, expected.result);
            QVERIFY(drawn.has_value());
            // index() tells which kind of figure the variant holds; the kinds are compared first,
            // then the titles.
            QCOMPARE(viewer->figures[0]->index(), drawn->index());
            // The generic lambda requires a title of the same type in every kind of figure and
            // returns it by value.
            const auto title = [](const FigureData& f) { return std::visit([](const auto& x) { return x.title; }, f); };
            QCOMPARE(title(*viewer->figures[0]), title(*drawn));
            window->close();
        }
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AnalysisWindowTest)
#include "AnalysisWindowTest.moc"
