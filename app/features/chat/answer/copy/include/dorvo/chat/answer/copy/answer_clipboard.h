#pragma once

#include "dorvo/chat/answer/copy/clipboard_service.h"

#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::chat::answer {

/// The clipboard service for views: the copy buttons of an answer, of an answer's picture and of
/// a transcript call it. It reaches the service of its container (by default its engine's).
class AnswerClipboard : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit AnswerClipboard(QObject *parent = nullptr);

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    /// The markdown as rich and plain text; false when the clipboard holds neither.
    Q_INVOKABLE bool copyMarkdownRich(const QString &markdown);
    /// The text as it is; false when the clipboard does not hold it.
    Q_INVOKABLE bool copyRawText(const QString &text);
    /// The picture at `url`; settles with true when the clipboard holds the picture or at least
    /// its HTML and URL, false otherwise (also without a container).
    Q_INVOKABLE QCoro::QmlTask copyImage(const QString &url);

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void containerChanged();

private:
    std::shared_ptr<ClipboardService> service();

    state::QmlContainerSlot m_container;
};

}  // namespace dorvo::chat::answer
