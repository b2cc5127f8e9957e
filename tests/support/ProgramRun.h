#pragma once
// Running the real program as a script runs it, for the tests of its command line.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What one run of the program gave: its exit status (-1 when it did not start, crashed or
// was killed for taking too long) and both of its outputs.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// The environment of a script: no display of any kind (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM), LC_ALL = `locale`, and the user's home and its data and settings
// folders under `home`.
inline QProcessEnvironment ScriptEnvironment(const QString& home, const QString& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return env;
}

// Runs `program` with `args` in `workingDirectory`, `input` on its standard input; a run
// that takes longer than `timeoutMs` is killed.
inline Run RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      const QString& workingDirectory, const QByteArray& input, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Keys (of the JSON the program writes) as Qt strings, in the same order.
inline QStringList QtKeys(const std::vector<std::string>& keys)
{
    QStringList out;
    for (const std::string& key : keys)
        out << QString::fromStdString(key);
    return out;
}
