#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dorvo::ui_kit::test {

/// Collects the log lines written while it lives (category-free text only).
class MessageCapture {
public:
    MessageCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    /// Number of captured lines that contain `text`.
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : s_lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    /// Every captured line with its level.
    static inline QStringList s_lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        static const char *levels[] = {"debug", "warning", "critical", "fatal", "info"};
        s_lines.append(QString::fromLatin1(levels[type]) + QLatin1Char(' ') + message);
    }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace dorvo::ui_kit::test
