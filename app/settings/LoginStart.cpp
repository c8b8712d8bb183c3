/*
 * Keeps the start at login as one desktop entry file and caches nothing about it: enabled reads
 * the file afresh each time, and setEnabled writes or deletes it. The constructor settles the
 * folder and the program once. execValue turns that program into the text of the Exec key when the
 * entry is written.
 */
#include "LoginStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmo {
namespace {

constexpr char kProgramName[] = "velmo-core";

// Compares canonical paths, so a link on the search path that leads to the running file counts as
// the same program. A different copy found there does not, and the entry then gets the full path
// of the one running.
QString currentProgram()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QString::fromLatin1(kProgramName));
    // Installed, the entry names the program as the menu entry does, so it survives an upgrade
    // that moves the program's files.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self)
        return QString::fromLatin1(kProgramName);
    return QCoreApplication::applicationFilePath();
}

} // namespace

LoginStart::LoginStart(QString configHome, QString program)
    : m_configHome(configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                        : std::move(configHome)),
      m_program(program.isEmpty() ? currentProgram() : std::move(program))
{
}

QString LoginStart::entryPath() const
{
    return QDir(m_configHome).filePath(QStringLiteral("autostart/%1.desktop").arg(QLatin1String(kProgramName)));
}

bool LoginStart::enabled() const
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    // Looks for a whole line, in upper or lower case and with spaces allowed, so Hidden = TRUE
    // switches the entry off while a commented-out #Hidden=true does not. An entry that cannot be
    // opened has already counted as off.
    static const QRegularExpression off(
        QStringLiteral("^\\s*(Hidden\\s*=\\s*true|X-GNOME-Autostart-enabled\\s*=\\s*false)\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return !off.match(QString::fromUtf8(entry.readAll())).hasMatch();
}

QString LoginStart::execValue(const QString& program)
{
    // A plain path goes as it is; any other is quoted, with the characters that quoting keeps
    // special escaped by a backslash, and each backslash of those escapes doubled once more for
    // the string value the key holds. A '%' (a field code) is doubled in either case.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+,:@=-]+$"));
    QString value = program;
    if (!plain.match(program).hasMatch()) {
        QString quoted;
        // With a space in it, /opt/my app/run only gains the surrounding quotes; a $ comes out as
        // two backslashes and the $.
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1String("\\\\");
            quoted += c;
        }
        value = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return value.replace(QLatin1Char('%'), QLatin1String("%%"));
}

Outcome LoginStart::setEnabled(bool on) const
{
    const QString path = entryPath();
    if (!on) {
        // An entry that is already gone counts as turned off.
        if (QFile::exists(path) && !QFile::remove(path))
            return Outcome::error(
                QStringLiteral("The start at login could not be turned off: %1 cannot be removed.").arg(path));
        return Outcome::success(QStringLiteral("Velmo Core will no longer start when you log in"));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the entry only at commit, so a failure on the way keeps the old one.
    // Writing it whole also drops an earlier Hidden=true line. A folder that could not be made
    // shows up below as a failed open.
    QSaveFile file(path);
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Velmo Core\n"
                                        "Comment=Starts the front desk when you log in\n"
                                        "Exec=%1\n"
                                        "Icon=velmo-core\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(m_program));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return Outcome::error(QStringLiteral("The start at login could not be turned on: %1 cannot be written (%2).")
                                  .arg(path, file.errorString()));
    return Outcome::success(QStringLiteral("Velmo Core will start when you log in"));
}

} // namespace velmo
