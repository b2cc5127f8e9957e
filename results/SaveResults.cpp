/*
 * Converts line ends first, then encodes, then replaces the file; text that cannot be encoded
 * returns a failure before the target is touched.
 */
#include "results/SaveResults.h"

#include <string_view>

#include <QFile>
#include <QStringEncoder>

#include "io/AtomicFile.h"
#include "results/ResultsText.h"

namespace {

SaveOutcome Failure(const QString& path, const QString& reason)
{
    // Both values go in through one arg call, so a path that itself contains "%2" is not filled in
    // with the reason.
    return {false, QStringLiteral("The results could not be saved to \"%1\": %2")
                       .arg(path, reason)
                       .toStdString()};
}

}  // namespace

SaveOutcome SaveResultsFile(const QString& path, const QString& memoText)
{
    const std::string crlf = TextForSave(memoText.toStdString());
    QStringEncoder encoder(QStringConverter::System);
    const QByteArray bytes = encoder.encode(QString::fromStdString(crlf));
    if (encoder.hasError())
        return Failure(path, QStringLiteral("the text holds characters the system's encoding cannot write"));

    // Written through a link to the file it names, as a save to a linked file is meant.
    ReplaceOptions options;
    options.throughLink = true;
    // The view borrows the buffer of `bytes`, which must stay alive and unchanged until the
    // replacement returns.
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (const int error = ReplaceFileWhole(QFile::encodeName(path).toStdString(), content, options))
        return Failure(path, qt_error_string(error));
    return {true, {}};
}
