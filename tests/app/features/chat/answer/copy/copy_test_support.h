#pragma once

#include <dorvo/chat/answer/copy/clipboard.h>
#include <dorvo/chat/answer/copy/download_image.h>
#include <dorvo/shell/app_logger.h>

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace dorvo::chat::answer::testing {

/// A clipboard that keeps what was written and fails on request.
class FakeClipboard : public ClipboardAccess {
public:
    void writeItem(const ClipboardItem &item) override
    {
        ++itemWrites;
        if (failItems != 0) {
            if (failItems > 0)
                --failItems;
            throw ClipboardError("item refused");
        }
        items.push_back(item);
    }
    void writeText(const QString &text) override
    {
        ++textWrites;
        if (failText)
            throw ClipboardError("text refused");
        texts.push_back(text);
    }

    /// How many of the next item writes fail; negative: all of them.
    int failItems = 0;
    bool failText = false;
    int itemWrites = 0;
    int textWrites = 0;
    std::vector<ClipboardItem> items;
    std::vector<QString> texts;
};

/// A save dialog that answers as the test says and remembers how it was asked.
class FakeDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override
    {
        ++opened;
        this->title = title;
        suggested = suggestedName;
        co_return answer;
    }

    std::optional<QString> answer;
    int opened = 0;
    QString title;
    QString suggested;
};

/// The records of the application logger while it lives.
class LogCapture {
public:
    LogCapture()
    {
        m_id = shell::appLogger().addListener([this](const shell::LogRecord &record) { records.push_back(record); });
    }
    ~LogCapture() { shell::appLogger().removeListener(m_id); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    /// The record with exactly this message, if one was logged.
    std::optional<shell::LogRecord> find(const QString &message) const
    {
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const shell::LogRecord &record) { return record.message == message; });
        return it == records.end() ? std::nullopt : std::optional<shell::LogRecord>(*it);
    }

    std::vector<shell::LogRecord> records;

private:
    int m_id = 0;
};

}  // namespace dorvo::chat::answer::testing
