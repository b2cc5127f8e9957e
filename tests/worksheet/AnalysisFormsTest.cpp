// The two analysis windows driven as a user drives them (offscreen platform): typing the
// entries, Compute by the keyboard, the boxes of refused entries, the report appended to
// the viewer, the entries kept for the next start, the names assistive technology reads.
// Boxes go to a recorder, the report to a recording viewer, the settings to a temporary
// INI file. The expected report numbers are the published worked examples (one covariate:
// age; alpha 0.05 and a deficit of 2 SDs) rounded to the report's decimals.
#include <algorithm>
#include <memory>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "CovariatesForm.h"
#include "PowerForm.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"

using Kind = RecordingDialogs::Kind;

namespace {

// Compares whole lines, so leading spaces and the rounding of a number must match exactly.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Types `text` into the entry as key presses, after clearing it.
void Type(TNumericEntry* entry, const QString& text)
{
    // A failure here returns from this helper only; the calling test is marked as failed but
    // carries on with its next line.
    QVERIFY(entry != nullptr);
    // Key presses add to what the entry holds, such as a default or a kept value, so it is emptied
    // first.
    entry->clear();
    // Key presses, unlike setText(), pass through the entry's own checks, which can refuse or
    // change a character.
    QTest::keyClicks(entry, text);
}

}  // namespace

// Each test builds its windows with MakeCovariates or MakePower, types entries, computes, and then
// reads the recorders. The windows use the recorders without owning them, so a window has to be
// gone before init() replaces them; as locals of the test functions, they are.
class AnalysisFormsTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can put a new one in place; the old folder is deleted with
    // its settings file.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<RecordingResultsView> viewer;

    // Both kinds of window get this one path, and a later window in the same test reads what an
    // earlier one kept.
    QString SettingsFile() const { return folder->filePath("settings.ini"); }

    // Calling this again within a test stands for the next start of the program: a new window on
    // the same settings file and the same viewer.
    std::unique_ptr<TfrmCovariates> MakeCovariates()
    {
        auto form = std::make_unique<TfrmCovariates>(*dialogs, SettingsFile());
        form->SetResultsViewer(viewer.get());
        return form;
    }
    std::unique_ptr<TfrmPower> MakePower()
    {
        auto form = std::make_unique<TfrmPower>(*dialogs, SettingsFile());
        form->SetResultsViewer(viewer.get());
        return form;
    }
    // The age example: n 30, test mean 50 SD 10, score 30; age mean 60 SD 10, the
    // individual 75, r with the test -0.5.
    void TypeAgeExample(TfrmCovariates& form)
    {
        // The number of covariates comes first, because the entries of covariates not in use are
        // disabled and a disabled widget takes no key presses.
        form.spnCovariates->setValue(1);
        Type(form.Entry("txtTestMean"), "50");
        Type(form.Entry("txtTestSd"), "10");
        Type(form.Entry("txtSampleSize"), "30");
        Type(form.Entry("txtScore"), "30");
        Type(form.Entry("txtMean1"), "60");
        Type(form.Entry("txtSd1"), "10");
        Type(form.Entry("txtValue1"), "75");
        // Typed without the leading zero on purpose: tests expect this very text back in the
        // report and from the settings.
        Type(form.Entry("txtR1"), "-.5");
    }
    // Keyboard focus belongs to the active window, so tests that read focusWidget() or move by Tab
    // call this first. As in Type, a failed check here does not stop the calling test.
    void ShowAndActivate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    // Qt Test runs this before each test function, so no test sees the boxes, report lines or kept
    // entries of another.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        dialogs = std::make_unique<RecordingDialogs>();
        viewer = std::make_unique<RecordingResultsView>();
    }

    // The whole path from typed entries to the report and its figure, with Compute pressed by
    // Return instead of click().
    void covariatesComputeByKeyboardAppendsTheReport()
    {
        auto form = MakeCovariates();
        ShowAndActivate(*form);
        TypeAgeExample(*form);
        form->cmdCompute->setFocus();
        QTest::keyClick(form->cmdCompute, Qt::Key_Return);

        // On failure the message is the text of the first box that came up. The condition keeps
        // events[0] from being read when there is none, as when the check passes.
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        QCOMPARE(viewer->shown, 1);
        QVERIFY(viewer->caption.rfind("Results viewer: ", 0) == 0);
        // A reference, not a copy: after the second Compute it shows the longer list, which is why
        // the first length is stored as a number below.
        const auto& lines = viewer->lines;
        QVERIFY(Holds(lines, " INPUTS:"));
        QVERIFY(Holds(lines, " Mean of the control sample on the test= 50"));
        QVERIFY(Holds(lines, " Covariate 1, correlation with the test= -.5"));
        QVERIFY(Holds(lines, " Score predicted from the covariates = 42.500"));
        // The score lies below the prediction, 30 - 42.5 = -12.5, hence the minus sign. The
        // degrees of freedom are 30 controls less 1 and less 1 covariate = 28.
        QVERIFY(Holds(lines, " t = -1.346 with 28 degrees of freedom"));
        QVERIFY(Holds(lines, " 95% lower confidence limit on the percentage = 1.54%"));
        QVERIFY(Holds(lines, " 95% upper confidence limit on the percentage = 25.51%"));
        // Entries of covariates not in use are neither checked nor reported.
        QVERIFY(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("Covariate 2") != std::string::npos; }));

        // A second Compute adds a report below a separator.
        const std::size_t first = lines.size();
        QTest::keyClick(form->cmdCompute, Qt::Key_Return);
        // Two reports of equal length and one separator line between them. Counted from 0, the
        // separator is at index `first`, right after the first report.
        QCOMPARE(viewer->lines.size(), 2 * first + 1);
        QCOMPARE(viewer->lines[first], std::string(36, '-'));

        // Each report comes with its figure: the score and the predicted score marked.
        QCOMPARE(viewer->figures.size(), std::size_t{2});
        // The figure is optional and of more than one type; both are checked before std::get,
        // which throws on the wrong type.
        QVERIFY(viewer->figures[0] && std::holds_alternative<DistributionFigure>(*viewer->figures[0]));
        const DistributionFigure& f = std::get<DistributionFigure>(*viewer->figures[0]);
        QCOMPARE(f.score, 30.0);
        QVERIFY(f.predicted && std::abs(*f.predicted - 42.5) < 1e-9);  // 50 + 10 (-0.5) (75 - 60) / 10
        QVERIFY(f.lowerPercent && std::abs(*f.lowerPercent - 1.54) < 0.005);  // as the report rounds it
    }

    // A pair's correlation is enabled only when both its covariates are in use: with two
    // covariates the pair (1, 2) is open, while (1, 3) is closed because covariate 3 is not in
    // use. Zero covariates is a valid number too and closes even the first row.
    void covariatesUnusedEntriesAreDisabled()
    {
        auto form = MakeCovariates();
        form->spnCovariates->setValue(2);
        QVERIFY(form->Entry("txtR2")->isEnabled());
        QVERIFY(form->Entry("txtR12")->isEnabled());
        QVERIFY(!form->Entry("txtMean3")->isEnabled());
        QVERIFY(!form->Entry("txtR13")->isEnabled());
        form->spnCovariates->setValue(0);
        QVERIFY(!form->Entry("txtMean1")->isEnabled());
    }

    // A zero passes the key checks as a digit and is refused only by Compute, which then puts the
    // focus on the entry to correct. The viewer must not come up for a refused entry.
    void covariatesRefusedEntryTakesTheFocus()
    {
        auto form = MakeCovariates();
        ShowAndActivate(*form);
        TypeAgeExample(*form);
        Type(form->Entry("txtSd1"), "0");
        form->cmdCompute->click();
        QCOMPARE(dialogs->Texts(Kind::Warning).size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning)[0]),
                 QStringLiteral("INPUT ERROR\r(  Covariate 1, control SD:  0.000  )\r"
                                "Standard deviations must have a positive value."));
        // This holds only in an active window, hence ShowAndActivate above.
        QCOMPARE(QApplication::focusWidget(), form->Entry("txtSd1"));
        QCOMPARE(viewer->shown, 0);
        QVERIFY(viewer->lines.empty());
    }

    // Two complete covariates are not enough: their own correlation must be entered as well. This
    // window is not shown, since click() works without that and nothing here reads the focus.
    void covariatesMissingPairIsAskedFor()
    {
        auto form = MakeCovariates();
        TypeAgeExample(*form);
        // After TypeAgeExample, which sets the number to 1 and would disable the second row again.
        form->spnCovariates->setValue(2);
        Type(form->Entry("txtMean2"), "12");
        Type(form->Entry("txtSd2"), "3");
        Type(form->Entry("txtValue2"), "10");
        Type(form->Entry("txtR2"), ".4");
        // Emptied explicitly, so the test does not rest on what a new window shows in this entry.
        form->Entry("txtR12")->clear();
        form->cmdCompute->click();
        QCOMPARE(dialogs->Texts(Kind::Warning).size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning)[0]),
                 QStringLiteral("INPUT ERROR\r\r(  Correlation of covariates 1 and 2:  )\r\r"
                                "Data have not been entered in this field."));
        QVERIFY(viewer->lines.empty());
    }

    // The same impossible set as in the window-free test: r1 = .9, r2 = -.9, r12 = .9. Each entry
    // passes its own check, so the refusal comes from the analysis and has to reach the user as a
    // box, with no viewer shown.
    void covariatesInconsistentCorrelationsAreRefused()
    {
        auto form = MakeCovariates();
        TypeAgeExample(*form);
        form->spnCovariates->setValue(2);
        // Replaces the -.5 typed by the age example.
        Type(form->Entry("txtR1"), ".9");
        Type(form->Entry("txtMean2"), "12");
        Type(form->Entry("txtSd2"), "3");
        Type(form->Entry("txtValue2"), "10");
        Type(form->Entry("txtR2"), "-.9");
        Type(form->Entry("txtR12"), ".9");
        form->cmdCompute->click();
        QCOMPARE(dialogs->Texts(Kind::Warning).size(), std::size_t{1});
        const QString box = QString::fromStdString(dialogs->Texts(Kind::Warning)[0]);
        QVERIFY2(box.startsWith("INPUT ERROR\r\r") && box.contains("not positive definite"), qPrintable(box));
        QCOMPARE(viewer->shown, 0);
    }

    void entriesTakeTheWorksheetsKeyChecks()
    {
        auto form = MakeCovariates();
        TNumericEntry* entry = form->Entry("txtTestMean");
        entry->clear();
        QTest::keyClicks(entry, "1a2,5");
        QCOMPARE(entry->text(), QStringLiteral("12.5"));  // the letter refused, the comma a full stop
        // One beep and one warning, in that order, for the letter alone; the comma is changed
        // without any box.
        QCOMPARE(dialogs->Kinds(), (std::vector<Kind>{Kind::Beep, Kind::Warning}));
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning)[0]),
                 QStringLiteral("INPUT ERROR\r\rEnter numeric data only."));
        // Without this, element 0 below would still be the warning about the letter.
        dialogs->Clear();
        // The entry holds 12.5, four characters with the full stop counted. The 3 and the 4 fill
        // it to six, and the 5 is refused.
        QTest::keyClicks(entry, "345");  // the seventh character
        QCOMPARE(entry->text(), QStringLiteral("12.534"));
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning).at(0)),
                 QStringLiteral("Maximum length of input is 6 characters."));
    }

    // Three windows in turn on one settings file: the first computes, the second closes without
    // computing, and the third shows what the second left.
    void entriesAreKeptForTheNextStart()
    {
        {
            // The block destroys this window before the next one is made. It is not closed by
            // close(), so the values have to be kept without that.
            auto form = MakeCovariates();
            TypeAgeExample(*form);
            form->cmdCompute->click();
            QCOMPARE(viewer->shown, 1);
        }
        auto again = MakeCovariates();
        QCOMPARE(again->CovariateCount(), 1);
        QCOMPARE(again->Entry("txtTestMean")->text(), QStringLiteral("50"));
        QCOMPARE(again->Entry("txtR1")->text(), QStringLiteral("-.5"));

        // Closing the window keeps what it shows, checked or not.
        again->spnCovariates->setValue(3);
        // Covariates 2 and 3 have not been filled in by this test, and Compute is not pressed; the
        // new number and score are to be kept all the same.
        Type(again->Entry("txtScore"), "31");
        again->close();
        // The second window still exists here, so its values must have been written by close() and
        // not by its destruction.
        auto third = MakeCovariates();
        QCOMPARE(third->CovariateCount(), 3);
        QCOMPARE(third->Entry("txtScore")->text(), QStringLiteral("31"));
    }

    // An entry with a label of its own takes the label's text as its accessible name. The cells of
    // the covariates' grid have no such label and must name their row themselves.
    void accessibleNamesAreTheLabels()
    {
        auto covariates = MakeCovariates();
        auto power = MakePower();
        // The casts give both pointers the base type, which the braced list needs for its elements
        // to agree.
        for (TfrmAnalysis* form : {static_cast<TfrmAnalysis*>(covariates.get()), static_cast<TfrmAnalysis*>(power.get())}) {
            for (TNumericEntry* entry : form->Entries()) {
                // Labels are found by name: that of txtR35 is lbltxtR35.
                const auto* label = form->findChild<QLabel*>(QStringLiteral("lbl") + entry->objectName());
                // Only a grid cell may lack a label. The pattern allows one digit at the end, so a
                // pair such as txtR35 does not match and must have its label.
                if (label == nullptr) {
                    // The covariates' grid: headings name the row and column, the entry its cell.
                    QVERIFY2(form == covariates.get() &&
                                 QRegularExpression("^txt(Mean|Sd|Value|R)[1-5]$").match(entry->objectName()).hasMatch(),
                             qPrintable(entry->objectName()));
                    // The last character of the name is the covariate's number: txtSd2 must begin
                    // with "Covariate 2, ".
                    QVERIFY2(entry->accessibleName().startsWith(QStringLiteral("Covariate ") + entry->objectName().back() +
                                                                QStringLiteral(", ")),
                             qPrintable(entry->accessibleName()));
                    // The checks below read the label, which is null here.
                    continue;
                }
                // The buddy link is what takes the focus from a label's shortcut key to its entry.
                QCOMPARE(label->buddy(), entry);
                QCOMPARE(entry->accessibleName(), label->text());
            }
        }
        // Full texts for one pair and two grid cells, as the loop checks just the beginning of a
        // cell's name.
        QCOMPARE(covariates->Entry("txtR35")->accessibleName(), QStringLiteral("Correlation of covariates 3 and 5:"));
        QCOMPARE(covariates->Entry("txtSd2")->accessibleName(), QStringLiteral("Covariate 2, control SD:"));
        QCOMPARE(covariates->Entry("txtR4")->accessibleName(), QStringLiteral("Covariate 4, correlation with the test:"));
    }

    // Tab goes along a covariate's row before moving to the next one: mean, SD, value and r of
    // covariate 1, then the mean of covariate 2.
    void tabOrderFollowsTheEntries()
    {
        auto form = MakeCovariates();
        ShowAndActivate(*form);
        // With all five in use, no entry of the grid is disabled and passed over.
        form->spnCovariates->setValue(5);
        form->Entry("txtTestMean")->setFocus();
        const QStringList expected = {"txtTestSd", "txtSampleSize", "txtScore", "spnCovariates", "txtMean1",
                                      "txtSd1",    "txtValue1",     "txtR1",    "txtMean2"};
        for (const QString& name : expected) {
            // Sent to whatever has the focus, so each step starts where the last one ended, and
            // the first wrong stop ends the test.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
    }

    void numberOfCovariatesByKeyboard()
    {
        auto form = MakeCovariates();
        ShowAndActivate(*form);
        form->spnCovariates->setValue(1);
        form->spnCovariates->setFocus();
        QVERIFY(!form->Entry("txtMean2")->isEnabled());
        // The arrow key takes the number from 1 to 2, and the entries must follow the change at
        // once, without Compute.
        QTest::keyClick(form->spnCovariates, Qt::Key_Up);
        QCOMPARE(form->CovariateCount(), 2);
        QVERIFY(form->Entry("txtMean2")->isEnabled());
        QVERIFY(form->Entry("txtR12")->isEnabled());
        // Tab passes over the entries of the covariates not in use.
        form->Entry("txtR2")->setFocus();
        // The rows of covariates 3 to 5 would come next but are disabled, so the focus lands on
        // the pair (1, 2).
        QTest::keyClick(form->Entry("txtR2"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Entry("txtR12"));
        // The other pairs each include a covariate not in use, which leaves Compute as the next
        // stop.
        QTest::keyClick(form->Entry("txtR12"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->cmdCompute);
    }

    void powerComputeAppendsTheReport()
    {
        auto form = MakePower();
        ShowAndActivate(*form);
        // The defaults show because init() made a new folder, which holds no settings file yet.
        QCOMPARE(form->Entry("txtAlpha")->text(), QStringLiteral("0.05"));  // the defaults
        QCOMPARE(form->Entry("txtTargetPower")->text(), QStringLiteral("0.8"));
        Type(form->Entry("txtEffect"), "-2");
        Type(form->Entry("txtControls"), "20");
        // Just above the level of 0.639 at which the power for the drawn individual stops growing,
        // so no number of controls can reach this target.
        Type(form->Entry("txtTargetPower"), ".65");
        form->cmdCompute->setFocus();
        QTest::keyClick(form->cmdCompute, Qt::Key_Return);
        QVERIFY(dialogs->events.empty());
        const auto& lines = viewer->lines;
        QVERIFY(Holds(lines, " Number of controls= 20"));
        QVERIFY(Holds(lines, "   individual drawn from a population at that distance = 0.594"));
        QVERIFY(Holds(lines, "   individual's true score fixed at that distance = 0.758"));
        // The reason is part of the line, and the level it gives must match to three decimals.
        QVERIFY(Holds(lines, "   individual drawn from a population at that distance = not reachable (the power "
                             "levels off at 0.639)"));
        // The figure: power against n with the target and the 20 controls asked about marked,
        // its powers at 20 those of the report.
        QCOMPARE(viewer->figures.size(), std::size_t{1});
        QVERIFY(viewer->figures[0] && std::holds_alternative<PowerFigure>(*viewer->figures[0]));
        const PowerFigure& f = std::get<PowerFigure>(*viewer->figures[0]);
        QCOMPARE(f.target, std::optional<double>(0.65));
        QCOMPARE(f.nGiven, std::optional<int32_t>(20));
        // Empty because the target cannot be reached in this case; there is no number of controls
        // to mark.
        QVERIFY(!f.nRandomCase);
        // Looked up by n, not by position, so the test does not depend on which values of n the
        // curve is drawn at.
        const auto at20 = std::find_if(f.points.begin(), f.points.end(), [](const PowerPoint& p) { return p.n == 20; });
        QVERIFY(at20 != f.points.end());
        // Half a unit of the third decimal: the curve must round to the powers printed in the
        // report.
        QVERIFY(std::abs(at20->randomCase - 0.594) < 0.0005 && std::abs(at20->fixedScore - 0.758) < 0.0005);
    }

    // The entry .6 can be typed, and Compute refuses it. The effect and the controls are valid, so
    // alpha is the only entry at fault.
    void powerRefusesAnAlphaAboveOneHalf()
    {
        auto form = MakePower();
        ShowAndActivate(*form);
        Type(form->Entry("txtAlpha"), ".6");
        Type(form->Entry("txtEffect"), "-2");
        Type(form->Entry("txtControls"), "20");
        form->cmdCompute->click();
        // at() throws if no warning was recorded, where [] would read past the end.
        QCOMPARE(QString::fromStdString(dialogs->Texts(Kind::Warning).at(0)),
                 QStringLiteral("INPUT ERROR\r(  Significance level of the one-tailed test (alpha):  0.600  )\r"
                                "The significance level must be above 0 and at most 0.5."));
        QCOMPARE(QApplication::focusWidget(), form->Entry("txtAlpha"));
        QVERIFY(viewer->lines.empty());
    }
};

// Supplies main() with the application object that widgets need, then runs the private slots. The
// .moc file is included after it because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(AnalysisFormsTest)
#include "AnalysisFormsTest.moc"
