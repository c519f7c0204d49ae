#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A fresh HOME with its own XDG folders and TMPDIR for the life of the object; the previous
// environment comes back when it is destroyed.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString home() const { return path() + QStringLiteral("/home"); }
    QString dataHome() const { return path() + QStringLiteral("/data"); }
    QString configHome() const { return path() + QStringLiteral("/config"); }
    QString tempDir() const { return path() + QStringLiteral("/tmp"); }

    // Writes `data` to `path` (relative to the root of this folder or absolute), making folders.
    static void writeFile(const QString &path, const QByteArray &data);
    static QByteArray readFile(const QString &path);
    // Writes `script` to `path` as writeFile() does, as a program only its owner may run.
    static void writeProgram(const QString &path, const QByteArray &script);

private:
    void set(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};
