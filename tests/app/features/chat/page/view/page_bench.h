#pragma once

#include <dorvo/router/router.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::chat::testing {

struct PageFixture;

/// The chat page's state for the view tests: the stand-in core API, the app's router and English
/// or German texts, made the QML engine's container. Each start() makes a fresh one; the earlier
/// ones live on until the bench goes, so views a test left behind never reach a destroyed one.
class PageBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The router of the current container.
    Q_PROPERTY(dorvo::router::Router *router READ router NOTIFY started)
    /// The texts the views read.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY started)
    /// The router's location, followed as it changes.
    Q_PROPERTY(QString currentLocation READ location NOTIFY locationChanged)

public:
    explicit PageBench(QObject *parent = nullptr);
    ~PageBench() override;

    router::Router *router() const;
    shell::AppTexts *texts() const { return m_texts; }

    void classBegin() override {}
    void componentComplete() override;

    /// A fresh container; `chatWidth` below 0 stores none.
    Q_INVOKABLE void start(double chatWidth = -1, const QString &language = QStringLiteral("en"));
    /// Goes to `location` and lets the queued notices run.
    Q_INVOKABLE void go(const QString &location);
    /// The router's location.
    Q_INVOKABLE QString location() const;
    /// Answers GET "/chat/threads/{id}" with a thread titled `title`, or with `status` when it is
    /// not 200, after `delayMs`.
    Q_INVOKABLE void answerThread(int status, const QString &title = {}, int delayMs = 0);
    /// Answers GET "/chat/threads/{id}/history" with `messages` user messages, or with `status`.
    Q_INVOKABLE void answerHistory(int status, int messages = 0, int delayMs = 0);
    /// Answers GET "/focus-rooms/{id}" with a room titled `title`, or with `status`, after `delayMs`.
    Q_INVOKABLE void answerFocusRoom(int status, const QString &title = {}, int delayMs = 0);
    /// The stored "chatWidth", or -1.
    Q_INVOKABLE double storedChatWidth() const;
    /// How often the platform store was asked to write "chatWidth".
    Q_INVOKABLE int chatWidthWrites() const;

signals:
    void started();
    void locationChanged();

private:
    std::vector<std::unique_ptr<PageFixture>> m_fixtures;
    QPointer<shell::AppTexts> m_texts;
};

}  // namespace dorvo::chat::testing
