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

    if (const std::optional<QString> reason = WriteFileWhole(path, bytes))
        return Failure(path, *reason);
    return {true, {}};
}

std::optional<QString> WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a temporary file beside the target and renames it over the target
    // in commit(); the target is untouched until then, and a QSaveFile destroyed without a
    // commit removes its temporary file. commit() reports neither a failed flush of a
    // buffer nor a failed sync, and a write cut short by a full disk comes back as a short
    // count with no reason: so the file is written unbuffered, the rest of a short write is
    // written again (which then fails with the system's reason), and the file is synced
    // here; any failure ends the save before the rename.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return file.errorString();
        done += n;
    }
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
