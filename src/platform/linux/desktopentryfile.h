#pragma once

#include <QString>
#include <memory>

typedef struct _GKeyFile GKeyFile;

// The [Desktop Entry] group of a desktop entry file, read with GLib's key-file parser.
class DesktopEntryFile
{
public:
    // Reads the file at `path`; `isLoaded()` tells whether that worked.
    explicit DesktopEntryFile(const QString &path);

    // The file at `path` as it is now, parsed once for all who ask within one turn of the
    // event loop: a later ask in the same turn gets the same parse while stat() shows the file
    // with the same device, inode, size, modification and change time, and a new parse
    // otherwise; the next turn reads it anew. Without an application object (no event loop),
    // and for a path that stat() cannot see, every call parses. Main thread.
    static std::shared_ptr<const DesktopEntryFile> current(const QString &path);

    // How many files this process has parsed (tests compare it).
    static qsizetype parseCount();
    ~DesktopEntryFile();
    DesktopEntryFile(const DesktopEntryFile &) = delete;
    DesktopEntryFile &operator=(const DesktopEntryFile &) = delete;

    // The file was read and has a [Desktop Entry] group.
    bool isLoaded() const { return m_loaded; }
    // Why the file could not be parsed (GLib's message); empty when it was parsed, also when it
    // then had no [Desktop Entry] group.
    const QString &error() const { return m_error; }

    // The value of `key` in the [Desktop Entry] group; empty when missing.
    QString string(const char *key) const;
    // The value of `key` for the current locale, else its plain value; empty when missing.
    QString localeString(const char *key) const;
    // The boolean value of `key`; false when missing or not a boolean.
    bool boolean(const char *key) const;

    // Type=Application.
    bool isApplication() const;

private:
    struct Free
    {
        void operator()(GKeyFile *file) const;
    };
    std::unique_ptr<GKeyFile, Free> m_file;
    bool m_loaded = false;
    QString m_error;
};
