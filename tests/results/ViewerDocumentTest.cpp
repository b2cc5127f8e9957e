// The viewer's reports with their figures, driven in the real window: the figure pane
// follows the report the cursor is in, Copy Figure and Save Figure, Save as PDF... (read
// back with pdfinfo, pdftotext and pdffonts of poppler-utils), Print... through a recorder
// of the print dialog (which prints to a PDF), and closing the viewer by the window system,
// which asks as Exit does.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>
#include <memory>

#include "Recorders.h"
#include "FigureData.h"
#include "SingleCaseAnalysis.h"
#include "distrib.h"
#include "results/FigurePane.h"
#include "results/ReportDocument.h"
#include "results/TemplateResults.h"

namespace {

// Stands in for the print dialog: records what it was shown and answers as told; on Yes
// it points the printer at a PDF file and may choose a page range.
class PrintDialogRecorder : public DocumentPrintDialog {
public:
    bool answer = true;
    QString pdfPath;
    int fromPage = 0, toPage = 0;
    int copies = 1;
    std::vector<int> pagesShown;

    bool Ask(QPrinter& printer, int pages) override
    {
        pagesShown.push_back(pages);
        if (!answer)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        printer.setCopyCount(copies);
        if (fromPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(fromPage, toPage);
        }
        return true;
    }
};

QString Tool(const QString& name, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(name, QString::fromLocal8Bit(p.readAllStandardError()));
    if (out != nullptr)
        *out = p.readAllStandardOutput();
    return {};
}

int PdfPages(const QString& path)
{
    QByteArray info;
    if (!Tool(QStringLiteral("pdfinfo"), {path}, &info).isEmpty())
        return -1;
    for (const QByteArray& line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QByteArray PdfText(const QString& path)
{
    QByteArray text;
    Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &text);
    return text;
}

// A close as the window system asks for it (a title bar's close button, Alt+F4): the event
// reaches the widget's window, which hands it on as a spontaneous close.
void CloseAsTheWindowSystemDoes(QWidget& window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(window.windowHandle(), &event);
}

DistributionFigure CaseFigure(double score)
{
    // Through the description, as the command line and the windows draw it.
    const Analysis& analysis = SingleCaseAnalysis();
    const AnalysisValues values{100, 15, 20, score};
    return std::get<DistributionFigure>(analysis.figure(values, analysis.compute(values, {})).value());
}

std::vector<std::string> ReportLines(const std::string& name)
{
    return {"", "REPORT " + name, " a line of the report " + name, ""};
}

}  // namespace

class ViewerDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dialogs = std::make_unique<DialogsRecorder>();
        printer = std::make_unique<PrinterRecorder>();
        printDialog = std::make_unique<PrintDialogRecorder>();
        viewer = std::make_unique<TfrmTemplateResults>(*dialogs, *printer);
        viewer->SetPrintDialog(*printDialog);
        quits = 0;
        viewer->SetQuitAction([this] { ++quits; });
        // Three reports: two with figures (scores 70 and 85), one without, in that order.
        viewer->AppendReport(ReportLines("ONE"), CaseFigure(70));
        viewer->AppendReport(ReportLines("TWO"), std::nullopt);
        viewer->AppendReport(ReportLines("THREE"), CaseFigure(85));
    }
    void cleanup()
    {
        viewer.reset();
        printDialog.reset();
        printer.reset();
        dialogs.reset();
    }

    void menusOfferTheDocumentAndTheFigure()
    {
        QCOMPARE(viewer->mnuPrint->text(), QStringLiteral("Print All"));
        QCOMPARE(viewer->mnuPrintSelection->text(), QStringLiteral("Print Selection"));
        QCOMPARE(viewer->mnuSaveAsPdf->text(), QStringLiteral("Save as PDF..."));
        QCOMPARE(viewer->mnuPrintDialog->text(), QStringLiteral("Print..."));
        QVERIFY(viewer->File1->actions().contains(viewer->mnuSaveAsPdf));
        QVERIFY(viewer->File1->actions().contains(viewer->mnuPrintDialog));
        QCOMPARE(viewer->mnuFigure->title(), QStringLiteral("Figure"));
        // The text stays the plain text of the reports.
        QCOMPARE(QString::fromStdString(viewer->Text()),
                 QStringLiteral("\nREPORT ONE\n a line of the report ONE\n\n\nREPORT TWO\n a line of the report TWO\n\n"
                                "\nREPORT THREE\n a line of the report THREE\n\n"));
    }

    void theFigureFollowsTheReportTheCursorIsIn_data()
    {
        QTest::addColumn<QString>("line");   // a line of the report the cursor goes to
        QTest::addColumn<double>("score");   // its figure's score, or NaN for none
        QTest::newRow("first report") << "a line of the report ONE" << 70.0;
        QTest::newRow("report without a figure") << "REPORT TWO" << qQNaN();
        QTest::newRow("third report") << "a line of the report THREE" << 85.0;
    }
    void theFigureFollowsTheReportTheCursorIsIn()
    {
        QFETCH(QString, line);
        QFETCH(double, score);
        viewer->mnuShowFigure->trigger();
        QVERIFY(viewer->figurePane->isVisible());
        QVERIFY(viewer->mnuShowFigure->isChecked());
        QTextCursor cursor = viewer->memoResults->document()->find(line);
        QVERIFY(!cursor.isNull());
        viewer->memoResults->setTextCursor(cursor);
        const std::optional<FigureData>& shown = viewer->figurePane->Figure();
        if (std::isnan(score)) {
            QVERIFY(!shown);
            viewer->mnuCopyFigure->trigger();
            QCOMPARE(dialogs->warnings, std::vector<std::string>{"The report the cursor is in has no figure."});
        } else {
            QVERIFY(shown);
            QCOMPARE(std::get<DistributionFigure>(*shown).score, score);
            // The pane draws it: not all white.
            const QImage grab = viewer->figurePane->grab().toImage();
            QVERIFY(grab.pixelColor(grab.width() / 2, grab.height() / 2) != QColor(Qt::white) ||
                    grab.pixelColor(grab.width() / 3, grab.height() * 3 / 4) != QColor(Qt::white));
        }
        viewer->mnuShowFigure->trigger();
        QVERIFY(!viewer->figurePane->isVisible());
    }

    void linesTypedAboveAReportKeepItsFigure()
    {
        // Lines typed into the first report, above the others: each keeps its figure.
        QTextCursor cursor = viewer->memoResults->document()->find(QStringLiteral(" a line of the report ONE"));
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertText(QStringLiteral("typed first\nand a second line\n"));
        viewer->memoResults->setTextCursor(viewer->memoResults->document()->find(QStringLiteral("REPORT THREE")));
        QCOMPARE(std::get<DistributionFigure>(*viewer->FigureAtCursor()).score, 85.0);
        viewer->memoResults->setTextCursor(viewer->memoResults->document()->find(QStringLiteral("and a second")));
        QCOMPARE(std::get<DistributionFigure>(*viewer->FigureAtCursor()).score, 70.0);
        const std::vector<DocumentPart> parts = viewer->DocumentParts();
        QCOMPARE(parts.size(), std::size_t{3});
        QVERIFY(parts[0].text.contains(QStringLiteral("REPORT ONE\ntyped first\nand a second line\n")) &&
                parts[0].figure);
        QVERIFY(parts[1].text.contains(QStringLiteral("REPORT TWO")) && !parts[1].figure);
        QVERIFY(parts[2].text.contains(QStringLiteral("REPORT THREE")) && parts[2].figure);
        // Put together, the parts are the memo's text.
        QString whole;
        for (const DocumentPart& p : parts)
            whole += p.text;
        QCOMPARE(whole, viewer->memoResults->toPlainText());
    }

    void clearResultsDropsTheFigures()
    {
        viewer->cmdClearResultsClick();
        QVERIFY(!viewer->FigureAtCursor());
        viewer->AppendLines(ReportLines("AFTER"));
        QVERIFY(!viewer->FigureAtCursor());
        QCOMPARE(viewer->DocumentParts().size(), std::size_t{1});
    }

    void copyFigurePutsAnImageAndItsSvgOnTheClipboard()
    {
        viewer->memoResults->setTextCursor(viewer->memoResults->document()->find(QStringLiteral("REPORT ONE")));
        viewer->mnuCopyFigure->trigger();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime != nullptr);
        QVERIFY(mime->hasImage());
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()).width(), 1440);
        QVERIFY(mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));
        QVERIFY(dialogs->warnings.empty());
    }

    void saveFigureWritesTheFormatOfItsName()
    {
        QTemporaryDir dir;
        viewer->memoResults->setTextCursor(viewer->memoResults->document()->find(QStringLiteral("REPORT THREE")));
        dialogs->saveAnswers = {dir.filePath(QStringLiteral("three.png")).toStdString(),
                                dir.filePath(QStringLiteral("plain")).toStdString(), std::nullopt};
        viewer->mnuSaveFigureClick();
        viewer->mnuSaveFigureClick();
        viewer->mnuSaveFigureClick();  // cancelled: nothing
        QCOMPARE(dialogs->proposedNames.size(), std::size_t{3});
        QCOMPARE(dialogs->proposedNames[0], std::string("figure.svg"));
        QCOMPARE(dialogs->proposedNames[1], dir.filePath(QStringLiteral("three.png")).toStdString());
        QImage png(dir.filePath(QStringLiteral("three.png")));
        QCOMPARE(png.width(), 1440);
        QFile svg(dir.filePath(QStringLiteral("plain.svg")));  // no known extension: SVG
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("Score 85"));
        QVERIFY(dialogs->errors.empty());
    }

    void saveAsPdfHoldsEveryReportAndFigure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("results.pdf"));
        dialogs->saveAnswers = {path.toStdString()};
        viewer->mnuSaveAsPdf->trigger();
        QCOMPARE(dialogs->proposedNames, std::vector<std::string>{"results.pdf"});
        QVERIFY(dialogs->errors.empty());
        QVERIFY(PdfPages(path) >= 1);
        const QByteArray text = PdfText(path);
        // The reports' lines, as selectable text, in order, and each figure's own text.
        const qsizetype one = text.indexOf("REPORT ONE"), two = text.indexOf("REPORT TWO"),
                        three = text.indexOf("REPORT THREE");
        QVERIFY2(one >= 0 && one < two && two < three, text.constData());
        QVERIFY(text.contains("a line of the report THREE"));
        QVERIFY(text.indexOf("Score 70 against the controls") > one);
        QVERIFY(text.indexOf("Score 85 against the controls") > three);
        // Each figure writes its percentage on its area and in its legend.
        QCOMPARE(text.count("% below"), 2);
        QCOMPARE(text.count("Below the score: "), 2);
        // Every font embedded: pdffonts' columns end in emb, sub, uni, object and generation.
        QByteArray fonts;
        QCOMPARE(Tool(QStringLiteral("pdffonts"), {path}, &fonts), QString());
        const QList<QByteArray> rows = fonts.split('\n').mid(2);
        int listed = 0;
        for (const QByteArray& row : rows) {
            const QList<QByteArray> columns = row.simplified().split(' ');
            if (columns.size() < 6)
                continue;
            ++listed;
            QVERIFY2(columns[columns.size() - 5] == "yes", row.constData());
        }
        QVERIFY(listed >= 2);  // the report's fixed-pitch face and the figures' sans
        QVERIFY(fonts.contains("LiberationMono") && fonts.contains("LiberationSans"));
        // Saving again proposes the name chosen before; cancelling writes nothing.
        viewer->mnuSaveAsPdf->trigger();
        QCOMPARE(dialogs->proposedNames.back(), path.toStdString());
    }

    void saveAsPdfReportsAPlaceItCannotWrite()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("taken.pdf"));
        dialogs->saveAnswers = {dir.filePath(QStringLiteral("taken.pdf")).toStdString()};
        viewer->mnuSaveAsPdf->trigger();
        QCOMPARE(dialogs->errors.size(), std::size_t{1});
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.pdf"))).isDir());
    }

    void printShowsTheDialogAndPrintsThePagesChosen()
    {
        QTemporaryDir dir;
        printDialog->pdfPath = dir.filePath(QStringLiteral("printed.pdf"));
        // Enough reports for several pages.
        for (int i = 0; i < 12; ++i)
            viewer->AppendReport(ReportLines("MORE " + std::to_string(i)), CaseFigure(60 + i));
        viewer->mnuPrintDialog->trigger();
        QCOMPARE(printDialog->pagesShown.size(), std::size_t{1});
        const int pages = printDialog->pagesShown[0];
        QVERIFY(pages >= 3);
        QCOMPARE(PdfPages(printDialog->pdfPath), pages);
        QVERIFY(PdfText(printDialog->pdfPath).contains("REPORT MORE 11"));
        QVERIFY(printer->jobs.empty());  // Print All's printer is not used
        QVERIFY(dialogs->errors.empty());

        // Pages 2 to 3 only.
        printDialog->pdfPath = dir.filePath(QStringLiteral("range.pdf"));
        printDialog->fromPage = 2;
        printDialog->toPage = 3;
        viewer->mnuPrintDialog->trigger();
        QCOMPARE(PdfPages(printDialog->pdfPath), 2);
        QVERIFY(!PdfText(printDialog->pdfPath).contains("REPORT ONE"));

        // Cancelled: nothing printed.
        printDialog->answer = false;
        printDialog->pdfPath = dir.filePath(QStringLiteral("cancelled.pdf"));
        viewer->mnuPrintDialog->trigger();
        QCOMPARE(printDialog->pagesShown.size(), std::size_t{3});
        QVERIFY(!QFile::exists(printDialog->pdfPath));
    }

    void printAllKeepsItsPlainJob()
    {
        viewer->mnuPrint->trigger();
        QCOMPARE(printer->jobs.size(), std::size_t{1});
        QVERIFY(printDialog->pagesShown.empty());
    }

    void closingByTheWindowSystemAsksAsExitDoes()
    {
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        dialogs->confirmAnswer = false;
        CloseAsTheWindowSystemDoes(*viewer);
        QCOMPARE(dialogs->confirms, std::vector<std::string>{"Exit from program?"});
        QVERIFY(viewer->isVisible());
        QCOMPARE(quits, 0);
        QVERIFY(viewer->Text().find("REPORT THREE") != std::string::npos);
        dialogs->confirmAnswer = true;
        CloseAsTheWindowSystemDoes(*viewer);
        QCOMPARE(dialogs->confirms.size(), std::size_t{2});
        QCOMPARE(quits, 1);
    }

private:
    std::unique_ptr<DialogsRecorder> dialogs;
    std::unique_ptr<PrinterRecorder> printer;
    std::unique_ptr<PrintDialogRecorder> printDialog;
    std::unique_ptr<TfrmTemplateResults> viewer;
    int quits = 0;
};

QTEST_MAIN(ViewerDocumentTest)
#include "ViewerDocumentTest.moc"
