/*
 * Creates empty, private files for downloads that are to be opened. createFile reduces the
 * downloaded name to a plain file name, then tries it and its numbered variants until one can be
 * created exclusively. The file is closed again before its path is returned, so the caller opens
 * it to write the content.
 */
#include "dorvo/shell/desktop/open_in_app_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvo::shell {

namespace {

// File names are limited to 255 bytes on the usual Linux file systems.
constexpr qsizetype kMaxNameBytes = 255;

bool isUnwanted(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format
           || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// The limit counts UTF-8 bytes, not characters, so the size is measured again after each cut. A
// stem of 254 letters "a" with ".pdf" has 258 bytes and loses three letters to reach 255.
QString withinByteLimit(QString name)
{
    while (name.toUtf8().size() > kMaxNameBytes) {
        const QFileInfo info(name);
        const QString suffix = info.suffix();
        // Shorten the stem and keep a short extension, so the default application still matches.
        if (!suffix.isEmpty() && suffix.size() < 16 && info.completeBaseName().size() > 1)
            name = info.completeBaseName().chopped(1) + QLatin1Char('.') + suffix;
        else
            name.chop(1);
    }
    return name;
}

// Only the last suffix counts as the extension: "a.tar.gz" becomes "a.tar (2).gz", and "README"
// becomes "README (2)".
QString numbered(const QString &name, int number)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString stem = info.completeBaseName();
    if (suffix.isEmpty() || stem.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name).arg(number);
    return QStringLiteral("%1 (%2).%3").arg(stem).arg(number).arg(suffix);
}

}  // namespace

QString safeDownloadName(const QString &downloadedName)
{
    QString name;
    name.reserve(downloadedName.size());
    for (const QChar c : downloadedName) {
        if (!isUnwanted(c))
            name.append(c);
    }
    // Both separators: a name from a server may come from any platform.
    const qsizetype lastSeparator = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (lastSeparator >= 0)
        name = name.mid(lastSeparator + 1);
    // Leading dots are stripped after the path is cut off, because the cut can expose them:
    // "../x/.profile" is first ".profile", then "profile". The name ".." ends up empty and becomes
    // "download".
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start).trimmed();
    if (name.isEmpty())
        return QStringLiteral("download");
    return withinByteLimit(name);
}

OpenInAppFolder::OpenInAppFolder(const QString &parent)
    : m_dir(QDir(parent.isEmpty() ? QDir::tempPath() : parent).filePath(QStringLiteral("dorvo-open-XXXXXX")))
{
    if (m_dir.isValid())
        ::chmod(QFile::encodeName(m_dir.path()).constData(), S_IRWXU);
}

std::optional<QString> OpenInAppFolder::createFile(const QString &downloadedName) const
{
    if (!m_dir.isValid())
        return std::nullopt;
    const QString name = safeDownloadName(downloadedName);
    // The first attempt uses the plain name, so numbering starts at 2. The bound ends the search
    // with no file when all 1000 names are taken.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate = attempt == 1 ? name : withinByteLimit(numbered(name, attempt));
        const QString path = QDir(m_dir.path()).filePath(candidate);
        // O_EXCL | O_NOFOLLOW: neither an existing file nor a planted link is ever written through.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
            // The path is usable only while this folder object lives, since its destruction
            // removes the folder with its files.
            return path;
        }
        // Only a name that is already taken is worth another number. Other errors, such as a full
        // disk, end the search at once.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace dorvo::shell
