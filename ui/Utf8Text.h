#pragma once
// Qt's texts (the windows' and the command line's) to and from UTF-8, the encoding of the
// window-free code's strings.
#include <string>
#include <string_view>

#include <QString>

inline std::string ToUtf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

inline QString FromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
