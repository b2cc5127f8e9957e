// The real results viewer under the offscreen platform, with recorders in place of the
// boxes, the save dialog and the printer. Expected texts and positions come from the
// viewer's control table and command rules; file bytes are written out by hand.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QAccessible>
#include <QScreen>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "PrintedTexts.h"
#include "Recorders.h"
#include "results/QtResultsPrinter.h"
#include "results/TemplateResults.h"

namespace {

using results_test::TextsOf;

// Stands in for the worksheet: its show handler puts the focus on the score entry.
class WorksheetStandIn : public QWidget {
public:
    // Both fields are children of this widget, which deletes them. The mean field is created first
    // and so comes first in the tab order; focus found on the score field therefore shows that the
    // show handler ran.
    WorksheetStandIn()
    {
        mean = new QLineEdit(this);
        score = new QLineEdit(this);
        // Moved down so that the two fields do not lie on top of each other at 0, 0.
        score->move(0, 30);
    }
    QLineEdit* mean;
    QLineEdit* score;

protected:
    // The base handler runs first, then the focus is set. In a window that is not active yet, Qt
    // only remembers the request, so a test has to wait for the window to become active before it
    // reads QApplication::focusWidget().
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        score->setFocus();
    }
};

// Records the order in which windows are hidden and shown.
class ShowHideLog : public QObject {
public:
    // One entry per event, made of the object name and " shown" or " hidden". The watched windows
    // need an object name before they are shown or hidden, or their entries cannot be told apart.
    QStringList log;
    // One instance is installed on several windows, so their events land in a single list in the
    // order they happen. Returning false lets each event go on to its window, which behaves as if
    // nobody were watching.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            log << watched->objectName() + (event->type() == QEvent::Show ? " shown" : " hidden");
        return false;
    }
};

// Opens without the Text flag, so CR LF pairs reach the comparison untouched. An unreadable or
// missing file gives a marker instead of an empty array; otherwise the case that expects an empty
// file would also pass when no file was written.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Makes lines comparable as one string. An empty line becomes an empty part: "alpha", "beta", ""
// gives "alpha|beta|". No line at all and one empty line both give "", so a test that must tell
// them apart also checks the line count.
QString Joined(const std::vector<std::u32string>& texts)
{
    QStringList parts;
    for (const std::u32string& t : texts)
        parts << QString::fromStdU32String(t);
    return parts.join(QLatin1Char('|'));
}

}  // namespace

// QTest runs each private slot as a test, except init(), cleanup() and the slots ending in _data,
// which supply the rows for the slot of the same name. Every row gets its own viewer and
// recorders, so no text, file name or queued answer carries over. Tests act through the viewer's
// public widgets and actions, then read what the recorders kept.
class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    // The recorders come first because the viewer is built on references to them. The viewer
    // starts hidden and without a worksheet or quit action; a test that needs these sets them
    // itself.
    void init()
    {
        dialogs = std::make_unique<DialogsRecorder>();
        printer = std::make_unique<PrinterRecorder>();
        viewer = std::make_unique<TfrmTemplateResults>(*dialogs, *printer);
    }
    // Runs after each row, also a failed one. The viewer goes first, while the recorders it refers
    // to still exist.
    void cleanup()
    {
        viewer.reset();
        printer.reset();
        dialogs.reset();
    }

    // Checks the window before it is ever shown, so the size, position and flags must be complete
    // when the constructor returns.
    void windowAsCreated()
    {
        QVERIFY(viewer->isHidden());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Output"));
        QCOMPARE(viewer->centralWidget()->size(), QSize(792, 554));
        QCOMPARE(viewer->minimumSize(), viewer->maximumSize());  // fixed border
        const Qt::WindowFlags flags = viewer->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));

        QPlainTextEdit* memo = viewer->memoResults;
        QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(memo->font().pixelSize(), 12);
        // QFont only repeats the family that was asked for; QFontInfo describes the font actually
        // found. The check holds with a substitute font too, as long as that one has a fixed
        // pitch.
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!memo->isReadOnly());
        QVERIFY(memo->toPlainText().isEmpty());
        // Panel at 12, 2 and the memo at 8, 8 within it.
        QCOMPARE(QRect(memo->mapTo(viewer->centralWidget(), QPoint(0, 0)), memo->size()), QRect(20, 10, 749, 452));
        // The selection keeps its colours when the memo loses the focus.
        QCOMPARE(memo->palette().color(QPalette::Inactive, QPalette::Highlight),
                 memo->palette().color(QPalette::Active, QPalette::Highlight));

        // Centred on the screen.
        const QPoint offCentre = viewer->frameGeometry().center() - viewer->screen()->availableGeometry().center();
        // QRect::center() rounds to whole pixels, so one pixel of difference per axis is allowed:
        // an offset of 1, 1 has length 2 and passes.
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));

        QCOMPARE(viewer->File1->title(), QStringLiteral("Printer options..."));
        QCOMPARE(viewer->mnuPrint->text(), QStringLiteral("Print All"));
        QCOMPARE(viewer->mnuPrintSelection->text(), QStringLiteral("Print Selection"));
    }

    // The row name is also the key by which buttons() picks the widget, so it has to match the
    // member's name exactly.
    void buttons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");  // in the client area, from the control table
        QTest::newRow("cmdSaveOutput") << "Save Output" << QRect(28, 488, 161, 37);
        QTest::newRow("cmdClearResults") << "Clear Results" << QRect(220, 488, 161, 37);
        QTest::newRow("cmdReturn") << "Return to Worksheet" << QRect(411, 488, 161, 37);
        QTest::newRow("cmdExit") << "Exit" << QRect(603, 488, 161, 37);
    }
    void buttons()
    {
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // The last branch catches every name not listed before it. A new row needs its own branch
        // here, or it would be checked against the Exit button.
        QPushButton* button = name == "cmdSaveOutput"     ? viewer->cmdSaveOutput
                              : name == "cmdClearResults" ? viewer->cmdClearResults
                              : name == "cmdReturn"       ? viewer->cmdReturn
                                                          : viewer->cmdExit;
        QCOMPARE(button->text(), text);
        // Mapping to the central widget gives client-area coordinates whatever the button's direct
        // parent is; the button's own geometry is relative to that parent.
        QCOMPARE(QRect(button->mapTo(viewer->centralWidget(), QPoint(0, 0)), button->size()), geometry);
        QVERIFY(button->font().bold());
        QCOMPARE(button->font().pixelSize(), 13);
    }

    // No widget has the application's focus until a window is active, hence the wait before the
    // comparison.
    void focusFirstOnReturn()
    {
        viewer->show();
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer.get()));
        QCOMPARE(QApplication::focusWidget(), viewer->cmdReturn);
    }

    // Return or Enter on a focused button presses it, as Space does.
    void returnOrEnterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        // Four buttons with two keys each make eight rows. The key travels as an int, because that
        // is the column's type, and is turned back into a Qt::Key by the test.
        for (const char* button : {"cmdSaveOutput", "cmdClearResults", "cmdReturn", "cmdExit"}) {
            QTest::addRow("%s, Return", button) << QString::fromLatin1(button) << int(Qt::Key_Return);
            QTest::addRow("%s, Enter", button) << QString::fromLatin1(button) << int(Qt::Key_Enter);
        }
    }
    // Prepares the conditions for all four buttons before the key press: a line to save or clear,
    // a worksheet to go back to, a yes to the exit question and a quit action. The branches at the
    // end then check only the effect of the button pressed.
    void returnOrEnterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        WorksheetStandIn worksheet;
        viewer->SetWorksheet(&worksheet);
        int quits = 0;
        // The quit action is replaced by a counter, so that pressing Exit can be observed without
        // ending the test program.
        viewer->SetQuitAction([&quits] { ++quits; });
        dialogs->confirmAnswer = true;
        viewer->AppendLine("report");
        viewer->show();
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer.get()));
        QPushButton* pressed = button == "cmdSaveOutput"     ? viewer->cmdSaveOutput
                               : button == "cmdClearResults" ? viewer->cmdClearResults
                               : button == "cmdReturn"       ? viewer->cmdReturn
                                                             : viewer->cmdExit;
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key(key));
        if (button == "cmdSaveOutput") {
            // No answer is queued, so the recorder notes the proposed name and then answers as a
            // cancelled dialog. The recorded proposal is enough to show that the button was
            // pressed, and no file is written.
            QCOMPARE(dialogs->proposedNames, std::vector<std::string>{"results.txt"});
        } else if (button == "cmdClearResults") {
            QCOMPARE(viewer->Text(), std::string());
        } else if (button == "cmdReturn") {
            QVERIFY(viewer->isHidden());
            QVERIFY(worksheet.isVisible());
        } else {
            QCOMPARE(dialogs->confirms, std::vector<std::string>{"Exit from program?"});
            QCOMPARE(quits, 1);
        }
    }

    // The focus starts on Return to Worksheet: Return at once goes back to the worksheet.
    void returnOnTheFirstFocusGoesBack()
    {
        WorksheetStandIn worksheet;
        viewer->SetWorksheet(&worksheet);
        viewer->show();
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer.get()));
        QCOMPARE(QApplication::focusWidget(), viewer->cmdReturn);
        // The key goes to whatever holds the focus, with no setFocus() before it, so this covers
        // the path of a user who presses Return straight after the window opens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(viewer->isHidden());
        QVERIFY(worksheet.isVisible());
    }

    // Follows one memo through appending, typing and clearing, each step building on the text left
    // by the one before. The caption is changed in between and is independent of the text.
    void appendedLinesAndClear()
    {
        viewer->AppendLine("a");
        viewer->AppendLine("");
        viewer->AppendLine("b");
        // Each appended line ends with a line break.
        QCOMPARE(viewer->Text(), std::string("a\n\nb\n"));
        // The break at the end closes the third line and does not open a fourth; the empty line in
        // the middle counts.
        QCOMPARE(viewer->LineCount(), 3);
        QVERIFY(viewer->HoldsAnyLine());

        // Text the user typed without a final break: the next line still stands alone.
        viewer->memoResults->moveCursor(QTextCursor::End);
        // The keys are inserted at the text cursor, which was moved to the end first. The memo
        // then ends in "typed" without a break.
        QTest::keyClicks(viewer->memoResults, "typed");
        viewer->AppendLine("c");
        // A break had to be inserted before "c" as well as after it, so "typed" became a whole
        // line of its own and the count rises from three to five.
        QCOMPARE(viewer->Text(), std::string("a\n\nb\ntyped\nc\n"));
        QCOMPARE(viewer->LineCount(), 5);

        viewer->SetCaption("Results viewer: title");
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Results viewer: title"));

        viewer->cmdClearResults->click();
        QCOMPARE(viewer->Text(), std::string());
        QCOMPARE(viewer->LineCount(), 0);
        QVERIFY(!viewer->HoldsAnyLine());
        // The sum covers warnings, questions, errors and save dialogs; beeps are counted
        // separately and not included.
        QCOMPARE(dialogs->Shown(), 0u);  // cleared without asking
    }

    // The UTF-8 literals are split before the "e" because a hex escape takes in every hex digit
    // that follows: \x9F directly followed by e would be read as one longer number.
    void save_data()
    {
        QTest::addColumn<QStringList>("lines");  // appended lines
        QTest::addColumn<QString>("typed");      // typed by the user at the end
        QTest::addColumn<QByteArray>("bytes");   // each line ended by CR LF, nothing added
        QTest::newRow("report lines") << QStringList{"", "title", "", " sample: t = -1.952"} << QString()
                                      << QByteArray("\r\ntitle\r\n\r\n sample: t = -1.952\r\n");
        QTest::newRow("typed text is saved, no break added")
            << QStringList{"x"} << QStringLiteral("note") << QByteArray("x\r\nnote");
        // The system encoding on this platform is UTF-8: o-umlaut is C3 B6.
        QTest::newRow("non-ASCII in the system encoding")
            << QStringList{QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e")} << QString()
            << QByteArray("Gr\xC3\xB6\xC3\x9F" "e\r\n");
        // The file must exist and hold zero bytes. ReadAll() returns a marker for a missing file,
        // so skipping the write would fail this row.
        QTest::newRow("empty memo, empty file") << QStringList{} << QString() << QByteArray();
        // The memo wraps a long line on screen only; the file holds it as one line.
        QTest::newRow("a line wider than the memo")
            << QStringList{QString(200, QLatin1Char('w'))} << QString() << QByteArray(200, 'w') + "\r\n";
    }
    // Builds the memo in the order of the columns, appended lines first and typed text last, so
    // that the typed text stays without a break. The comparison is on raw bytes, which covers line
    // ends and encoding together.
    void save()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        for (const QString& line : lines)
            viewer->AppendLine(line.toStdString());
        if (!typed.isEmpty()) {
            viewer->memoResults->moveCursor(QTextCursor::End);
            QTest::keyClicks(viewer->memoResults, typed);
        }
        // The folder and everything in it are removed when this object goes out of scope, so rows
        // cannot see each other's files.
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        dialogs->saveAnswers = {path.toStdString()};
        viewer->cmdSaveOutput->click();
        QCOMPARE(dialogs->proposedNames, std::vector<std::string>{"results.txt"});
        // The condition in the message keeps front() from being called on an empty vector, which
        // is the state when the save succeeds.
        QVERIFY2(dialogs->errors.empty(), dialogs->errors.empty() ? "" : dialogs->errors.front().c_str());
        QCOMPARE(ReadAll(path), bytes);
    }

    // The second text is shorter on purpose: the first file has 17 + 2 + 12 + 2 = 33 bytes, the
    // second 3. Writing over the start without truncating would leave 30 old bytes behind.
    void saveAgainProposesTheLastNameAndReplacesTheFile()
    {
        QTemporaryDir dir;
        const std::string first = dir.filePath("first.dat").toStdString();  // no extension added
        viewer->AppendLine("a long first line");
        viewer->AppendLine("and a second");
        dialogs->saveAnswers = {first};
        viewer->cmdSaveOutput->click();
        QCOMPARE(ReadAll(QString::fromStdString(first)), QByteArray("a long first line\r\nand a second\r\n"));

        viewer->cmdClearResults->click();
        viewer->AppendLine("b");
        dialogs->saveAnswers = {first};
        viewer->cmdSaveOutput->click();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(dialogs->proposedNames, (std::vector<std::string>{"results.txt", first}));
        // Replaced whole: nothing of the longer first text remains.
        QCOMPARE(ReadAll(QString::fromStdString(first)), QByteArray("b\r\n"));
        QVERIFY(dialogs->errors.empty());
    }

    // The first click uses up the queued cancel. The second finds the queue empty, which the
    // recorder also answers as a cancel, so neither click writes a file.
    void saveCancelledWritesNothing()
    {
        viewer->AppendLine("a");
        dialogs->saveAnswers = {std::nullopt};
        viewer->cmdSaveOutput->click();
        QCOMPARE(dialogs->proposedNames.size(), 1u);
        QVERIFY(dialogs->errors.empty());
        // A cancelled dialog chose no name: the next proposal is still the default.
        viewer->cmdSaveOutput->click();
        QCOMPARE(dialogs->proposedNames.back(), std::string("results.txt"));
    }

    // The two rows fail in different ways: the target itself is a folder, or the folder that
    // should hold the target does not exist.
    void saveFailure_data()
    {
        QTest::addColumn<QString>("relative");  // the chosen path within a fresh folder
        QTest::newRow("a folder in the file's place") << "taken";
        QTest::newRow("a missing folder") << "missing/out.txt";
    }
    // A failed save must give exactly one error, name the chosen path in it, and leave both the
    // memo and the disk as they were. The final folder listing also proves that "missing" was not
    // created to make the save work.
    void saveFailure()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        // Created for both rows, although only the first uses it as a target, so that the same
        // final listing is expected in each.
        QVERIFY(QDir(dir.path()).mkdir("taken"));
        viewer->AppendLine("kept");
        const QString path = dir.filePath(relative);
        dialogs->saveAnswers = {path.toStdString()};
        viewer->cmdSaveOutput->click();
        QCOMPARE(dialogs->errors.size(), 1u);
        QVERIFY2(QString::fromStdString(dialogs->errors[0]).contains(path), dialogs->errors[0].c_str());
        QCOMPARE(viewer->Text(), std::string("kept\n"));
        QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
        // No temporary file is left behind in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"taken"});
    }

    void printAll_data()
    {
        QTest::addColumn<QStringList>("lines");  // appended lines
        QTest::addColumn<QString>("typed");      // typed by the user at the end
        QTest::addColumn<QString>("printed");    // printed lines, joined by '|'
        QTest::addColumn<QList<int>>("tops");    // their y: text lines advance 12 + 2
        // The memo's text ends with a break and the command adds one: a final empty line.
        QTest::newRow("appended lines") << QStringList{"alpha", "beta"} << QString() << "alpha|beta|"
                                        << QList<int>{0, 14, 28};
        // Typed text ends without a break: the added one ends it, no empty line follows.
        QTest::newRow("typed text is printed") << QStringList{"alpha"} << QStringLiteral("typed")
                                               << "alpha|typed" << QList<int>{0, 14};
    }
    // The recorder's page holds 10 characters across, so the short words of these rows are not
    // broken. Three lines end at 42, below the page-break threshold of 72, so everything stays on
    // one page.
    void printAll()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        QFETCH(QList<int>, tops);
        for (const QString& line : lines)
            viewer->AppendLine(line.toStdString());
        if (!typed.isEmpty()) {
            viewer->memoResults->moveCursor(QTextCursor::End);
            QTest::keyClicks(viewer->memoResults, typed);
        }
        viewer->mnuPrint->trigger();
        QCOMPARE(printer->jobs.size(), 1u);
        QCOMPARE(printer->jobs[0].size(), 1u);  // one page
        QCOMPARE(Joined(TextsOf(printer->jobs[0])), printed);
        QList<int> ys;
        // The joined text does not show positions, so the tops are collected separately and
        // compared in page order.
        for (const PrintedLine& line : printer->jobs[0][0])
            ys << line.y;
        QCOMPARE(ys, tops);
        QVERIFY(dialogs->errors.empty());
    }

    void printAllOfEmptyViewerIsOneEmptyPage()
    {
        viewer->mnuPrint->trigger();
        QCOMPARE(printer->jobs.size(), 1u);
        QCOMPARE(printer->jobs[0].size(), 1u);
        QCOMPARE(Joined(TextsOf(printer->jobs[0])), QString());
        // Needed beside the joined text, which would be the same empty string for a page without
        // any line.
        QCOMPARE(printer->jobs[0][0].size(), 1u);
    }

    // The 25 characters take 250 units and give pieces of 10, 10 and 5. The last bar stands for
    // the empty line that the added break leaves after the memo's own.
    void printLongLineBreaksBetweenCharacters()
    {
        // 100 units of 10-unit characters: 10 to a line.
        viewer->AppendLine("0123456789ABCDEFGHIJabcde");
        viewer->mnuPrint->trigger();
        QCOMPARE(Joined(TextsOf(printer->jobs.at(0))), QStringLiteral("0123456789|ABCDEFGHIJ|abcde|"));
    }

    // Positions count the break as one character: "abcdefgh" takes 0 to 7, its break 8, and
    // "second" starts at 9. So 6 to 12 covers g, h, the break, s, e and c. The selection 0 to 9
    // ends with a break of its own, and the added one then makes an empty line.
    void printSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("printed");  // the selected characters, then the added break
        // Memo: "abcdefgh\nsecond\n"
        QTest::newRow("part of a line") << 2 << 6 << "cdef";
        QTest::newRow("across a line break") << 6 << 12 << "gh|sec";
        QTest::newRow("a whole line with its break") << 0 << 9 << "abcdefgh|";
    }
    void printSelection()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, printed);
        viewer->AppendLine("abcdefgh");
        viewer->AppendLine("second");
        // textCursor() returns a copy. The first setPosition() sets both anchor and position, the
        // second moves only the position and so spans the selection; the memo shows it only after
        // setTextCursor().
        QTextCursor cursor = viewer->memoResults->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        viewer->memoResults->setTextCursor(cursor);
        viewer->mnuPrintSelection->trigger();
        QCOMPARE(printer->jobs.size(), 1u);
        QCOMPARE(Joined(TextsOf(printer->jobs[0])), printed);
        QVERIFY(dialogs->warnings.empty());
    }

    void printSelectionWithNothingSelectedWarns()
    {
        viewer->AppendLine("abc");
        viewer->mnuPrintSelection->trigger();
        QCOMPARE(dialogs->warnings, std::vector<std::string>{"You have not selected any text."});
        // The selection is checked before the printer is touched: with nothing selected, the
        // printer is not even opened.
        QCOMPARE(printer->opened, 0);
        QVERIFY(printer->jobs.empty());
    }

    // Both print commands must stop at the failed open and show the printer's own message
    // unchanged, one error per command.
    void noDefaultPrinter()
    {
        printer->hasDefault = false;
        viewer->AppendLine("abc");
        viewer->mnuPrint->trigger();
        // Without a selection the second command would end in the warning and never reach the
        // printer.
        viewer->memoResults->selectAll();
        viewer->mnuPrintSelection->trigger();
        QCOMPARE(dialogs->errors, (std::vector<std::string>{printer->noPrinterMessage, printer->noPrinterMessage}));
        QVERIFY(printer->jobs.empty());
    }

    // Checks the hand-over between the windows: the order of hiding and showing, the focus in the
    // worksheet, and that the report survives for the next visit.
    void returnToWorksheet()
    {
        WorksheetStandIn worksheet;
        worksheet.setObjectName("worksheet");
        viewer->setObjectName("viewer");
        viewer->SetWorksheet(&worksheet);
        viewer->AppendLine("report");
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        // The log is attached only after the viewer is on screen, so the viewer's first show is
        // not part of it and the expected list starts with the hide.
        ShowHideLog log;
        viewer->installEventFilter(&log);
        worksheet.installEventFilter(&log);

        viewer->cmdReturn->click();
        QCOMPARE(log.log, (QStringList{"viewer hidden", "worksheet shown"}));
        QVERIFY(viewer->isHidden());
        // The focus set in the worksheet's show handler becomes visible to the application only
        // when that window is active.
        QVERIFY(QTest::qWaitForWindowActive(&worksheet));
        QCOMPARE(QApplication::focusWidget(), worksheet.score);
        QCOMPARE(viewer->Text(), std::string("report\n"));
    }

    // A window manager may minimize the viewer although it asks for no minimize button. With
    // the worksheet hidden that would leave nothing on screen: the worksheet comes back, and
    // the next Compute shows the viewer restored.
    void minimizedWhileTheWorksheetIsHiddenReturnsToIt()
    {
        WorksheetStandIn worksheet;
        viewer->SetWorksheet(&worksheet);
        viewer->ShowResults();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QVERIFY(worksheet.isHidden());
        viewer->setWindowState(Qt::WindowMinimized);
        // Polls instead of checking once, since the change of window state may reach the viewer
        // through the event loop.
        QTRY_VERIFY(worksheet.isVisible());
        QVERIFY(viewer->isHidden());

        // Puts the worksheet out of sight again, so that the second ShowResults() starts from the
        // same situation as the first. The viewer must then be visible and no longer minimized; a
        // plain show could keep the old state.
        worksheet.hide();
        viewer->ShowResults();
        QVERIFY(viewer->isVisible());
        QVERIFY(!viewer->isMinimized());
    }
    // The counterpart of the test before: here the worksheet is on screen, so minimizing the
    // viewer leaves the user something to work with and must not trigger the return.
    void minimizedBesideTheWorksheetStaysMinimized()
    {
        WorksheetStandIn worksheet;
        viewer->SetWorksheet(&worksheet);
        worksheet.show();
        viewer->ShowResults();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        viewer->setWindowState(Qt::WindowMinimized);
        // There is no event to wait for when nothing should happen. The pause gives a delayed
        // reaction time to run, so that it would be caught below.
        QTest::qWait(50);
        QVERIFY(viewer->isMinimized());
        // Qt counts a minimized window as visible, so together the two checks tell minimized from
        // hidden.
        QVERIFY(viewer->isVisible());
    }

    // What a screen reader is told: the viewer is a window, the results box is named, and
    // the panels that group controls are named.
    void screenReaderNames()
    {
        // Qt keeps these interfaces in its own cache and owns them, so the test does not delete
        // them.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(viewer.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(viewer->memoResults);
        QCOMPARE(memo->text(QAccessible::Name), QStringLiteral("Results"));
        // The panels only need some name; the wording is left open here, while the name of the
        // memo is fixed.
        for (QFrame* panel : {viewer->pnlResults, viewer->pnlButtons}) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel);
            QCOMPARE(node->role(), QAccessible::Grouping);
            QVERIFY(!node->text(QAccessible::Name).isEmpty());
        }
        QAccessibleInterface* controls = QAccessible::queryAccessibleInterface(viewer->centralWidget());
        QCOMPARE(controls->role(), QAccessible::Grouping);
        QVERIFY(!controls->text(QAccessible::Name).isEmpty());
    }

    // Runs the same button through both answers. After a no, the window, its text and the quit
    // count must be unchanged; after a yes, the quit action runs exactly once, without a save
    // being offered for the unsaved text.
    void exitAsksAndEndsOnlyOnYes()
    {
        int quits = 0;
        viewer->SetQuitAction([&quits] { ++quits; });
        viewer->AppendLine("unsaved");
        viewer->show();

        dialogs->confirmAnswer = false;
        viewer->cmdExit->click();
        QCOMPARE(dialogs->confirms, std::vector<std::string>{"Exit from program?"});
        QCOMPARE(quits, 0);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->Text(), std::string("unsaved\n"));

        dialogs->confirmAnswer = true;
        viewer->cmdExit->click();
        QCOMPARE(dialogs->confirms.size(), 2u);
        QCOMPARE(quits, 1);  // no further question, nothing saved
        QVERIFY(dialogs->proposedNames.empty());
    }

    // Qt does not support exceptions that pass out of a slot through signal delivery, so each
    // command must catch its own and show the exception's text as an error. The two errors are
    // compared in the order of the commands, and the memo must keep its text.
    void noExceptionLeavesAHandler()
    {
        viewer->AppendLine("abc");
        printer->throwInJob = true;
        QVERIFY_THROWS_NO_EXCEPTION(viewer->mnuPrint->trigger());
        dialogs->throwOnSaveDialog = true;
        QVERIFY_THROWS_NO_EXCEPTION(viewer->cmdSaveOutput->click());
        QCOMPARE(dialogs->errors, (std::vector<std::string>{"printer jammed", "save dialog failed"}));
        QCOMPARE(viewer->Text(), std::string("abc\n"));
    }

    // The Qt printer when no print system offers a default printer: an error, no job.
    void qtPrinterWithoutDefaultPrinter()
    {
        // With a default printer present, the command below would send a page to a real queue.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a default printer is set up on this machine");
        // Built without a printer argument, so the viewer uses its own Qt printer instead of the
        // recorder; the dialogs are still recorded.
        TfrmTemplateResults realViewer(*dialogs);
        realViewer.AppendLine("abc");
        realViewer.mnuPrint->trigger();
        QCOMPARE(dialogs->errors.size(), 1u);
        QVERIFY2(QString::fromStdString(dialogs->errors[0]).contains("no default printer", Qt::CaseInsensitive),
                 dialogs->errors[0].c_str());
    }

    // The Qt printer without a queue: a PDF file read back with pdftotext.
    void qtPrinterWritesTheLaidOutLines()
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("out.pdf");
        // Declared before the viewer that refers to it, so it is destroyed after that viewer.
        QtResultsPrinter pdfPrinter(pdf);
        TfrmTemplateResults pdfViewer(*dialogs, pdfPrinter);
        const std::string longLine(300, 'x');
        pdfViewer.AppendLine("first line");
        pdfViewer.AppendLine("");
        pdfViewer.AppendLine(longLine);
        pdfViewer.mnuPrint->trigger();
        QVERIFY2(dialogs->errors.empty(), dialogs->errors.empty() ? "" : dialogs->errors.front().c_str());

        std::string error;
        // The printer is opened again to ask it for its own metrics. The expected pieces are thus
        // computed from the real font and page, not from numbers that hold on one machine only.
        QVERIFY(pdfPrinter.OpenDefault(error));
        const PrintMetrics m = pdfPrinter.Metrics();
        QVERIFY(m.textHeight > m.charHeight);  // line height includes the leading
        // Characters that fit on a line, by the definition: the longest run no wider than the page.
        int perLine = 0;
        // Measures whole runs, one character longer each time, and stops at the first run that is
        // wider than the page; perLine is then the longest that fits.
        while (pdfPrinter.TextWidth(std::u32string(perLine + 1, U'x')) <= m.pageWidth)
            ++perLine;
        // Also guards the loop that builds the expected lines: it advances by perLine and would
        // never end with 0. The upper bound makes sure that the line of 300 characters is really
        // broken.
        QVERIFY(perLine > 50);
        QVERIFY(perLine < 300);

        QProcess process;
        // The -layout option keeps the text in its physical lines, and "-" sends the result to
        // standard output, where it is read below.
        process.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(process.waitForFinished(20000));
        QStringList lines;
        // Blank lines are dropped and the rest trimmed, so page margins, form feeds and the empty
        // appended line do not count; only the lines with text and their order are compared.
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        QStringList expected{"first line"};
        // Full pieces come first, then the rest. With perLine at 120, for example, the pieces
        // would have 120, 120 and 60 characters.
        for (int done = 0; done < 300; done += perLine)
            expected << QString(std::min(perLine, 300 - done), QLatin1Char('x'));
        QCOMPARE(lines, expected);
    }

private:
    // Members are destroyed in reverse order, so the viewer would go before the recorders here
    // too, as in cleanup().
    std::unique_ptr<DialogsRecorder> dialogs;
    std::unique_ptr<PrinterRecorder> printer;
    std::unique_ptr<TfrmTemplateResults> viewer;
};

// Supplies main(), which creates the QApplication that widgets need and runs the slots. The moc
// file is included after it because the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_MAIN(ViewerTest)
#include "ViewerTest.moc"
