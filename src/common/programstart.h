#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

// What the programs `zandrit` and `zandrit-widget` share before they set anything up: their
// exit statuses, Qt's own options of a graphical start, the answer to --version, and the
// sentence with which a start ends where no display can be reached.
namespace ProgramStart {

// The exit statuses besides 0 (ran, handed over or answered) that both programs give.
inline constexpr int notUnderstood = 2;
inline constexpr int noDisplay = 3;

// Writes `text` as UTF-8 to `stream` and flushes it.
void print(std::FILE *stream, const QString &text);

// How many arguments a graphical-start option of Qt takes from `arguments` at `index` (itself
// and its value); 0 when it is none of them. Qt accepts each with one dash or two, and the
// options with a value also as "-option=value". The program leaves them to its application
// object.
int qtOptionLength(const QStringList &arguments, qsizetype index);

// The answer to --version: "<product> <version> (Build <number>)" and a line feed.
QString versionText(const QString &product);

// Qt ends the process (abort) when no platform plugin can reach a display. While this guard
// lives (around the making of the application object), that end is turned into one sentence on
// standard error, "<program>: " followed by why and by `need` (what the program needs the
// desktop session for), and the status `noDisplay`. Qt's other messages of that time are passed
// on once the guard goes. One guard at a time.
class DisplayGuard
{
public:
    DisplayGuard(const QString &program, const QString &need);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
};

} // namespace ProgramStart
