// The Options dialog driven from the keyboard (offscreen platform), its per-user store,
// and its choices driving the report's lines.
//
// Expected report lines: the published worked example (mean 100, SD 15, n 10, score 70:
// 4.44% below, effect size -2.000) and the 30-digit references of
// tests/support/effect_limits_reference.txt for its limits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "CaseOptions.h"
#include "EffectSize.h"
#include "OptionsDialog.h"
#include "OptionsSettings.h"
#include "OutcomeLines.h"

// Every slot builds its own dialog or its own settings file, so no state passes from one to the
// next and they can run singly. The dialog is checked from both sides: through its public widgets,
// and through Options(), which gives the controls back as a ReportOptions.
class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheOptionsItIsGiven_data();
    void showsTheOptionsItIsGiven();
    void accessibleNamesAreTheLabels();
    void keyboardReachesEveryControlInOrder();
    void keyboardChoicesDriveTheReport();
    void drawsOnlyForTheBayesianMethod();
    void settingsRoundTrip();
    void unusableSettingsReadAsDefaults();
};

namespace {

// The seed is no parameter and keeps the ReportOptions default; a test that needs another value
// sets it on the result.
ReportOptions Make(double level, IntervalKind kind, EstimateMethod method, int64_t draws, bool effect, bool sentence)
{
    ReportOptions o;
    o.analysis.levelPercent = level;
    o.analysis.interval = kind;
    o.analysis.method = method;
    o.analysis.draws = draws;
    o.showEffectSize = effect;
    o.showSentence = sentence;
    return o;
}

}  // namespace

// Lets QTest keep a ReportOptions in a data column and QFETCH take it out again. The macro has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(ReportOptions)

void OptionsDialogTest::showsTheOptionsItIsGiven_data()
{
    QTest::addColumn<ReportOptions>("options");
    QTest::newRow("defaults") << ReportOptions{};
    // The draws box is disabled for the classical method, yet the count given here still has to
    // come back from Options().
    QTest::newRow("90% lower, effect size") << Make(90, IntervalKind::Lower, EstimateMethod::Classical, 1000000, true, false);
    // 99.9 is the highest level the settings accept and has a decimal place, so a level box that
    // rounded to whole numbers would fail this row.
    QTest::newRow("99.9% upper, Bayesian, sentence")
        << Make(99.9, IntervalKind::Upper, EstimateMethod::Bayes, 250000, false, true);
    QTest::newRow("50% two-sided, one draw") << Make(50, IntervalKind::TwoSided, EstimateMethod::Bayes, 1, true, true);
}

void OptionsDialogTest::showsTheOptionsItIsGiven()
{
    QFETCH(ReportOptions, options);
    // None of the widgets used in these tests shows the seed, so the comparison also covers that
    // the dialog carries it from its constructor to Options().
    options.analysis.seed = 271828;
    TfrmOptions dialog(options);
    QVERIFY(dialog.Options() == options);
}

void OptionsDialogTest::accessibleNamesAreTheLabels()
{
    TfrmOptions dialog(ReportOptions{});
    // The same order as the expected names compared after the loop.
    const QList<QWidget*> fields = {dialog.spnLevel, dialog.cboInterval, dialog.cboMethod, dialog.spnDraws};
    QStringList names;
    for (QWidget* field : fields) {
        // The label whose buddy the field is.
        QLabel* label = nullptr;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->buddy() == field)
                label = l;
        // QVERIFY2 leaves the test on failure, so a field without a label stops here, before the
        // null pointer is used.
        QVERIFY2(label, qPrintable(field->objectName()));
        // text() returns a copy, so removing the ampersand does not touch the label: "&Method:" is
        // compared as "Method:".
        QCOMPARE(field->accessibleName(), label->text().remove(QLatin1Char('&')));
        QVERIFY(label->text().contains(QLatin1Char('&')));  // a mnemonic
        names << field->accessibleName();
    }
    QCOMPARE(names, QStringList({"Confidence level:", "Limits:", "Method:", "Draws (Bayesian):"}));
    QCOMPARE(dialog.chkEffectSize->accessibleName(), QStringLiteral("Report the effect size"));
    QCOMPARE(dialog.chkSentence->accessibleName(), QStringLiteral("Report a sentence to quote"));
}

void OptionsDialogTest::keyboardReachesEveryControlInOrder()
{
    // The Bayesian method is chosen because Tab skips disabled widgets: with the classical method
    // spnDraws would drop out of the order below.
    TfrmOptions dialog(Make(95, IntervalKind::TwoSided, EstimateMethod::Bayes, 1000, false, false));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.spnLevel->setFocus();
    // The focus may arrive only after some events have been handled, so this retries. The cast
    // gives both sides of the comparison the same type.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.spnLevel));
    const QList<QWidget*> order = {dialog.cboInterval, dialog.cboMethod, dialog.spnDraws, dialog.chkEffectSize,
                                   dialog.chkSentence};
    for (QWidget* next : order) {
        // The key goes to whichever widget has the focus now, so each step starts from the result
        // of the one before and the first wrong stop ends the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Alt + mnemonic goes to the labelled field.
    QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.cboMethod));
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.spnLevel));
}

void OptionsDialogTest::keyboardChoicesDriveTheReport()
{
    TfrmOptions dialog(ReportOptions{});
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Level 90 typed over the selected text; "one-sided upper" two rows down; the effect
    // size ticked with the space bar; Enter accepts.
    dialog.spnLevel->setFocus();
    // Without the selection the digits would be inserted into the number already shown instead of
    // replacing it.
    dialog.spnLevel->selectAll();
    QTest::keyClicks(dialog.spnLevel, "90");
    // Tab leaves the field, and that is the latest point at which a spin box turns typed text into
    // its value.
    QTest::keyClick(dialog.spnLevel, Qt::Key_Tab);
    QTest::keyClick(dialog.cboInterval, Qt::Key_Down);
    QTest::keyClick(dialog.cboInterval, Qt::Key_Down);
    dialog.chkEffectSize->setFocus();
    QTest::keyClick(dialog.chkEffectSize, Qt::Key_Space);
    // A check box does not act on Return, so the key passes up to the dialog, which presses its
    // default button.
    QTest::keyClick(dialog.chkEffectSize, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const ReportOptions chosen = dialog.Options();
    QCOMPARE(chosen.analysis.levelPercent, 90.0);
    QVERIFY(chosen.analysis.interval == IntervalKind::Upper);
    QVERIFY(chosen.showEffectSize);
    QVERIFY(!chosen.showSentence);

    // The report is built from the options read out of the dialog, not from a hand-made set, so a
    // control wired to the wrong field shows up in the lines below.
    const Checked<CaseAnalysis> a = AnalyseCase(100, 15, 10, 70, chosen.analysis, 1);
    // A refused analysis has no value to dereference, so this comes first and prints the reason.
    QVERIFY2(a.ok(), a.refusal.c_str());
    const std::vector<std::string> lines = OutcomeReportLines(*a.value, chosen);
    // One-sided 90% upper = two-sided 80% upper: 10.87% (30-digit reference 10.8696);
    // the effect-size limit -1.233 (reference -1.23350).
    const std::vector<std::string> expected = {
        " Estimated percentage of normal population falling below individual's score = 4.44%",
        " 90% one-sided upper confidence limit on the percentage = 10.87%",
        "",
        " Effect size of the individual's score (z) = -2.000",
        " 90% one-sided upper confidence limit on the effect size = -1.233",
        ""};
    // The effect size is (70 - 100) / 15 = -2.000. The sentence box was left unticked, so nothing
    // follows the blank line that closes the effect-size block.
    QCOMPARE(lines, expected);

    // Cancel keeps nothing: Escape rejects.
    TfrmOptions second(chosen);
    second.show();
    second.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    QTest::keyClick(second.spnLevel, Qt::Key_Escape);
    QCOMPARE(second.result(), int(QDialog::Rejected));
}

// Row 0 of cboMethod is the classical method and row 1 the Bayesian one. The draws box has to
// follow the choice in both directions, and also start out right for the default method before any
// change is signalled.
void OptionsDialogTest::drawsOnlyForTheBayesianMethod()
{
    TfrmOptions dialog(ReportOptions{});
    QVERIFY(!dialog.spnDraws->isEnabled());
    dialog.cboMethod->setCurrentIndex(1);
    QVERIFY(dialog.spnDraws->isEnabled());
    QVERIFY(dialog.Options().analysis.method == EstimateMethod::Bayes);
    dialog.cboMethod->setCurrentIndex(0);
    QVERIFY(!dialog.spnDraws->isEnabled());
}

void OptionsDialogTest::settingsRoundTrip()
{
    // A temporary folder with explicit INI paths keeps the test away from the settings of the user
    // who runs it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    ReportOptions saved = Make(99.9, IntervalKind::Lower, EstimateMethod::Bayes, 123456, true, true);
    // The largest 32-bit unsigned number. Stored by way of a signed int it would come back as -1,
    // so this checks the full range of the seed.
    saved.analysis.seed = 4294967295u;
    {
        // The inner scope ends this object, whose destructor writes pending changes to the file,
        // before a second one opens the same path.
        QSettings settings(path, QSettings::IniFormat);
        SaveReportOptions(settings, saved);
    }
    QSettings settings(path, QSettings::IniFormat);
    QVERIFY(LoadReportOptions(settings) == saved);

    // No such file exists, so every key is missing, and the result has to equal a default
    // ReportOptions.
    QSettings empty(dir.filePath(QStringLiteral("none.ini")), QSettings::IniFormat);
    QVERIFY(LoadReportOptions(empty) == ReportOptions{});
}

// Each key is judged by itself: four unusable values fall back to their defaults while the one
// usable value beside them is kept.
void OptionsDialogTest::unusableSettingsReadAsDefaults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("bad.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Options"));
    settings.setValue(QStringLiteral("level"), 99.95);          // above 99.9
    settings.setValue(QStringLiteral("interval"), "sideways");  // no such kind
    settings.setValue(QStringLiteral("method"), "bayes");       // usable: kept
    settings.setValue(QStringLiteral("draws"), 0);              // below 1
    settings.setValue(QStringLiteral("seed"), "-5");            // not an unsigned number
    // The group has to be closed before loading, because an open group would put "Options/" in
    // front of the keys the loader looks up.
    settings.endGroup();
    ReportOptions expected;
    expected.analysis.method = EstimateMethod::Bayes;
    QVERIFY(LoadReportOptions(settings) == expected);
}

// Creates the QApplication the widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
