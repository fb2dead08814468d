#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace dorvo::test {

/// A memory field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1 where it cannot be read.
inline long processStatusKib(const char *field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

/// The process's resident memory in KiB.
inline long residentKib()
{
    return processStatusKib("VmRSS");
}

}  // namespace dorvo::test
