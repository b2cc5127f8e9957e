// The worksheet window, driven as the user drives it (offscreen platform): typing into
// the entries, start-up with and without a saved data file, Clear Data, Exit, the notes
// box and the description. Boxes and the beep go to a recorder.
#include <clocale>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QTimer>
#include <QtTest>

#include "Metrics_Papers.h"
#include "NormativeDataFile.h"
#include "ui/BoxFocusRoundTrip.h"
#include "ui/RecordingDialogs.h"
#include "ui/RecordingResultsView.h"
#include "Settings.h"
#include "TemplateForm.h"

using Kind = RecordingDialogs::Kind;

namespace {

// The two carriage returns are part of the expected text. The tests compare the whole string, so a
// changed line break in the box's message fails them just as a changed word does.
const QString KeyRefusedText = QStringLiteral("INPUT ERROR\r\rEnter numeric data only.");
const QString LengthText = QStringLiteral("Maximum length of input is 6 characters.");

// The saved line after a Compute with 100, 15, 20 and 70: 17 characters.
const std::string SavedLine = "100 15 20 70     ";

// Filters the recorder's events down to the texts of one kind of box and turns them into Qt
// strings, so that a whole list can go into one QCOMPARE. Comparing the list also checks the
// count: a box shown twice gives two entries and fails against a one-element list.
QStringList Texts(const RecordingDialogs& d, Kind kind)
{
    QStringList list;
    for (const std::string& t : d.Texts(kind))
        list << QString::fromStdString(t);
    return list;
}

// Gives the kinds in the order they were recorded, as ints, so that one comparison checks which
// events came, how many, and in what sequence. A beep after its warning would fail, where a check
// by kind alone would pass.
QList<int> Kinds(const RecordingDialogs& d)
{
    QList<int> list;
    for (Kind k : d.Kinds())
        list << static_cast<int>(k);
    return list;
}

// Binary mode keeps line ends and trailing blanks exactly as they are on disk. A file that cannot
// be opened gives an empty string and no exception, so a comparison with non-empty content fails
// plainly.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the slots ending in
// _data, which supply the rows for the slot of the same name. The usual order within a test is
// WriteDataFile, CreateForm, ShowForm, then the input and the checks on the form and the recorder.
class TemplateFormTest : public QObject {
    Q_OBJECT

private:
    // The form is built on the recorder and on this folder's path, so both have to outlive it.
    // Members are destroyed in reverse order of declaration, which gives the same sequence as
    // cleanup: form, recorder, folder.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<TfrmTemplate> form;

    std::string FilePath() const { return DataFilePath(folder->path().toStdString()).string(); }
    // Has to run before CreateForm when a test wants saved data, because the form reads the file
    // while it is being constructed. Binary mode lets a row such as "1\n2\r\n3" reach the disk
    // byte for byte.
    void WriteDataFile(const std::string& content)
    {
        std::ofstream out(FilePath(), std::ios::binary);
        out << content;
    }
    // Constructing the form is already a program start as far as the data file goes: the entries
    // are filled here, before any window is shown. Tests that look only at texts or properties can
    // therefore leave ShowForm out.
    void CreateForm() { form = std::make_unique<TfrmTemplate>(*dialogs, folder->path().toStdString()); }
    // Keyboard focus belongs to the active window, so checks on focusWidget() need this wait. When
    // the wait fails, QVERIFY records the failure and returns from this helper only; the calling
    // test goes on.
    void ShowForm()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Slots are numbered from 1, and all eight are read, including 5 to 8, which stay hidden. A
    // stray value in a hidden entry therefore shows up in the comparisons too.
    QStringList EntryTexts() const
    {
        QStringList list;
        for (int slot = 1; slot <= 8; ++slot)
            list << form->txtInput(slot)->text();
        return list;
    }

private slots:
    // Runs before every test and before every data row, so each one starts with an empty folder
    // and an empty recorder. A file saved by one row cannot be loaded by the next.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        dialogs = std::make_unique<RecordingDialogs>();
    }
    // Runs after a failed test as well. The explicit order matters for the same reason as the
    // order of the members: the form goes first, while its recorder and folder still exist.
    void cleanup()
    {
        form.reset();
        dialogs.reset();
        folder.reset();
    }

    // ---- typing ----

    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("refusals");  // beep + "Enter numeric data only." per refused key
        // The key filter's table: comma -> full stop; digits, minus and full stop pass.
        QTest::newRow("comma becomes full stop") << "1,5" << "1.5" << 0;
        QTest::newRow("minus and point pass") << "-.25" << "-.25" << 0;
        QTest::newRow("letter refused") << "12a" << "12" << 1;
        // Of the four keys in "+1 2", the plus and the blank are refused and 1 and 2 stay, which
        // gives "12" and two refusals.
        QTest::newRow("plus and space refused") << "+1 2" << "12" << 2;
        // The letter e is refused although the program itself can put an exponent into an entry
        // when it reloads a large value. The filter applies to keys, not to text set by the
        // program.
        QTest::newRow("exponent refused") << "1e5" << "15" << 1;
    }
    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, refusals);
        CreateForm();
        ShowForm();
        // Sends one press and release per character. A recorded box returns at once, so the keys
        // after a refused one still arrive in the same run.
        QTest::keyClicks(form->txtInput(1), keys);
        QCOMPARE(form->txtInput(1)->text(), shown);
        QList<int> expected;
        // Each refusal adds a beep followed by a warning; two refusals expect beep, warning, beep,
        // warning. With no refusals the list stays empty, which also proves that accepted keys
        // raise no box.
        for (int i = 0; i < refusals; ++i)
            expected << static_cast<int>(Kind::Beep) << static_cast<int>(Kind::Warning);
        QCOMPARE(Kinds(*dialogs), expected);
        for (const QString& text : Texts(*dialogs, Kind::Warning))
            QCOMPARE(text, KeyRefusedText);
    }

    // Escape is handled like a letter that does not belong: it neither clears the entry nor closes
    // the window, and the text set beforehand stays.
    void escapeBeepsAndWarns()
    {
        CreateForm();
        ShowForm();
        form->txtInput(2)->setText("15");
        QTest::keyClick(form->txtInput(2), Qt::Key_Escape);
        QCOMPARE(form->txtInput(2)->text(), QStringLiteral("15"));
        QCOMPARE(Kinds(*dialogs), (QList<int>{int(Kind::Beep), int(Kind::Warning)}));
        QCOMPARE(Texts(*dialogs, Kind::Warning).value(0), KeyRefusedText);
    }

    void seventhCharacterIsCut_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");  // first six characters of the seven
        QTest::newRow("typed at the end") << "123456" << 6 << "7" << "123456";
        // Typing 7 in front of 123456 makes 7123456. The cut keeps the first six, 712345, so the
        // character lost is the old last digit and not the one just typed.
        QTest::newRow("typed at the front") << "123456" << 0 << "7" << "712345";
    }
    void seventhCharacterIsCut()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        CreateForm();
        ShowForm();
        TNumericEntry* entry = form->txtInput(4);
        entry->setText(before);
        entry->setCursorPosition(cursor);
        QString shownDuringBox;
        bool roundTrip = false;
        // The hook runs while the box counts as open, the only moment at which the uncut text can
        // be seen. It is called for other events too, hence the test for Warning; without it the
        // beep would also start a focus trip.
        dialogs->whileOpen = [&](const RecordingDialogs::Event& e) {
            if (e.kind != Kind::Warning)
                return;
            shownDuringBox = entry->text();
            roundTrip = FocusRoundTrip(entry, BoxFocus::Window);
        };
        QTest::keyClicks(entry, typed);
        QVERIFY(roundTrip);
        QCOMPARE(Kinds(*dialogs), (QList<int>{int(Kind::Beep), int(Kind::Warning)}));
        QCOMPARE(Texts(*dialogs, Kind::Warning).value(0), LengthText);
        QCOMPARE(shownDuringBox.length(), 7);  // the seventh character is visible meanwhile
        // ... and the box is to leave the field in view: its rectangle on the screen.
        const std::optional<ScreenArea> keepClear = dialogs->events.at(1).keepClear;
        // Event 0 is the beep and event 1 the warning, as the comparison of kinds above has
        // established. This check has to come before the arrows below, since reading an empty
        // optional is undefined.
        QVERIFY(keepClear.has_value());
        // The entry's own position is relative to its parent, so its top left corner is mapped to
        // screen coordinates before it is compared with the area handed to the box.
        QCOMPARE(QRect(keepClear->left, keepClear->top, keepClear->width, keepClear->height),
                 QRect(entry->mapToGlobal(QPoint(0, 0)), entry->size()));
        QCOMPARE(entry->text(), after);
        // After the cut the whole remaining text is selected, so the next key typed replaces it
        // instead of meeting the length limit again.
        QCOMPARE(entry->selectedText(), after);
    }

    // A refused key leaves the entry as it was: text, caret and selection, also after the
    // focus has really left the window for the box and come back (a recorder box never
    // takes the focus, so a stand-in window or popup does it while the box is "open").
    void refusedKeyLeavesTextCaretAndSelection_data()
    {
        QTest::addColumn<int>("box");  // BoxFocus
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selectFrom");    // caret position when nothing is selected
        QTest::addColumn<int>("selectLength");  // 0: nothing selected
        QTest::addColumn<QString>("next");      // typed after OK
        QTest::addColumn<QString>("result");
        // The enum travels through the data table as an int, a type QFETCH already knows, and is
        // turned back with BoxFocus(box) in the test.
        const int window = int(BoxFocus::Window), popup = int(BoxFocus::Popup);
        QTest::newRow("box window, caret at the end") << window << "12" << 2 << 0 << "3" << "123";
        QTest::newRow("popup, caret at the end") << popup << "12" << 2 << 0 << "3" << "123";
        QTest::newRow("box window, caret inside") << window << "12" << 1 << 0 << "3" << "132";
        // Selecting two characters from position 1 of "1234" marks "23". If the selection survives
        // the box, typing 9 replaces it and gives "194"; if it were lost, the 9 would be inserted
        // and the text would have five characters.
        QTest::newRow("box window, part selected") << window << "1234" << 1 << 2 << "9" << "194";
        QTest::newRow("popup, part selected") << popup << "1234" << 1 << 2 << "9" << "194";
    }
    void refusedKeyLeavesTextCaretAndSelection()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, next);
        QFETCH(QString, result);
        CreateForm();
        ShowForm();
        TNumericEntry* entry = form->txtInput(1);
        // A click focuses the entry without selecting its content, so the keys that follow are
        // added one after another.
        QTest::mouseClick(entry, Qt::LeftButton);
        QTest::keyClicks(entry, typed);
        if (selectLength > 0)
            entry->setSelection(selectFrom, selectLength);
        else
            entry->setCursorPosition(selectFrom);
        // Read back from the entry instead of taken from the row, because a selection puts the
        // caret at its end: from 1 with length 2, the caret stands at 3.
        const int caret = entry->cursorPosition();
        const QString selected = entry->selectedText();

        // Created only after the click has given the entry its focus, so the log holds nothing but
        // the trip made for the box.
        FocusReasonLog focus(entry);
        bool roundTrip = false;
        dialogs->whileOpen = [&](const RecordingDialogs::Event& e) {
            if (e.kind == Kind::Warning)
                roundTrip = FocusRoundTrip(entry, BoxFocus(box));
        };
        QTest::keyClick(entry, 'a');
        QVERIFY(roundTrip);
        const Qt::FocusReason reason = BoxFocus(box) == BoxFocus::Popup ? Qt::PopupFocusReason
                                                                        : Qt::ActiveWindowFocusReason;
        // One focus loss and one return, each with the reason that fits the row, prove that the
        // focus did leave in the intended way. Otherwise the checks below could pass without
        // testing anything.
        QCOMPARE(focus.out, QList<Qt::FocusReason>{reason});
        QCOMPARE(focus.in, QList<Qt::FocusReason>{reason});
        QCOMPARE(Texts(*dialogs, Kind::Warning), QStringList{KeyRefusedText});

        QCOMPARE(QApplication::focusWidget(), entry);
        QCOMPARE(entry->text(), typed);
        QCOMPARE(entry->cursorPosition(), caret);
        QCOMPARE(entry->selectedText(), selected);
        // Typing on shows that the caret and selection really take effect, beyond being reported
        // correctly.
        QTest::keyClicks(entry, next);
        QCOMPARE(entry->text(), result);
    }

    // Return or Enter on a focused button presses it, as Space does.
    void returnOrEnterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        for (const char* button : {"cmdCompute", "btnclearData", "ExitBtn"}) {
            QTest::addRow("%s, Return", button) << QString::fromLatin1(button) << int(Qt::Key_Return);
            QTest::addRow("%s, Enter", button) << QString::fromLatin1(button) << int(Qt::Key_Enter);
        }
    }
    // Qt presses a push button on Space, but on Return or Enter only when it is a default or
    // auto-default button, so this behaviour needs a test of its own. The saved line fills slots 1
    // to 3 and the typed 70 the score, so that Compute has four values to work with.
    void returnOrEnterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        WriteDataFile(SavedLine);
        CreateForm();
        RecordingResultsView view;
        form->SetResultsViewer(&view);
        ShowForm();
        QTest::keyClicks(form->txtInput(4), "70");
        auto* pressed = form->findChild<QPushButton*>(button);
        // findChild looks the button up by object name and returns null when there is none.
        // Stopping here keeps the lines below from using a null pointer.
        QVERIFY(pressed);
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key(key));
        // Each button is recognised by its effect. For Compute, a count of exactly 1 also rules
        // out that one key press triggers it twice.
        if (button == "cmdCompute") {
            QCOMPARE(view.shown, 1);
            QVERIFY(!view.lines.empty());
        } else if (button == "btnclearData") {
            QCOMPARE(EntryTexts(), QStringList(8, QString()));
        } else {
            QCOMPARE(Texts(*dialogs, Kind::Confirm), QStringList{"Exit from program?"});
        }
    }

    void handlerErrorGoesToTheErrorBox()
    {
        // A box that fails inside the key handler must not take the program down.
        CreateForm();
        ShowForm();
        // Makes the recorder's warning box throw with this text. The same text must then turn up
        // in an error box, and the refused "a" must not have slipped into the entry.
        dialogs->warningThrows = "box failed";
        QTest::keyClicks(form->txtInput(1), "a");
        QCOMPARE(Texts(*dialogs, Kind::Error), QStringList{"box failed"});
        QCOMPARE(form->txtInput(1)->text(), QString());
        QVERIFY(form->isVisible());
    }

    // ---- start-up ----

    void firstStartWithoutFile()
    {
        CreateForm();
        ShowForm();
        QCOMPARE(form->windowTitle(), QString::fromUtf8(ProgramTitle.data(), qsizetype(ProgramTitle.size())));
        for (int slot = 1; slot <= 8; ++slot) {
            QCOMPARE(form->txtInput(slot)->text(), QString());
            QCOMPARE(form->txtInput(slot)->isVisible(), slot <= 4);
            QCOMPARE(form->Label(slot)->isVisible(), slot <= 4);
        }
        QVERIFY(dialogs->events.empty());
        // With nothing loaded, the user starts at the first entry. When saved data fills slots 1
        // to 3, the focus goes to the score in slot 4 instead.
        QCOMPARE(QApplication::focusWidget(), form->txtInput(1));
    }

    void startWithSavedData()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        // Slots 1-3 come back; the score is not read back.
        QCOMPARE(EntryTexts(), (QStringList{"100", "15", "20", "", "", "", "", ""}));
        QVERIFY(dialogs->events.empty());
        QCOMPARE(QApplication::focusWidget(), form->txtInput(4));
    }

    void reloadedTexts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("reloaded");
        QTest::addColumn<QString>("error");
        // "%1.6g" with a short exponent; missing values read as 0.
        QTest::newRow("typed forms") << "15.50 .5 20 " << QStringList{"15.5", "0.5", "20"} << "";
        // Six significant digits turn 1234567 into 1.23457E6, with no plus sign or leading zero in
        // the exponent. At nine characters it is longer than the typing limit of six, which does
        // not cut a reloaded value.
        QTest::newRow("exponent form") << "1 1 1234567 " << QStringList{"1", "1", "1.23457E6"} << "";
        // An empty file is not the same as no file: here the three entries show 0, while a start
        // without a file leaves them blank.
        QTest::newRow("empty file") << "" << QStringList{"0", "0", "0"} << "";
        QTest::newRow("one value") << "100" << QStringList{"100", "0", "0"} << "";
        QTest::newRow("line breaks") << "1\n2\r\n3" << QStringList{"1", "2", "3"} << "";
        QTest::newRow("lone minus") << "- 15 20 " << QStringList{"", "", ""} << "Invalid numeric input";
        // The value before the bad one stays: 100 is shown, "1,5" raises the error, and slots 2
        // and 3 remain empty although 20 would be readable. In the row above, the first value is
        // the bad one, so nothing is filled in.
        QTest::newRow("comma") << "100 1,5 20 " << QStringList{"100", "", ""} << "Invalid numeric input";
    }
    void reloadedTexts()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, reloaded);
        QFETCH(QString, error);
        WriteDataFile(content.toStdString());
        CreateForm();
        ShowForm();
        QCOMPARE(EntryTexts().mid(0, 3), reloaded);
        QCOMPARE(Texts(*dialogs, Kind::Error), error.isEmpty() ? QStringList{} : QStringList{error});
        for (int slot = 1; slot <= 8; ++slot)
            QCOMPARE(form->txtInput(slot)->isVisible(), slot <= 4);
    }

    void reloadedTextKeepsTheFullStopInACommaLocale()
    {
        // The entries accept only "."; a comma would make the next Compute refuse the value.
        const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        // The current locale name was copied into a string first, because a later setlocale call
        // may overwrite the buffer it returns. If the German locale cannot be set, setlocale
        // returns null and changes nothing, so leaving the test here needs no restoring.
        QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), "de_DE.UTF-8 is missing (scripts/setup.sh makes it)");
        WriteDataFile("15.50 2 20 ");
        CreateForm();
        // The reload happened in the constructor, so the comma locale has done its work by now.
        // Restoring it before the comparison matters: a failing QCOMPARE returns at once and would
        // leave the comma locale on for the tests that follow.
        std::setlocale(LC_NUMERIC, saved.c_str());
        QCOMPARE(form->txtInput(1)->text(), QStringLiteral("15.5"));
    }

    void hostileDataFileNeverStopsStartUp_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("directory");
        // A fixed seed yields the same bytes on every run, since the standard defines the
        // generator's sequence, so a failing row can be repeated.
        std::mt19937 random(20261215);
        QByteArray noise(1 << 20, '\0');
        for (char& c : noise)
            c = static_cast<char>(random() & 0xFF);
        QTest::newRow("random bytes, 1 MiB") << noise << false;
        QTest::newRow("zeros, 1 MiB") << QByteArray(1 << 20, '\0') << false;
        QTest::newRow("200-digit value") << QByteArray(200, '9') << false;
        QTest::newRow("huge exponent") << QByteArray("1E99999 2 3") << false;
        QTest::newRow("control bytes") << QByteArray("\x1b\x7f\xff\xfe 1") << false;
        // A folder with the data file's name makes the path exist without being a readable file, a
        // different failure from bad content.
        QTest::newRow("directory in its place") << QByteArray() << true;
    }
    void hostileDataFileNeverStopsStartUp()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, directory);
        if (directory)
            QVERIFY(QDir().mkpath(QString::fromStdString(FilePath())));
        else
            WriteDataFile(content.toStdString());
        CreateForm();
        ShowForm();
        // At most one error box, and the four slots are there to type into.
        QVERIFY(Texts(*dialogs, Kind::Error).size() <= 1);
        QVERIFY(Texts(*dialogs, Kind::Warning).isEmpty());
        for (int slot = 1; slot <= 8; ++slot)
            QCOMPARE(form->txtInput(slot)->isVisible(), slot <= 4);
        // Typing through the key filter shows that the score entry still works after a bad load,
        // which its visibility alone would not prove.
        QTest::keyClicks(form->txtInput(4), "70");
        QVERIFY(form->txtInput(4)->text().endsWith("70"));
    }

    // ---- saving (called by Compute) ----

    void saveWritesWhatReadsBack()
    {
        CreateForm();
        // setText passes by the key filter, so texts that could not be typed, such as "1 5" with
        // its blank, can reach the save.
        const char* typed[] = {"1 5", "-", "20", "70"};
        for (int slot = 1; slot <= 4; ++slot)
            form->txtInput(slot)->setText(typed[slot - 1]);
        form->SaveCurrentData();
        // Blanks left out of "1 5"; the digit-less "-" (read as 0 by the parser) as 0.
        QCOMPARE(QString::fromStdString(ReadAll(FilePath())), QStringLiteral("15 0 20 70     "));
        // A second form on the same folder stands for the next program start. It loads in its
        // constructor and needs no window. Both forms report to the same recorder, so the last
        // check covers the save and the reload.
        TfrmTemplate second(*dialogs, folder->path().toStdString());
        QCOMPARE(second.txtInput(1)->text(), QStringLiteral("15"));
        QCOMPARE(second.txtInput(2)->text(), QStringLiteral("0"));
        QCOMPARE(second.txtInput(3)->text(), QStringLiteral("20"));
        QVERIFY(dialogs->events.empty());
    }

    void failedSaveKeepsTheOldFile()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        form->txtInput(4)->setText("99");
        // The form has loaded the file by now; only the coming save meets the read-only state. On
        // Unix a process running as root is not held back by permission bits, so the tests belong
        // under an ordinary user.
        QVERIFY(QFile::setPermissions(QString::fromStdString(FilePath()), QFile::ReadOwner));  // read-only
        // Only a DataFileError passes here; no exception, or one of another type, fails the test.
        // The file must then still hold the complete old line, not an emptied or half-written one.
        QVERIFY_THROWS_EXCEPTION(DataFileError, form->SaveCurrentData());
        QCOMPARE(ReadAll(FilePath()), SavedLine);
    }

    // ---- commands ----

    void clearDataEmptiesAllAndDeletesTheFile()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        form->txtInput(4)->setText("70");
        form->memoComments->setPlainText("first case");
        QTest::mouseClick(form->btnclearData, Qt::LeftButton);
        QCOMPARE(EntryTexts(), QStringList(8, QString()));
        QCOMPARE(form->memoComments->toPlainText(), QString());
        QVERIFY(!QFile::exists(QString::fromStdString(FilePath())));
        // Clearing sends the user back to the first entry, ready for a new case.
        QCOMPARE(QApplication::focusWidget(), form->txtInput(1));
        QVERIFY(dialogs->events.empty());  // no question asked
        // The next start shows empty entries.
        TfrmTemplate next(*dialogs, folder->path().toStdString());
        QCOMPARE(next.txtInput(1)->text(), QString());
    }

    void exitAnsweredNoChangesNothing()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        form->txtInput(4)->setText("70");
        // Has to be set before the click, because the recorder answers the question during the
        // click itself.
        dialogs->confirmAnswer = false;
        QTest::mouseClick(form->ExitBtn, Qt::LeftButton);
        QCOMPARE(Texts(*dialogs, Kind::Confirm), QStringList{"Exit from program?"});
        QCOMPARE(EntryTexts(), (QStringList{"100", "15", "20", "70", "", "", "", ""}));
        QVERIFY(form->isVisible());
        QCOMPARE(ReadAll(FilePath()), SavedLine);
    }

    void exitAnsweredYesEndsTheEventLoop()
    {
        CreateForm();
        ShowForm();
        dialogs->confirmAnswer = true;
        // The zero delay holds the click back until exec() is running. Quitting before the event
        // loop has started would have no effect, and exec() would then wait for the guard.
        QTimer::singleShot(0, form.get(), [this] { QTest::mouseClick(form->ExitBtn, Qt::LeftButton); });
        // If Exit fails to end the loop, this ends it after five seconds with code 1, so the
        // comparison with 0 fails instead of the test run hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // guard
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // ---- notes and description ----

    void notesBoxHeights()
    {
        CreateForm();
        ShowForm();
        // The box is 25 high while it holds one line or lacks the focus, and 70 while it has the
        // focus and holds more than one line. The steps below go through these states in turn.
        QPlainTextEdit* notes = form->memoComments;
        QCOMPARE(notes->height(), 25);
        notes->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(notes, "first");
        QCOMPARE(notes->height(), 25);  // still one line
        QTest::keyClick(notes, Qt::Key_Return);
        QCOMPARE(notes->height(), 70);  // Enter released
        form->txtInput(1)->setFocus(Qt::TabFocusReason);
        QCOMPARE(notes->height(), 25);  // leaving it
        notes->setFocus(Qt::TabFocusReason);
        QCOMPARE(notes->height(), 70);  // entering it with two lines
    }

    void notesHoldAtMost250Characters()
    {
        CreateForm();
        ShowForm();
        QPlainTextEdit* notes = form->memoComments;
        notes->setFocus(Qt::TabFocusReason);
        // Of the 255 keys, the last five have no effect.
        QTest::keyClicks(notes, QString(255, 'x'));
        QCOMPARE(notes->toPlainText().length(), 250);
        // A paste in the middle keeps the text around it and loses its own excess.
        notes->setPlainText(QString(100, 'a') + QString(100, 'b'));
        // textCursor() returns a copy, so the moved cursor has to be set again before the
        // insertion. 200 characters leave room for 50 of the 80 inserted: 100 a, 50 c and 100 b
        // make 250, and the other 30 c are dropped.
        QTextCursor cursor = notes->textCursor();
        cursor.setPosition(100);
        notes->setTextCursor(cursor);
        notes->insertPlainText(QString(80, 'c'));
        QCOMPARE(notes->toPlainText(), QString(100, 'a') + QString(50, 'c') + QString(100, 'b'));
        // A text set as a whole keeps its first 250 characters.
        notes->setPlainText(QString(250, 'e') + QString(50, 'f'));
        QCOMPARE(notes->toPlainText(), QString(250, 'e'));
    }

    void noteLinesAreTheLinesAsShown()
    {
        CreateForm();
        ShowForm();
        QPlainTextEdit* notes = form->memoComments;
        notes->setPlainText("first\nsecond");
        QCOMPARE(form->NoteLines(), (QStringList{"first", "second"}));
        // A line wider than the box wraps: more displayed lines than typed ones, and the
        // displayed lines put together give the typed text back.
        const QString longLine = QString("word ").repeated(40).trimmed();  // 199 characters
        notes->setPlainText(longLine);
        const QStringList shown = form->NoteLines();
        QVERIFY(shown.size() > 1);
        QCOMPARE(form->NoteLineCount(), shown.size());
        // Joining with nothing in between works only if the blank at each wrap stays at the end of
        // its line; a trimmed line would make the joined text shorter.
        QCOMPARE(shown.join(QString()), longLine);
        notes->clear();
        // An empty box gives no lines at all, not one empty line.
        QCOMPARE(form->NoteLines(), QStringList{});
    }

    void closingTheWindowEndsTheEventLoop()
    {
        // Closed by the program itself (not by the window system), the worksheet ends the
        // program without a question.
        CreateForm();
        ShowForm();
        QTimer::singleShot(0, form.get(), [this] { form->close(); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // guard
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(dialogs->events.empty());
    }

    void closingByTheWindowSystemAsksAsExitDoes()
    {
        // A title bar's close button or Alt+F4: the close reaches the window as the window
        // system sends it (spontaneous), and asks "Exit from program?" as Exit does.
        CreateForm();
        ShowForm();
        form->memoComments->setPlainText(QStringLiteral("kept"));
        // windowHandle() is null until the widget has a native window, so ShowForm has to come
        // first. Sending the event to that window, and not calling close() on the form, is what
        // sets this case apart from the test above.
        const auto closeAsTheWindowSystemDoes = [this] {
            QCloseEvent event;
            QCoreApplication::sendEvent(form->windowHandle(), &event);
        };
        dialogs->confirmAnswer = false;
        closeAsTheWindowSystemDoes();
        QCOMPARE(dialogs->Texts(RecordingDialogs::Kind::Confirm), std::vector<std::string>{"Exit from program?"});
        QVERIFY(form->isVisible());  // No keeps everything
        QCOMPARE(form->memoComments->toPlainText(), QStringLiteral("kept"));

        // Drops the first question, so the final comparison sees only the one asked on the second
        // close.
        dialogs->Clear();
        dialogs->confirmAnswer = true;
        QTimer::singleShot(0, form.get(), closeAsTheWindowSystemDoes);
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // guard
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(dialogs->Texts(RecordingDialogs::Kind::Confirm), std::vector<std::string>{"Exit from program?"});
    }

    void descriptionAndItsScrollBar()
    {
        CreateForm();
        const QString text = form->DescripFld->toPlainText();
        // The citation sentence, one blank, then the fixed 505-character text.
        QCOMPARE(text.length(), qsizetype(DescriptionCitation.size() + 1 + 505));
        QVERIFY(text.endsWith("then click on \"Clear Data\"."));
        // The expected policy is worked out from the real length, so the check holds for a
        // citation of any size: with 1 + 505 characters fixed, the bar appears once the citation
        // is longer than 44.
        QCOMPARE(form->DescripFld->verticalScrollBarPolicy(),
                 text.length() > 550 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // 550 and 551 are the two sides of the limit. They also show that the policy follows each
        // new text and is not settled once at construction.
        form->DescripFld->setPlainText(QString(550, 'd'));
        QCOMPARE(form->DescripFld->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        form->DescripFld->setPlainText(QString(551, 'd'));
        QCOMPARE(form->DescripFld->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(form->DescripFld->focusPolicy(), Qt::NoFocus);
    }

    // ---- labels, focus, names ----

    void labelsNameTheEntriesAndTabFollowsTheSlots()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        const QStringList labels = {"Mean of the control or normative sample:",
                                    "Standard deviation for the normative sample:",
                                    "Sample size of the normative sample:",
                                    "Individual's test score:"};
        for (int slot = 1; slot <= 4; ++slot) {
            QCOMPARE(form->Label(slot)->text(), labels[slot - 1]);
            // The buddy link lets a label's shortcut lead to its entry, while the accessible name
            // gives a screen reader the same words.
            QCOMPARE(form->Label(slot)->buddy(), form->txtInput(slot));
            QCOMPARE(form->txtInput(slot)->accessibleName(), labels[slot - 1]);
        }
        form->txtInput(1)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(form->txtInput(1)->selectedText(), QStringLiteral("100"));
        for (int slot = 2; slot <= 4; ++slot) {
            // The key goes to whichever widget has the focus at that moment, so each pass starts
            // from the entry reached by the one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->txtInput(slot));
        }
        QCOMPARE(form->txtInput(3)->text(), QStringLiteral("20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab leads from the score straight to the notes; the description is passed over because
        // it takes no focus.
        QCOMPARE(QApplication::focusWidget(), form->memoComments);
    }

    void clickDoesNotSelectAll()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        QTest::mouseClick(form->txtInput(2), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->txtInput(2));
        QCOMPARE(form->txtInput(2)->selectedText(), QString());
        // Focus that arrives by other means than the mouse selects the content, ready to be
        // overtyped, whereas the click above leaves the caret alone.
        form->txtInput(3)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(form->txtInput(3)->selectedText(), QStringLiteral("20"));
    }

    void showingAgainFocusesTheScore()
    {
        WriteDataFile(SavedLine);
        CreateForm();
        ShowForm();
        form->txtInput(4)->setText("70");
        // Moves the focus away from the score first; otherwise the check after showing again could
        // pass merely because the focus had never left it.
        form->txtInput(1)->setFocus();
        form->hide();  // as when the results viewer takes its place
        form->show();
        // The offscreen platform keeps the hidden window as its focus window and so never
        // reports the re-activation: do what the window system does on a real display.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->txtInput(4));
        QCOMPARE(form->txtInput(4)->selectedText(), QStringLiteral("70"));
    }

    // What a screen reader is told: a window named by its caption, and no grouping of
    // controls without a name.
    void announcedAsAWindowNamedByItsCaption()
    {
        CreateForm();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString::fromUtf8(ProgramTitle.data(), qsizetype(ProgramTitle.size())));
        // The tree is walked level by level: nodes are taken from the front of the list and their
        // children added at the back, starting with the window itself.
        QList<QAccessibleInterface*> pending{window};
        int groupings = 0;
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            for (int i = 0; i < node->childCount(); ++i)
                pending << node->child(i);
            // Only nodes with children and a live object that carries the exposedAccessibleRole
            // property count as groupings. property() returns an invalid value for a name the
            // object does not have, which leaves ordinary controls out.
            if (node != window && node->childCount() > 0 && node->object() != nullptr &&
                node->object()->property("exposedAccessibleRole").isValid()) {
                ++groupings;
                // The class name is the failure message, so an unnamed grouping can be found in
                // the tree.
                QVERIFY2(!node->text(QAccessible::Name).isEmpty(), node->object()->metaObject()->className());
                QCOMPARE(node->role(), QAccessible::Grouping);
            }
        }
        QCOMPARE(groupings, 1);  // the panel that holds the controls
    }
};

// Supplies main(), which creates the QApplication and runs the class's slots. The .moc include
// below is needed because the class with Q_OBJECT is defined in a .cpp file, whose generated code
// has to be compiled along with it.
QTEST_MAIN(TemplateFormTest)
#include "TemplateFormTest.moc"
