#include "results/QtResultsPrinter.h"

#include <cups/cups.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "PrintLeftovers.h"
#include "ui/WaitCursor.h"

namespace {
constexpr int PrintPointSize = 8;
constexpr auto JobName = "results";

using std::chrono::milliseconds;

// The print server the clients of this process talk to (CUPS_SERVER, client.conf, or
// the local default), for the messages; read locally, without asking the server.
std::string PrintServerName()
{
    const char* server = cupsServer();
    return server && *server ? server : "(the default print server)";
}

// "30 s", "2.5 s".
std::string SecondsText(milliseconds bound)
{
    const auto ms = bound.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

// Runs `task` on a thread of its own and waits at most `bound` for its result, keeping
// the windows painted meanwhile under the wait cursor; user input is held until the wait
// ends, so no second command starts inside this one. Nothing when the bound passed
// first: the task then runs on by itself, and what it returns is released on its own
// thread when it ends. An exception of the task is thrown here.
template <class Result>
std::optional<Result> RunBounded(milliseconds bound, std::function<Result()> task)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread([promise, task = std::move(task)] {
        try {
            promise->set_value(task());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();

    const WaitCursor busy;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    constexpr milliseconds slice{10};
    while (result.wait_for(slice) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, static_cast<int>(slice.count()));
    }
    return result.get();
}

// The default printer, opened for a job of ours, or the reason it cannot be used.
struct OpenedPrinter {
    std::unique_ptr<QPrinter> printer;
    std::string error;
};

// Finds the default printer and reads its settings (both ask the print server).
OpenedPrinter OpenDefaultPrinter()
{
    OpenedPrinter opened;
    // Without a print system QPrinter falls back to PDF output with no file name; ask
    // for the default printer first.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        opened.error = "There is no default printer. Set up a printer as the default and print again.";
        return opened;
    }
    opened.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!opened.printer->isValid()) {
        opened.error = "The default printer \"" + info.printerName().toStdString() + "\" cannot be used.";
        opened.printer.reset();
    }
    return opened;
}

// What SubmitJob needs of the printer, read on the window thread before the hand-over.
struct JobOptions {
    QByteArray queue;
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

// The options Qt's own print engine would send for a job on `printer` (paper, sides,
// orientation), and its queue.
JobOptions OptionsFor(const QPrinter& printer)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                   : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    // A printer name may carry an instance ("queue/instance"); jobs go to the queue.
    return {printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit(), std::move(options)};
}

// A wait of libcups on our connection that took longer than the connection's timeout:
// give up (the caller's bound has passed by then).
int GiveUp(http_t*, void*) { return 0; }

// Hands the finished job file to the print system as one job, on a connection of its own
// whose every wait gives up after `patience`. An empty result means the print system
// took the job; otherwise it is the print system's reason.
std::string SubmitJob(const JobOptions& job, const QByteArray& jobFile, milliseconds patience)
{
    int cancel = 0;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(patience.count()), &cancel);
    if (!http) {
        const char* reason = cupsLastErrorString();
        return "the print server at " + PrintServerName() + " could not be reached" +
               (reason && *reason ? std::string(": ") + reason : std::string("."));
    }
    httpSetTimeout(http, static_cast<double>(patience.count()) / 1000.0, GiveUp, nullptr);
    std::vector<cups_option_t> cupsOptions;
    for (const auto& [name, value] : job.options)
        cupsOptions.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    const int jobId = cupsPrintFile2(http, job.queue.constData(), jobFile.constData(), JobName,
                                     static_cast<int>(cupsOptions.size()), cupsOptions.data());
    std::string refusal;
    if (jobId <= 0) {
        const char* reason = cupsLastErrorString();
        refusal = reason && *reason ? reason : "The print system gave no reason.";
    }
    httpClose(http);
    return refusal;
}
}  // namespace

QtResultsPrinter::QtResultsPrinter(std::chrono::milliseconds bound) : bound_(bound), font_(PrintFont()) {}

QtResultsPrinter::QtResultsPrinter(const QString& pdfFile) : pdfFile_(pdfFile), font_(PrintFont()) {}

QtResultsPrinter::~QtResultsPrinter() = default;

QFont QtResultsPrinter::PrintFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(PrintPointSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

bool QtResultsPrinter::OpenDefault(std::string& error)
{
    printer_.reset();
    if (pdfFile_.isEmpty()) {
        std::optional<OpenedPrinter> opened =
            RunBounded<OpenedPrinter>(bound_, [] { return OpenDefaultPrinter(); });
        if (!opened) {
            error = "The print system did not answer within " + SecondsText(bound_) +
                    " when asked for the default printer and its settings (print server: " + PrintServerName() +
                    "). Check that the print server is running, then print again.";
            return false;
        }
        if (!opened->printer) {
            error = opened->error;
            return false;
        }
        printer_ = std::move(opened->printer);
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfFile_);
    }
    printer_->setDocName(QString::fromLatin1(JobName));
    printer_->setFullPage(false);
    // No margin of our own: the printable area is the page less what the printer cannot reach.
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
    return true;
}

PrintMetrics QtResultsPrinter::Metrics() const
{
    const QRectF area = printer_->pageRect(QPrinter::DevicePixel);
    const QFontMetrics fm(font_, printer_.get());
    PrintMetrics m;
    m.pageWidth = static_cast<int>(std::floor(area.width()));
    m.pageHeight = static_cast<int>(std::floor(area.height()));
    m.textHeight = fm.height();
    // The character height of an 8-point font at the printer's resolution.
    m.charHeight = static_cast<int>(std::lround(PrintPointSize * printer_->resolution() / 72.0));
    return m;
}

int QtResultsPrinter::TextWidth(std::u32string_view text) const
{
    const QFontMetrics fm(font_, printer_.get());
    return fm.horizontalAdvance(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}

bool QtResultsPrinter::PrintJob(const std::vector<PrintedPage>& pages, std::string& error)
{
    if (!printer_) {
        error = "The printer could not start the print job.";
        return false;
    }
    if (!pdfFile_.isEmpty())
        return Paint(pages, error);

    // Qt's print engine would send the job to the print system itself and drop the
    // answer, so a queue that refuses work would print nothing and say nothing. The same
    // engine writes the job into a file of ours instead (a name without ".pdf" keeps the
    // printer's engine, and with it the page layout), which we submit and whose answer
    // we check.
    // The folder's name carries our pid, so that the next print (or start) can tell a
    // leftover of a killed print from a print under way, and remove it. Shared with the
    // hand-over below, which may outlive this call.
    RemoveLeftoverPrintFolders(QFile::encodeName(QDir::tempPath()).toStdString());
    const auto folder = std::make_shared<QTemporaryDir>(
        QDir::tempPath() + QLatin1Char('/') + QString::fromStdString(PrintFolderPrefix(QCoreApplication::applicationPid())) +
        QStringLiteral("XXXXXX"));
    if (!folder->isValid()) {
        error = "The print job could not be prepared: " + folder->errorString().toStdString();
        return false;
    }
    const QString jobFile = folder->filePath(QString::fromLatin1(PrintJobFileName.data(), PrintJobFileName.size()));
    printer_->setOutputFileName(jobFile);
    const bool painted = Paint(pages, error);
    printer_->setOutputFileName(QString());
    if (!painted)
        return false;
    if (QFileInfo(jobFile).size() <= 0) {
        error = "The print job could not be prepared in " + folder->path().toStdString() + ".";
        return false;
    }
    // The hand-over waits on its own thread; its connection gives up a little after the
    // bound, so that a server that never answers does not keep it for good. The job
    // folder stays until then.
    const JobOptions job = OptionsFor(*printer_);
    const QByteArray jobPath = QFile::encodeName(jobFile);
    const milliseconds patience = bound_ + milliseconds(5000);
    std::optional<std::string> answer = RunBounded<std::string>(bound_, [job, jobPath, patience, folder] {
        return SubmitJob(job, jobPath, patience);
    });
    if (!answer) {
        error = "The printer \"" + printer_->printerName().toStdString() +
                "\" did not take the print job: the print server at " + PrintServerName() +
                " did not answer within " + SecondsText(bound_) +
                ". Check that the print server is running, then print again.";
        return false;
    }
    const std::string& refusal = *answer;
    if (!refusal.empty()) {
        error = "The printer \"" + printer_->printerName().toStdString() + "\" did not take the print job: " + refusal;
        return false;
    }
    return true;
}

bool QtResultsPrinter::Paint(const std::vector<PrintedPage>& pages, std::string& error)
{
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        error = "The printer could not start the print job.";
        return false;
    }
    painter.setFont(font_);
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer_->newPage()) {
            painter.end();
            error = "The printer could not begin a new page.";
            return false;
        }
        for (const PrintedLine& line : pages[i]) {
            if (!line.text.empty())
                painter.drawText(line.x, line.y + ascent,
                                 QString::fromUcs4(line.text.data(), static_cast<qsizetype>(line.text.size())));
        }
    }
    if (!painter.end()) {
        error = "The print job could not be completed.";
        return false;
    }
    return true;
}
