// The windows' controls' scores (offscreen platform): the worksheet's Options item and the
// covariates window's button open the controls dialog (a recorder answers for it), its
// file and columns or pasted scores fill the entries with the statistics to full
// precision, the normative data file keeps them as typed entries, and the next report adds
// the controls' lines while the filled entries stand; a bad cell or too few controls is a
// warning that leaves the entries as they were. The real dialog: its columns listed from
// the file's header, its answer, and QtDialogs showing it modally.
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "ControlsFile.h"
#include "ControlsMomentsReference.h"
#include "CovariatesForm.h"
#include "NormativeDataFile.h"
#include "PowerForm.h"
#include "AnalysisForm.h"
#include "WorksheetSession.h"
#include "ui/ControlsDialog.h"
#include "ui/QtDialogs.h"
#include "ui/RecordingResultsView.h"

using Kind = RecordingDialogs::Kind;
using controls_reference::MomentsCase;

namespace {

// At an entry near 1E9 neighbouring doubles lie 2^-23 (about 1.2e-7) apart, so two steps allow an
// error of roughly 2.4e-7 there, and far less for small values. A fixed tolerance could not suit
// both.
constexpr int AllowedUlps = 2;

const MomentsCase& OffsetSet()
{
    for (const MomentsCase& c : controls_reference::MomentsCases)
        if (std::string(c.name) == "offset 1e9, spread 0.1")
            return c;
    // qFatal ends the program and does not return, so the function needs no value after the loop.
    // A renamed reference set stops the run here.
    qFatal("no offset set");
}

// The offset set as memory, speed and age, memory empty where i % 7 == 3 and speed where
// i % 11 == 5 (the reference's gaps), with a byte-order mark, CR LF and a text column.
std::string ControlsText()
{
    // The reference columns are 0 memory, 1 speed, 2 age. They hold 200 values each, as the 171
    // used and 29 skipped rows of the memory test add up to.
    const auto& set = OffsetSet().columns;
    std::string text = "\xEF\xBB\xBFid,memory,remark,speed,age\r\n";
    for (std::size_t i = 0; i < set[0].size(); ++i) {
        // Seventeen significant digits let a double come back unchanged from its text, so any
        // difference from the reference arises after the file is written. Row 3 has i % 7 == 3 and
        // starts "c3,," with no memory score.
        text += "c" + std::to_string(i) + "," + (i % 7 == 3 ? "" : QByteArray::number(set[0][i], 'g', 17).toStdString());
        // Every fourth remark holds a comma inside quotes, which would shift speed and age by one
        // column if the reader split on it. The other remarks are empty, and as no test uses that
        // column they must not cause a row to be skipped.
        text += i % 4 == 0 ? ",\"late, tired\"," : ",,";
        text += (i % 11 == 5 ? "" : QByteArray::number(set[1][i], 'g', 17).toStdString()) + "," +
                QByteArray::number(set[2][i], 'g', 17).toStdString() + "\r\n";
    }
    return text;
}

// Binary mode keeps the bytes as they are on disk, so that trailing blanks and line ends count in
// the comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// from_chars ignores the locale and stops at the first character that does not fit, so the end
// pointer is checked as well. An empty or malformed entry gives a warning and the value read so
// far, 0 if none; it is the caller's comparison that then fails.
double Read(const QString& entry)
{
    const std::string text = entry.toStdString();
    double x = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    if (error != std::errc() || end != text.data() + text.size())
        qWarning("not a number: %s", text.c_str());
    return x;
}

// Whether a and b are at most AllowedUlps doubles apart.
bool WithinUlps(double a, double b, int ulps)
{
    // Maps a double to an integer that grows with it, so that the difference of two integers
    // counts the doubles between them. Positive bit patterns already rise in order; negative ones
    // run backwards and are mirrored. Both zeros become 0, and the smallest negative double
    // becomes -1, right next to them.
    const auto ordered = [](double x) {
        std::int64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t ia = ordered(a), ib = ordered(b);
    return (ia > ib ? ia - ib : ib - ia) <= ulps;
}

bool Holds(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

}  // namespace

// QObject must stay the first base, as moc requires. The session base supplies folder, dialogs,
// viewer and form. A test of the worksheet calls Start, sets dialogs->controlsAnswer and then
// triggers the menu item, in that order, because the recorder answers at once instead of waiting
// for a user.
class ControlsWindowsTest : public QObject, public WorksheetSession {
    Q_OBJECT

private:
    std::string controlsPath_;

    // The stream is a temporary, closed at the end of its statement, so the whole text is on disk
    // before the path is returned. Binary mode keeps CR LF and the byte-order mark; a file of the
    // same name is replaced.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder->filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // QVERIFY leaves the function with a plain return, so this helper has to be void, and a failed
    // wait ends Start but not the test that called it.
    void Start()
    {
        BuildWindows();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Slots count from 1: mean, standard deviation, number of controls, the individual's score.
    // Key clicks pass through the entry's own typing rules, unlike setText, so the text must be
    // one a user could type.
    void Type(int slot, const QString& text)
    {
        form->txtInput(slot)->clear();
        QTest::keyClicks(form->txtInput(slot), text);
    }
    void Compute() { QTest::mouseClick(form->cmdCompute, Qt::LeftButton); }
    std::string DataFile() const { return DataFilePath(folder->path().toStdString()).string(); }

private slots:
    // On Unix the application object takes the locale from the environment, and it exists before
    // this slot runs. Going back to "C" afterwards keeps the point as the C library's decimal
    // sign.
    void initTestCase() { std::setlocale(LC_ALL, "C"); }
    void init()
    {
        QVERIFY(OpenSession());
        // Written anew for every test, and after OpenSession, since Write needs the session's
        // folder.
        controlsPath_ = Write("controls.csv", ControlsText());
    }
    void cleanup() { CloseSession(); }

    void worksheetTakesAControlsFile()
    {
        Start();
        QVERIFY(form->mnuControls != nullptr);
        QCOMPARE(form->mnuControls->text(), QStringLiteral("&Controls' scores..."));
        // The fields are the file, the score columns, the covariates' columns as one text, and the
        // pasted text. An empty pasted text goes with a file, and an empty file with pasted
        // scores.
        dialogs->controlsAnswer = ControlsAnswer{controlsPath_, {"memory"}, "", ""};
        form->mnuControls->trigger();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        const ControlsRequest& request = dialogs->controlsRequests.at(0);
        QCOMPARE(request.columnLabels, std::vector<std::string>{"Column of the test's scores:"});
        QVERIFY(request.memberColumnsLabel.empty());
        QVERIFY(request.pasteAllowed);

        // The entries hold the statistics to full precision.
        const MomentsCase& exact = controls_reference::FileWithGapsXOnly;
        QVERIFY2(WithinUlps(Read(form->txtInput(1)->text()), exact.mean[0], AllowedUlps),
                 qPrintable(form->txtInput(1)->text()));
        QVERIFY2(WithinUlps(Read(form->txtInput(2)->text()), exact.sd[0], AllowedUlps),
                 qPrintable(form->txtInput(2)->text()));
        QCOMPARE(form->txtInput(3)->text(), QString::number(exact.n));
        QVERIFY(form->txtInput(1)->text().size() > 6);  // longer than typing allows

        // The score is not one of the filled entries, so typing it must leave the controls' lines
        // standing. Compare the test below, where slot 2 is retyped.
        Type(4, QStringLiteral("999999"));
        Compute();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        const std::string report = viewer->Text();
        QVERIFY2(Holds(report, " Mean of the control or normative sample= " + form->txtInput(1)->text().toStdString() +
                                   "\n"),
                 report.c_str());
        // Memory is empty in rows 3, 10, ..., 199, which makes 29 of the 200, and leaves 171. The
        // gaps in speed do not count here, as that column was not asked for.
        QVERIFY2(Holds(report, "\nControls from " + controlsPath_ + ": 171 used, 29 skipped (an empty cell in a column "
                                                                    "used)\nW test of normality, memory: W = "),
                 report.c_str());
        // The data file keeps the entries as typed ones.
        QCOMPARE(QString::fromStdString(ReadAll(DataFile())),
                 form->txtInput(1)->text() + " " + form->txtInput(2)->text() + " 171 999999     ");
        // Start-up reads them back as it reads any typed entry: six significant digits.
        const StoredEntries stored = LoadStoredEntries(DataFile(), 3);
        QCOMPARE(stored.texts.size(), std::size_t(3));
        // The stored texts count from 0 and the slots from 1. The expected text is the full entry
        // put through the same formatting, so a mean with many digits comes back as the shorter
        // 1E9.
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(stored.texts[slot - 1], FormatStoredValue(Read(form->txtInput(slot)->text())));
        QCOMPARE(stored.texts[0], std::string("1E9"));
    }

    // Retyping one filled entry is enough to drop the controls' lines, since the statistics in the
    // window are then no longer those of the file.
    void anEditedEntryEndsTheControlsLines()
    {
        Start();
        dialogs->controlsAnswer = ControlsAnswer{controlsPath_, {"memory"}, "", ""};
        form->mnuControls->trigger();
        Type(2, QStringLiteral("0.1"));
        Type(4, QStringLiteral("999999"));
        Compute();
        // A visible viewer shows that a report was made, so the missing lines below are not just
        // the result of a refused Compute.
        QVERIFY(viewer->isVisible());
        QVERIFY(!Holds(viewer->Text(), "Controls from"));
    }

    void worksheetTakesPastedScores()
    {
        Start();
        // The first line is no number and is taken as the column's name, which the normality line
        // then shows. The scores 1, 2 and 4 give the mean 7/3 and the standard deviation
        // sqrt(((4/3)^2 + (1/3)^2 + (5/3)^2) / 2) = 1.5275...; the blank line counts as one
        // skipped control, the final line end as none.
        dialogs->controlsAnswer = ControlsAnswer{"", {""}, "", "Memory\r\n1\r\n2\r\n\r\n4\r\n"};
        form->mnuControls->trigger();
        QCOMPARE(form->txtInput(1)->text(), QStringLiteral("2.3333333333333335"));
        QCOMPARE(form->txtInput(2)->text(), QStringLiteral("1.5275252316519468"));
        QCOMPARE(form->txtInput(3)->text(), QStringLiteral("3"));
        Type(4, QStringLiteral("1"));
        Compute();
        QVERIFY2(Holds(viewer->Text(), "\nControls from pasted scores: 3 used, 1 skipped (an empty cell in a column "
                                       "used)\nW test of normality, Memory: W = "),
                 viewer->Text().c_str());
    }

    void refusalsLeaveTheEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("warning");  // after the file's path and ": "
        QTest::newRow("not a number") << "id,memory\r\na,100\r\nb,1O1\r\n"
                                      << "memory" << "line 3, column memory: not a number (got 1O1)";
        // The blank line is skipped as an empty cell, which leaves n = 1, below the minimum of 2.
        QTest::newRow("one control") << "memory\n5\n\n"
                                     << "memory" << "too few controls: n: must be a whole number from 2 to 2147483647 (got 1)";
        QTest::newRow("no such column") << "memory\n5\n6\n" << "speed" << "the header has no column speed";
    }

    void refusalsLeaveTheEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, column);
        QFETCH(QString, warning);
        const std::string path = Write("bad.csv", file.toStdString());
        Start();
        // A typed mean and an empty standard deviation show whether a refused file changed
        // anything: the first must survive and the second must stay empty, so a partial fill would
        // be noticed too.
        Type(1, QStringLiteral("100"));
        dialogs->controlsAnswer = ControlsAnswer{path, {column.toStdString()}, "", ""};
        form->mnuControls->trigger();
        // The extra parentheses keep the preprocessor from taking the comma between the braces as
        // one between macro arguments.
        QCOMPARE(dialogs->Kinds(), (std::vector<Kind>{Kind::ChooseControls, Kind::Warning}));
        QCOMPARE(QString::fromStdString(dialogs->events[1].text), QString::fromStdString(path) + ": " + warning);
        QCOMPARE(form->txtInput(1)->text(), QStringLiteral("100"));
        QCOMPARE(form->txtInput(2)->text(), QString());
    }

    // With controlsAnswer left unset the recorder answers as a cancelled dialog does. The question
    // itself is still recorded, but no warning follows it.
    void cancelledDialogChangesNothing()
    {
        Start();
        Type(1, QStringLiteral("100"));
        form->mnuControls->trigger();
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        QCOMPARE(form->txtInput(1)->text(), QStringLiteral("100"));
        QCOMPARE(form->txtInput(3)->text(), QString());
    }

    void covariatesWindowTakesAControlsFile()
    {
        RecordingResultsView results;
        TfrmCovariates window(*dialogs, folder->filePath("settings.ini"));
        window.SetResultsViewer(&results);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.cmdControls != nullptr);
        // The test's score is the middle column of the reference set, and the covariates are the
        // first and third. The blank after the comma must not become part of the name "age".
        dialogs->controlsAnswer = ControlsAnswer{controlsPath_, {"speed"}, "memory, age", ""};
        QTest::mouseClick(window.cmdControls, Qt::LeftButton);
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        QCOMPARE(dialogs->controlsRequests.at(0).memberColumnsLabel, std::string("Columns of the covariates' scores, comma between:"));
        QCOMPARE(window.CovariateCount(), 2);
        const MomentsCase& e = controls_reference::FileWithGapsThree;  // memory, speed, age
        // Covariate 1 is memory and covariate 2 is age, in the order they were named. The
        // correlations lie row by row in a 3 by 3 table: r[3] is speed with memory, r[5] speed
        // with age, r[2] memory with age.
        const std::vector<std::pair<const char*, double>> expected = {
            {"txtTestMean", e.mean[1]}, {"txtTestSd", e.sd[1]},     {"txtMean1", e.mean[0]},
            {"txtSd1", e.sd[0]},        {"txtR1", e.r[1 * 3 + 0]},  {"txtMean2", e.mean[2]},
            {"txtSd2", e.sd[2]},        {"txtR2", e.r[1 * 3 + 2]},  {"txtR12", e.r[0 * 3 + 2]}};
        for (const auto& [name, value] : expected)
            QVERIFY2(WithinUlps(Read(window.Entry(name)->text()), value, AllowedUlps),
                     qPrintable(QStringLiteral("%1 %2").arg(name, window.Entry(name)->text())));
        QCOMPARE(window.Entry("txtSampleSize")->text(), QString::number(e.n));
        QCOMPARE(window.Entry("txtValue1")->text(), QString());  // the individual's, still to type

        for (const auto& [name, text] : {std::pair{"txtScore", "-300000000.25"}, std::pair{"txtValue1", "1000000000"},
                                         std::pair{"txtValue2", "50.5"}})
            window.Entry(name)->setText(QString::fromLatin1(text));
        QTest::mouseClick(window.cmdCompute, Qt::LeftButton);
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        const auto& lines = results.lines;
        // A row is dropped if any of the three columns is empty: 29 gaps in memory and 18 in
        // speed, with rows 38, 115 and 192 in both, make 29 + 18 - 3 = 44, and 200 - 44 = 156.
        QVERIFY(std::find(lines.begin(), lines.end(),
                          "Controls from " + controlsPath_ + ": 156 used, 44 skipped (an empty cell in a column used)") !=
                lines.end());
        // One normality line is due for each column used, the covariates' included. rfind from
        // position 0 tests for a prefix.
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("W test of normality, ", 0) == 0; }),
                 3);
    }

    // The window of two tasks, laid out from its description: two columns, no pasting.
    void twoTasksWindowTakesTwoColumns()
    {
        const Analysis* difference = FindAnalysis("difference");
        QVERIFY(difference != nullptr);
        TfrmAnalysis window(*dialogs, *difference, folder->filePath("settings.ini"));
        QVERIFY(window.cmdControls != nullptr);
        // The order of the names decides the tasks: memory fills the entries of X and speed those
        // of Y.
        dialogs->controlsAnswer = ControlsAnswer{controlsPath_, {"memory", "speed"}, "", ""};
        QTest::mouseClick(window.cmdControls, Qt::LeftButton);
        QCOMPARE(dialogs->Kinds(), std::vector<Kind>{Kind::ChooseControls});
        const ControlsRequest& request = dialogs->controlsRequests.at(0);
        QCOMPARE(request.columnLabels.size(), std::size_t(2));
        QVERIFY(!request.pasteAllowed);
        // This reference leaves out rows with a gap in either column. Its r is a 2 by 2 table, so
        // r[1] is the correlation of memory with speed.
        const MomentsCase& e = controls_reference::FileWithGaps;  // memory, speed
        for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
                 {"txtMeanX", e.mean[0]}, {"txtSdX", e.sd[0]}, {"txtMeanY", e.mean[1]}, {"txtSdY", e.sd[1]},
                 {"txtR", e.r[1]}})
            QVERIFY2(WithinUlps(Read(window.Entry(name)->text()), value, AllowedUlps),
                     qPrintable(QStringLiteral("%1 %2").arg(name, window.Entry(name)->text())));
        QCOMPARE(window.Entry("txtControls")->text(), QString::number(e.n));
        QCOMPARE(window.Entry("txtScoreX")->text(), QString());
    }

    void powerWindowTakesNoControls()
    {
        TfrmPower window(*dialogs, folder->filePath("settings.ini"));
        // The button's pointer is null in a window that does not offer controls, so code that
        // handles these windows alike has to test it first.
        QVERIFY(window.cmdControls == nullptr);
    }

    // ---- the real dialog ----

    void dialogListsTheFilesColumns()
    {
        const ControlsRequest request{"Score allowing for covariates", {"Column of the test's scores:"},
                                      "Columns of the covariates' scores, comma between:", true};
        ControlsDialog dialog(request);
        QCOMPARE(dialog.cboColumns.size(), std::size_t(1));
        QVERIFY(dialog.txtMemberColumns != nullptr && dialog.rdoPasted != nullptr);
        QVERIFY(dialog.rdoFile->isChecked());
        QVERIFY(!dialog.txtPasted->isEnabled());
        dialog.txtFile->setText(QString::fromStdString(controlsPath_));
        // The test asks for the listing itself and so does not depend on which signals setText
        // sends.
        dialog.ListColumns();
        QStringList items;
        for (int i = 0; i < dialog.cboColumns[0]->count(); ++i)
            items << dialog.cboColumns[0]->itemText(i);
        // A first item of plain "id" shows that the byte-order mark was taken off the header. The
        // text column is listed as well, as the names come from the header alone.
        QCOMPARE(items, (QStringList{"id", "memory", "remark", "speed", "age"}));
        QCOMPARE(dialog.cboColumns[0]->currentText(), QString());  // waits for a choice
        // Index 3 is speed, counting id as 0.
        dialog.cboColumns[0]->setCurrentIndex(3);
        dialog.txtMemberColumns->setText(QStringLiteral("memory,age"));
        ControlsAnswer answer = dialog.Answer();
        QCOMPARE(answer.file, controlsPath_);
        QCOMPARE(answer.columns, std::vector<std::string>{"speed"});
        QCOMPARE(answer.memberColumns, std::string("memory,age"));
        QVERIFY(answer.pasted.empty());

        // Pasted scores instead: the file's widgets are unavailable and the answer has no file.
        dialog.rdoPasted->setChecked(true);
        QVERIFY(!dialog.txtFile->isEnabled() && !dialog.cboColumns[0]->isEnabled());
        QVERIFY(dialog.txtPasted->isEnabled());
        dialog.txtPasted->setPlainText(QStringLiteral("1\n2\n3"));
        // The path is still in the disabled file entry; the radio button decides which source goes
        // into the answer.
        answer = dialog.Answer();
        QVERIFY(answer.file.empty());
        QCOMPARE(answer.pasted, std::string("1\n2\n3"));
    }

    void qtDialogsShowTheDialogModally()
    {
        const ControlsRequest request{"Single case", {"Column of the test's scores:"}, "", true};
        QtDialogs boxes;
        bool seen = false;
        // ChooseControls blocks until the dialog closes, so the clicks must be queued before the
        // call. The timer fires inside the dialog's own event loop, when it is the active modal
        // widget.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<ControlsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            seen = true;
            // An empty label for the covariates' columns means the dialog has no entry for them,
            // and the pointer is null.
            QVERIFY(dialog->txtMemberColumns == nullptr);
            dialog->txtFile->setText(QString::fromStdString(controlsPath_));
            dialog->cboColumns[0]->setCurrentText(QStringLiteral("memory"));
            dialog->buttons->button(QDialogButtonBox::Ok)->click();
        });
        const std::optional<ControlsAnswer> answer = boxes.ChooseControls(request);
        QVERIFY(seen);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->file, controlsPath_);
        QCOMPARE(answer->columns, std::vector<std::string>{"memory"});

        // The second round presses Cancel, and the answer must then be empty rather than hold
        // blank fields.
        QTimer::singleShot(0, this, [] {
            if (auto* dialog = qobject_cast<ControlsDialog*>(QApplication::activeModalWidget()))
                dialog->buttons->button(QDialogButtonBox::Cancel)->click();
        });
        QVERIFY(!boxes.ChooseControls(request).has_value());
    }
};

// The macro creates the QApplication that the widgets need and runs the private slots. As the
// class is declared in a .cpp file, moc's output has to be included after it.
QTEST_MAIN(ControlsWindowsTest)
#include "ControlsWindowsTest.moc"
