// Windows on a screen smaller than they are designed for (offscreen platform, run with
// QT_SCALE_FACTOR=2 so that its 800 x 600 screen is 400 x 300 logical pixels, smaller than
// either window). Every control must stay reachable: inside the window and not cut off,
// or, where the window scrolls its controls, brought wholly into view by scrolling.
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "CovariatesForm.h"
#include "PowerForm.h"
#include "TemplateForm.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"
#include "ui/RecordingDialogs.h"
#include "ui/QtWindows.h"

namespace {

QString Show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The control is shown whole: it lies inside each of its parents up to its window, so
// nothing of it is cut off.
bool Whole(const QWidget& w);

// What is shown of the control, in its own coordinates: its rectangle cut by each of its
// parents up to its window.
QRect ShownPart(const QWidget& w)
{
    QRect shown = w.rect();
    for (const QWidget* parent = w.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        shown &= QRect(w.mapFrom(parent, QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

bool Whole(const QWidget& w)
{
    if (!w.isVisible())
        return false;
    for (const QWidget* parent = w.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (!parent->rect().contains(QRect(w.mapTo(parent, QPoint(0, 0)), w.size())))
            return false;
        if (parent->isWindow())
            break;
    }
    return true;
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The premise: the screen is smaller than both windows' designed client areas.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(room.width() < 600 && room.height() < 434, qPrintable(Show(room)));
    }

    void viewerLaysItsControlsOutAgain()
    {
        DialogsRecorder dialogs;
        PrinterRecorder printer;
        TfrmTemplateResults viewer(dialogs, printer);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QRect room = viewer.screen()->availableGeometry();
        QTRY_VERIFY2(room.contains(viewer.frameGeometry()), qPrintable(Show(viewer.frameGeometry())));
        QVERIFY(viewer.width() < TfrmTemplateResults::ClientWidth);
        QVERIFY(viewer.findChild<QScrollArea*>() == nullptr);  // laid out again, not scrolled

        // Every button whole, none over another, all below the results box.
        const std::vector<QPushButton*> buttons = {viewer.cmdSaveOutput, viewer.cmdClearResults, viewer.cmdReturn,
                                                   viewer.cmdExit};
        const QRect memo(viewer.memoResults->mapTo(&viewer, QPoint(0, 0)), viewer.memoResults->size());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const QRect r(buttons[i]->mapTo(&viewer, QPoint(0, 0)), buttons[i]->size());
            QVERIFY2(Whole(*buttons[i]), qPrintable(buttons[i]->text() + QStringLiteral(" at ") + Show(r)));
            QVERIFY2(!r.intersects(memo), qPrintable(Show(r) + QStringLiteral(" meets the memo ") + Show(memo)));
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY(!r.intersects(QRect(buttons[j]->mapTo(&viewer, QPoint(0, 0)), buttons[j]->size())));
        }
        // The results box keeps room for several lines of its 12-pixel font.
        QVERIFY(Whole(*viewer.memoResults));
        QVERIFY2(viewer.memoResults->height() >= 5 * 12, qPrintable(Show(memo)));
    }

    void worksheetScrollsWhatDoesNotFit()
    {
        QTemporaryDir folder;
        RecordingDialogs dialogs;
        TfrmTemplate form(dialogs, folder.path().toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Fitted again once the frame is known (the offscreen platform's frame is 1 pixel).
        QTRY_VERIFY2(form.screen()->availableGeometry().contains(form.frameGeometry()),
                     qPrintable(Show(form.frameGeometry())));
        // 400 logical pixels are narrower than a label and its entry side by side.
        QVERIFY(form.width() < TfrmTemplate::LeastSize.width());
        auto* scroll = form.findChild<QScrollArea*>();
        QVERIFY(scroll != nullptr);
        const std::vector<QWidget*> controls = {form.txtInput(1), form.txtInput(2), form.txtInput(3),
                                                form.txtInput(4), form.memoComments, form.cmdCompute,
                                                form.btnclearData, form.ExitBtn};
        for (QWidget* control : controls) {
            // The whole control, not only a line edit's cursor as ensureWidgetVisible() does;
            // one wider than the view from its left edge on.
            const QRect r(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
            scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
            if (r.width() > scroll->viewport()->width())
                scroll->horizontalScrollBar()->setValue(r.left());
            QCoreApplication::processEvents();
            // A control wider than the view (the notes box) fills the view's width.
            const QRect shown = ShownPart(*control);
            const int viewWidth = scroll->viewport()->width();
            QVERIFY2(shown.height() == control->height() &&
                         shown.width() == std::min(control->width(), viewWidth),
                     qPrintable(control->objectName() + QStringLiteral(" shown ") + Show(shown)));
        }
    }

    // The analysis windows the worksheet's menu opens: wholly on the screen, the buttons in
    // view, every entry brought wholly into view, by scrolling where the window scrolls.
    void analysisWindowsKeepEveryControlReachable_data()
    {
        QTest::addColumn<bool>("covariates");
        QTest::newRow("score allowing for covariates") << true;
        QTest::newRow("power and number of controls") << false;
    }
    void analysisWindowsKeepEveryControlReachable()
    {
        QFETCH(bool, covariates);
        QTemporaryDir folder;
        RecordingDialogs dialogs;
        const QString settings = folder.filePath(QStringLiteral("settings.ini"));
        std::unique_ptr<TfrmAnalysis> window;
        if (covariates)
            window = std::make_unique<TfrmCovariates>(dialogs, settings);
        else
            window = std::make_unique<TfrmPower>(dialogs, settings);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY2(window->screen()->availableGeometry().contains(window->frameGeometry()),
                     qPrintable(Show(window->frameGeometry())));
        auto* scroll = window->findChild<QScrollArea*>();
        if (covariates)
            QVERIFY(scroll != nullptr);  // twenty-odd entries cannot fit 400 x 300
        // The buttons stay in view below the scrolled entries.
        for (QWidget* button : {static_cast<QWidget*>(window->cmdCompute), static_cast<QWidget*>(window->cmdClose)}) {
            QVERIFY2(Whole(*button), qPrintable(button->objectName()));
            QVERIFY(scroll == nullptr || !scroll->isAncestorOf(button));
        }
        for (QWidget* entry : window->Entries()) {
            if (!entry->isVisible())
                continue;
            if (scroll != nullptr) {
                QVERIFY(scroll->widget()->isAncestorOf(entry));
                const QRect r(entry->mapTo(scroll->widget(), QPoint(0, 0)), entry->size());
                scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
                QCoreApplication::processEvents();
            }
            const QRect shown = ShownPart(*entry);
            QVERIFY2(shown.size() == entry->size(),
                     qPrintable(entry->objectName() + QStringLiteral(" shown ") + Show(shown)));
        }
    }

    // The worksheet's own menu bar is counted: the bar above the controls, the window on the
    // screen.
    void worksheetMenuBarOnTheSmallScreen()
    {
        QTemporaryDir folder;
        RecordingDialogs dialogs;
        TfrmTemplate form(dialogs, folder.path().toStdString(), nullptr, folder.filePath(QStringLiteral("s.ini")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY2(form.screen()->availableGeometry().contains(form.frameGeometry()),
                     qPrintable(Show(form.frameGeometry())));
        QVERIFY(Whole(*form.mnuMain));
        auto* scroll = form.findChild<QScrollArea*>();
        QVERIFY(scroll != nullptr);
        QCOMPARE(scroll->geometry().top(), form.mnuMain->geometry().bottom() + 1);
        QCOMPARE(scroll->height(), form.height() - form.mnuMain->height());
    }

    // The fit counts whatever else a window holds, such as a menu bar: a QMainWindow's, or
    // one set on a plain window's layout.
    void menuBarIsCounted_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("QMainWindow") << true;
        QTest::newRow("QWidget with a layout") << false;
    }
    void menuBarIsCounted()
    {
        QFETCH(bool, mainWindow);
        std::unique_ptr<QWidget> window;
        QMenuBar* bar = nullptr;
        auto* sheet = new ControlSheet(QSize(1000, 700), QSize(100, 100), [](QSize) {});
        if (mainWindow) {
            auto* main = new QMainWindow;
            window.reset(main);
            bar = main->menuBar();
            main->setCentralWidget(sheet);
        } else {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            bar = new QMenuBar;
            layout->setMenuBar(bar);
            layout->addWidget(sheet);
        }
        bar->addMenu(QStringLiteral("Analysis"));
        new ScreenFit(*window, *sheet);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(window->frameGeometry(), window->screen()->availableGeometry());
        // The window, frame included, takes the whole area; the sheet has the client area
        // but for the menu bar, and needs no scrolling.
        QCOMPARE(window->frameGeometry(), window->screen()->availableGeometry());
        QVERIFY(window->findChild<QScrollArea*>() == nullptr);
        QVERIFY(bar->height() > 0);
        QCOMPARE(sheet->height(), window->height() - bar->height());
        QCOMPARE(sheet->width(), window->width());
    }
};

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
