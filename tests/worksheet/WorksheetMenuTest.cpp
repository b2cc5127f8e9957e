// The worksheet's menu bar driven from the keyboard (offscreen platform), with the real
// worksheet and the real results viewer wired as the start-up block wires them: the Options
// dialog shaping the worksheet's report and kept per user, the analysis windows opened from
// the Analysis menu appending their reports to the one viewer, and the windows taking turns
// with the viewer. Boxes and the printer are recorders; the settings go to a temporary INI
// file.
//
// Expected numbers, all published worked examples rounded to the report's decimals:
//   100, 15, 10, 70: t = -1.9069, one-tailed p 0.04445 (two-tailed 0.0889), 4.4449% below,
//     95% limits 0.1024% and 18.8375%, 90% limits 0.1912% and 14.8126%, effect size -2.000
//     with 95% limits -3.0833 and -0.8839;
//   100, 15, 20, 70: t = -1.952, p = 0.033 / 0.066, 3.29% below, limits 0.29% and 11.07%;
//   one covariate (n 30, test 50 / 10, age 60 / 10, individual 75 scoring 30, r = -0.5):
//     predicted 42.5, percentage limits 1.54% and 25.51%;
//   power at alpha 0.05 and a deficit of 2 SDs with 20 controls: 0.594, fixed score 0.758.
// and one 30-digit reference of tests/support/CovariatePowerReferences.h (three covariates
// at 90%), made by tests/support/covariate_power_references.py.
#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "CovariatesForm.h"
#include "OptionsDialog.h"
#include "OptionsSettings.h"
#include "PowerForm.h"
#include "Settings.h"
#include "TemplateForm.h"
#include "WorksheetSession.h"
#include "results/TemplateResults.h"
#include "support/CovariatePowerReferences.h"
#include "tests/results/Recorders.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"

namespace {

using Lines = std::vector<std::string>;

QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The report's first lines up to the significance test's first line, as the report's
// layout fixes them (title, references, inputs), for the worksheet's four entries.
Lines ReportHead(const char* mean, const char* sd, const char* n, const char* score)
{
    Lines lines = {"", std::string(ProgramTitle), "",
                   " THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPERS:", ""};
    for (std::size_t i = 0; i < 3; ++i)
        lines.emplace_back(CitationLines[i]);
    lines.emplace_back("");
    for (std::size_t i = 3; i < 5; ++i)
        lines.emplace_back(CitationLines[i]);
    lines.insert(lines.end(), {
        "", "", " INPUTS:",
        std::string(" Mean of the control or normative sample= ") + mean,
        std::string(" Standard deviation for the normative sample= ") + sd,
        std::string(" Sample size of the normative sample= ") + n,
        std::string(" Individual's test score= ") + score,
        "", "", " OUTPUTS:",
        " Significance test (Morvane & Tisdry[1998]) on difference between individual's score and control",
    });
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// 100, 15, 10, 70 up to the estimated percentage (published: t = -1.9069, p = 0.04445,
// 4.4449% below).
const Lines Head10 = Concat({ReportHead("100", "15", "10", "70"),
                             {" sample: t = -1.907", " One-tailed probability = 0.044",
                              " Two-tailed probability = 0.089", "",
                              " Estimated percentage of normal population falling below individual's score = 4.44%"}});

// Today's report for 100, 15, 20, 70, as it has always been printed.
const Lines Report20 = Concat({ReportHead("100", "15", "20", "70"),
                               {" sample: t = -1.952", " One-tailed probability = 0.033",
                                " Two-tailed probability = 0.066", "",
                                " Estimated percentage of normal population falling below individual's score = 3.29%",
                                " 95% lower confidence limit on the percentage = 0.29%",
                                " 95% upper confidence limit on the percentage = 11.07%", ""}});

Lines ViewerLines(const TfrmTemplateResults& viewer)
{
    Lines lines;
    for (const QString& line : Q(viewer.Text()).split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();  // the last line's break
    return lines;
}

bool Holds(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The percentage as the reports print it: two decimals.
std::string Percent(long double value)
{
    return QString::number(static_cast<double>(value), 'f', 2).toStdString() + "%";
}

std::string Three(long double value)
{
    return QString::number(static_cast<double>(value), 'f', 3).toStdString();
}

}  // namespace

class WorksheetMenuTest : public QObject, WorksheetSession {
    Q_OBJECT

private:
    QString SettingsFile() const { return folder->filePath("settings.ini"); }

    // As the start-up block does it: the worksheet, then the viewer hidden, wired both ways.
    void Start()
    {
        BuildWindows(SettingsFile());
        Activate(*form);
    }
    static void Activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    void Type(const char* mean, const char* sd, const char* n, const char* score)
    {
        const char* texts[] = {mean, sd, n, score};
        for (int slot = 1; slot <= 4; ++slot) {
            form->txtInput(slot)->clear();
            QTest::keyClicks(form->txtInput(slot), QString::fromLatin1(texts[slot - 1]));
        }
    }
    void Compute()
    {
        form->cmdCompute->setFocus();
        QTest::keyClick(form->cmdCompute, Qt::Key_Return);
    }
    // Alt + the menu's mnemonic opens it; the item's mnemonic then runs it.
    void ChooseFromMenu(Qt::Key menuKey, QMenu* menu, Qt::Key itemKey)
    {
        // The offscreen platform gives the activation back to no window when a dialog
        // closes: do what the window system does on a real display.
        if (!form->isActiveWindow()) {
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
        QTest::keyClick(form.get(), menuKey, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        QTest::keyClick(menu, itemKey);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
    // Options... from the keyboard; the dialog opens over the worksheet.
    TfrmOptions* OpenOptions()
    {
        ChooseFromMenu(Qt::Key_O, form->mnuOptions, Qt::Key_O);
        TfrmOptions* dialog = form->OptionsDialog();
        if (dialog == nullptr || !dialog->isVisible())
            return nullptr;
        // The offscreen platform does not hand the activation to a window as it opens: do
        // what the window system does on a real display.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            return nullptr;
        return dialog;
    }
    // Types the level over the selected level and presses Return (OK).
    void ChooseLevel(TfrmOptions* dialog, const char* level)
    {
        QVERIFY(dialog != nullptr);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->spnLevel));
        dialog->spnLevel->selectAll();
        QTest::keyClicks(dialog->spnLevel, level);
        QTest::keyClick(dialog->spnLevel, Qt::Key_Return);
        QTRY_VERIFY(form->OptionsDialog() == nullptr);
    }
    // An analysis window just opened from the menu, activated as the window system does.
    static bool Activated(QWidget* window)
    {
        if (window == nullptr || !window->isVisible())
            return false;
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    void ReturnToWorksheet()
    {
        viewer->cmdReturn->setFocus();
        QTest::keyClick(viewer->cmdReturn, Qt::Key_Return);
        QVERIFY(!viewer->isVisible());
        QVERIFY(form->isVisible());
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

private slots:
    void initTestCase()
    {
        // The report's numbers are checked with a full stop as the decimal separator.
        std::setlocale(LC_ALL, "C");
    }
    void init() { QVERIFY(OpenSession()); }
    void cleanup() { CloseSession(); }

    // ---- the menu bar ----

    void menusAndItemsHaveMnemonicsAndNames()
    {
        Start();
        QCOMPARE(form->mnuMain->actions().size(), 2);
        QCOMPARE(form->mnuAnalysis->title(), QStringLiteral("&Analysis"));
        QCOMPARE(form->mnuOptions->title(), QStringLiteral("&Options"));
        QStringList items;
        for (QAction* a : form->mnuAnalysis->actions())
            items << a->text();
        QCOMPARE(items, QStringList({"&Single case against a control sample", "Score allowing for &covariates...",
                                     "&Power and number of controls...", "&Difference between two tasks..."}));
        QCOMPARE(form->mnuReportOptions->text(), QStringLiteral("&Options..."));
        QVERIFY(form->mnuSingleCase->isChecked());

        // What a screen reader reads: a menu bar holding the two menus by their plain names.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->mnuMain);
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->role(), QAccessible::MenuBar);
        QCOMPARE(bar->childCount(), 2);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Analysis"));
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Options"));

        // The menu bar takes no place in the tab order: Tab from the last button goes back
        // to the first entry.
        form->ExitBtn->setFocus();
        QTest::keyClick(form->ExitBtn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(1)));
        // The fit to the screen counts the bar: the whole sheet stays below it, unscrolled.
        const QWidget* sheet = form->findChild<QWidget*>("controls");
        QVERIFY(sheet != nullptr);
        QVERIFY(sheet->geometry().top() >= form->mnuMain->geometry().bottom());
        QCOMPARE(sheet->size(), TfrmTemplate::DesignedSize);
        QCOMPARE(form->height(), TfrmTemplate::DesignedSize.height() + form->mnuMain->height());
    }

    void menusOpenFromTheKeyboard()
    {
        Start();
        form->txtInput(2)->setFocus();
        QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(form->mnuAnalysis));
        // Right moves to the next menu, Escape closes the menus and gives the entry back
        // its focus.
        QTest::keyClick(form->mnuAnalysis, Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(form->mnuOptions));
        QTest::keyClick(form->mnuOptions, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        // One more Escape leaves the bar itself.
        if (QApplication::focusWidget() == form->mnuMain)
            QTest::keyClick(form->mnuMain, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->txtInput(2)));
        // This worksheet's own item keeps it checked and in front.
        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_S);
        QVERIFY(form->mnuSingleCase->isChecked());
        QVERIFY(form->isVisible());
    }

    // ---- the Options dialog and the worksheet's report ----

    void defaultOptionsGiveTodaysReport()
    {
        Start();
        QVERIFY(form->Options() == ReportOptions{});
        Type("100", "15", "20", "70");
        Compute();
        QVERIFY(dialogs->events.empty());
        QCOMPARE(ViewerLines(*viewer), Report20);
    }

    void optionsDialogDrivesTheReport()
    {
        Start();
        // The dialog opens with the level selected, ready to be typed over.
        TfrmOptions* first = OpenOptions();
        QVERIFY(first != nullptr);
        const QLineEdit* levelText = first->spnLevel->findChild<QLineEdit*>();
        QVERIFY(levelText != nullptr);
        QCOMPARE(levelText->selectedText(), QStringLiteral("95.0"));
        // Level 90 chosen from the keyboard: the published 90% lines.
        ChooseLevel(first, "90");
        QCOMPARE(form->Options().analysis.levelPercent, 90.0);
        Type("100", "15", "10", "70");
        Compute();
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        QVERIFY(viewer->isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(ViewerLines(*viewer), Concat({Head10,
                                               {" 90% lower confidence limit on the percentage = 0.19%",
                                                " 90% upper confidence limit on the percentage = 14.81%", ""}}));

        // Back to 95% and the effect size ticked: the published effect-size lines follow.
        ReturnToWorksheet();
        TfrmOptions* dialog = OpenOptions();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->spnLevel->value(), 90.0);  // the dialog shows the options in force
        dialog->chkEffectSize->setFocus();
        QTest::keyClick(dialog->chkEffectSize, Qt::Key_Space);
        dialog->spnLevel->setFocus();
        ChooseLevel(dialog, "95");
        viewer->cmdClearResultsClick();
        Compute();
        QCOMPARE(ViewerLines(*viewer), Concat({Head10,
                                               {" 95% lower confidence limit on the percentage = 0.10%",
                                                " 95% upper confidence limit on the percentage = 18.84%", "",
                                                " Effect size of the individual's score (z) = -2.000",
                                                " 95% confidence limits on the effect size = -3.083 to -0.884", ""}}));

        // Cancel (Escape) changes nothing.
        ReturnToWorksheet();
        dialog = OpenOptions();
        QVERIFY(dialog != nullptr);
        QTest::keyClick(dialog->spnLevel, Qt::Key_Escape);
        QTRY_VERIFY(form->OptionsDialog() == nullptr);
        QCOMPARE(form->Options().analysis.levelPercent, 95.0);
        QVERIFY(form->Options().showEffectSize);

        // The effect size unticked again: the defaults give today's report, byte for byte.
        dialog = OpenOptions();
        QVERIFY(dialog != nullptr);
        dialog->chkEffectSize->setFocus();
        QTest::keyClick(dialog->chkEffectSize, Qt::Key_Space);
        QTest::keyClick(dialog->chkEffectSize, Qt::Key_Return);
        QTRY_VERIFY(form->OptionsDialog() == nullptr);
        QVERIFY(form->Options() == ReportOptions{});
        viewer->cmdClearResultsClick();
        Type("100", "15", "20", "70");
        Compute();
        QCOMPARE(ViewerLines(*viewer), Report20);
    }

    void optionsAreKeptForTheNextStart()
    {
        Start();
        ChooseLevel(OpenOptions(), "99");
        {
            QSettings settings(SettingsFile(), QSettings::IniFormat);
            QCOMPARE(LoadReportOptions(settings).analysis.levelPercent, 99.0);
        }
        // A new worksheet on the same settings starts with them and reports with them
        // (published 99% limits 0.0268% and 28.1328%).
        viewer.reset();
        form.reset();
        Start();
        QCOMPARE(form->Options().analysis.levelPercent, 99.0);
        Type("100", "15", "10", "70");
        Compute();
        QCOMPARE(ViewerLines(*viewer), Concat({Head10,
                                               {" 99% lower confidence limit on the percentage = 0.03%",
                                                " 99% upper confidence limit on the percentage = 28.13%", ""}}));
    }

    // The Bayesian estimate runs under the wait cursor: it is on when the analysis is done
    // and the report is being put together, and gone once Compute has ended.
    void bayesianRunUnderTheWaitCursor()
    {
        RecordingResultsView recorder;
        form = std::make_unique<TfrmTemplate>(*dialogs, folder->path().toStdString(), nullptr, SettingsFile());
        form->SetResultsViewer(&recorder);
        Activate(*form);
        ReportOptions options;
        options.analysis.method = EstimateMethod::Bayes;
        options.analysis.draws = 200000;
        form->SetOptions(options);
        bool waitCursorOn = false;
        recorder.whileAsked = [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            waitCursorOn = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        };
        Type("100", "15", "10", "70");
        Compute();
        QVERIFY(dialogs->events.empty());
        QVERIFY(waitCursorOn);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(recorder.shown, 1);
        const Lines& lines = recorder.lines;
        const std::size_t at = Head10.size() - 1;  // the estimated percentage's line
        QVERIFY(lines.size() > at + 3);
        QCOMPARE(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at)),
                 Lines(Head10.begin(), Head10.begin() + static_cast<std::ptrdiff_t>(at)));
        QVERIFY(lines[at].rfind(" Estimated percentage of normal population falling below individual's score = ", 0) == 0);
        QVERIFY(lines[at + 1].rfind(" 95% lower credible limit on the percentage = ", 0) == 0);
        QVERIFY(lines[at + 2].rfind(" 95% upper credible limit on the percentage = ", 0) == 0);
        QCOMPARE(lines[at + 3],
                 std::string(" (Bayesian estimate, flat prior: posterior mean and quantiles of 200000 draws, seed 314159)"));
        // The posterior upper limit converges to the classical one (18.8375%, published);
        // the Monte Carlo error at 200000 draws is about 0.07 points.
        const std::string upper = lines[at + 2].substr(lines[at + 2].find("= ") + 2);
        const double value = std::stod(upper.substr(0, upper.size() - 1));
        QVERIFY2(std::fabs(value - 18.8375) < 0.3, upper.c_str());
    }

    // ---- the analysis windows ----

    void covariatesWindowFromTheMenuAppendsToTheViewer()
    {
        Start();
        Type("100", "15", "20", "70");
        Compute();
        const std::size_t first = ViewerLines(*viewer).size();
        ReturnToWorksheet();

        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_C);
        TfrmCovariates* window = form->CovariatesWindow();
        QVERIFY(window != nullptr);
        QVERIFY(Activated(window));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Entry("txtTestMean")));
        // The worksheet stays beneath it.
        QVERIFY(form->isVisible());

        // The age example, typed field after field with Tab.
        window->spnCovariates->setValue(1);
        const char* texts[] = {"50", "10", "30", "30"};
        for (const char* text : texts) {
            QWidget* field = QApplication::focusWidget();
            static_cast<QLineEdit*>(field)->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->spnCovariates));
        QTest::keyClick(window->spnCovariates, Qt::Key_Tab);
        for (const char* text : {"60", "10", "75", "-.5"}) {
            QWidget* field = QApplication::focusWidget();
            static_cast<QLineEdit*>(field)->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        window->cmdCompute->setFocus();
        QTest::keyClick(window->cmdCompute, Qt::Key_Return);
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());

        // The viewer in place of both windows, the report below the worksheet's.
        QVERIFY(viewer->isVisible());
        QVERIFY(!window->isVisible());
        QVERIFY(!form->isVisible());
        Lines lines = ViewerLines(*viewer);
        QVERIFY(lines.size() > first + 1);
        QCOMPARE(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first)), Report20);
        QCOMPARE(lines[first], std::string(36, '-'));
        QVERIFY(Holds(lines, " Score predicted from the covariates = 42.500"));
        QVERIFY(Holds(lines, " 95% lower confidence limit on the percentage = 1.54%"));
        QVERIFY(Holds(lines, " 95% upper confidence limit on the percentage = 25.51%"));

        // Return to Worksheet brings the main worksheet back, not the covariates window.
        ReturnToWorksheet();
        QVERIFY(!window->isVisible());

        // The level from the Options: three covariates at 90% (30-digit reference).
        ChooseLevel(OpenOptions(), "90");
        const CovariateReference* ref = nullptr;
        for (const CovariateReference& r : CovariateReferences)
            if (std::string(r.name) == "random 6, k = 3, n = 15")
                ref = &r;
        QVERIFY(ref != nullptr);
        QCOMPARE(ref->levelPercent, 90.0);
        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_C);
        QCOMPARE(form->CovariatesWindow(), window);  // the same window, its entries kept
        QCOMPARE(window->Entry("txtMean1")->text(), QStringLiteral("60"));
        window->spnCovariates->setValue(3);
        auto set = [&](const char* name, double value) {
            TNumericEntry* entry = window->Entry(name);
            QVERIFY(entry != nullptr);
            entry->clear();
            QTest::keyClicks(entry, QString::number(value));
        };
        set("txtTestMean", ref->testMean);
        set("txtTestSd", ref->testSd);
        set("txtSampleSize", ref->n);
        set("txtScore", ref->score);
        for (int j = 0; j < 3; ++j) {
            const Covariate& c = ref->covariates[static_cast<std::size_t>(j)];
            const std::string k = std::to_string(j + 1);
            set(("txtMean" + k).c_str(), c.mean);
            set(("txtSd" + k).c_str(), c.sd);
            set(("txtValue" + k).c_str(), c.value);
            set(("txtR" + k).c_str(), c.rWithTest);
        }
        for (const CovariatePairCorrelation& p : ref->pairs)
            set(("txtR" + std::to_string(p.first) + std::to_string(p.second)).c_str(), p.r);
        viewer->cmdClearResultsClick();
        window->cmdCompute->setFocus();
        QTest::keyClick(window->cmdCompute, Qt::Key_Return);
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        lines = ViewerLines(*viewer);
        QVERIFY(Holds(lines, " 90% lower confidence limit on the percentage = " + Percent(ref->lower_pct)));
        QVERIFY(Holds(lines, " 90% upper confidence limit on the percentage = " + Percent(ref->upper_pct)));
        QVERIFY(Holds(lines, " 90% confidence limits on the effect size = " + Three(ref->effect_lower) + " to " +
                                 Three(ref->effect_upper)));
    }

    void powerWindowFromTheMenuAppendsToTheViewer()
    {
        Start();
        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_P);
        TfrmPower* window = form->PowerWindow();
        QVERIFY(Activated(window));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Entry("txtAlpha")));
        window->Entry("txtEffect")->clear();
        QTest::keyClicks(window->Entry("txtEffect"), "-2");
        window->Entry("txtControls")->clear();
        QTest::keyClicks(window->Entry("txtControls"), "20");
        window->cmdCompute->setFocus();
        QTest::keyClick(window->cmdCompute, Qt::Key_Return);
        QVERIFY2(dialogs->events.empty(), dialogs->events.empty() ? "" : dialogs->events[0].text.c_str());
        QVERIFY(viewer->isVisible());
        QVERIFY(!window->isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(viewer->windowTitle(), "Results viewer: " + Q(ProgramTitle));
        const Lines lines = ViewerLines(*viewer);
        QVERIFY(Holds(lines, "   individual drawn from a population at that distance = 0.594"));
        QVERIFY(Holds(lines, "   individual's true score fixed at that distance = 0.758"));

        // Close returns to the worksheet, which was never left.
        ReturnToWorksheet();
        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_P);
        QVERIFY(window->isVisible());
        QVERIFY(form->isVisible());
        window->cmdClose->setFocus();
        QTest::keyClick(window->cmdClose, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QVERIFY(form->isVisible());
    }

    // The worksheet's own Compute puts the viewer in place of an open analysis window too.
    void worksheetComputeHidesAnOpenAnalysisWindow()
    {
        Start();
        ChooseFromMenu(Qt::Key_A, form->mnuAnalysis, Qt::Key_P);
        QVERIFY(form->PowerWindow()->isVisible());
        Activate(*form);
        Type("100", "15", "20", "70");
        Compute();
        QVERIFY(viewer->isVisible());
        QVERIFY(!form->isVisible());
        QVERIFY(!form->PowerWindow()->isVisible());
        QCOMPARE(ViewerLines(*viewer), Report20);
    }
};

QTEST_MAIN(WorksheetMenuTest)
#include "WorksheetMenuTest.moc"
