#include "results/SaveResults.h"

#include <cerrno>
#include <unistd.h>

#include <QSaveFile>
#include <QStringEncoder>

#include "results/ResultsText.h"

namespace {

SaveOutcome Failure(const QString& path, const QString& reason)
{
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

    // QSaveFile writes a temporary file beside the target and renames it over the target
    // in commit(); the target is untouched until then, and a QSaveFile destroyed without a
    // commit removes its temporary file. Its writes are buffered, and commit() neither
    // reports a failed flush of that buffer nor a failed sync: so the buffer is flushed and
    // the file synced here, and any failure cancels the save before the rename.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Failure(path, file.errorString());
    if (::fsync(file.handle()) != 0)
        return Failure(path, qt_error_string(errno));
    if (!file.commit())
        return Failure(path, file.errorString());
    return {true, {}};
}
