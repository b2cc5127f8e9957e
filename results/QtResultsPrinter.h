#pragma once
// The viewer's printer on Qt: the system's default printer (QPrinterInfo), no print
// dialog, "Courier New" 8 pt black, pages as laid out by LayOutPrintText. Qt draws the
// job; it goes to the print system through libcups, so that a refusal reaches the user.
// A printer built with a PDF file name writes that file instead (for layout checks
// without a queue).
//
// Every exchange with the print system (finding the default printer and reading its
// settings, handing over the job) runs on a thread of its own and is waited for at most
// `bound`; meanwhile the windows keep painting under the wait cursor (user input waits
// until the answer or the bound). An exchange that has not answered by then ends the
// command with an error naming it and the print server; its thread finishes on its own
// when the server answers (a job hand-over gives up by itself shortly after the bound).
#include <QFont>
#include <QString>
#include <chrono>
#include <memory>

#include "results/ResultsPrinter.h"

class QPrinter;

class QtResultsPrinter : public ResultsPrinter {
public:
    // The longest wait for one answer of the print system.
    static constexpr std::chrono::milliseconds DefaultBound{30000};

    explicit QtResultsPrinter(std::chrono::milliseconds bound = DefaultBound);
    explicit QtResultsPrinter(const QString& pdfFile);
    ~QtResultsPrinter() override;

    bool OpenDefault(std::string& error) override;
    PrintMetrics Metrics() const override;
    int TextWidth(std::u32string_view text) const override;
    bool PrintJob(const std::vector<PrintedPage>& pages, std::string& error) override;

    // The font of printed results.
    static QFont PrintFont();

private:
    // Draws the pages on the opened printer's current output.
    bool Paint(const std::vector<PrintedPage>& pages, std::string& error);

    std::chrono::milliseconds bound_ = DefaultBound;
    QString pdfFile_;
    std::unique_ptr<QPrinter> printer_;
    QFont font_;
};
