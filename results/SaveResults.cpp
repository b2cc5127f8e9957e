#include "results/SaveResults.h"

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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure(path, reason);
    }
    if (!file.commit())
        return Failure(path, file.errorString());
    return {true, {}};
}
