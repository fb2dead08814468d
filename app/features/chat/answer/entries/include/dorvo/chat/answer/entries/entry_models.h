#pragma once

#include "dorvo/chat/answer/entries/open_sources.h"

#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/chat/state/chat_message_value.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::chat::answer {

/// What one message entry derives from its message: the role, the stored tool call or web
/// search, its sources and the keys that decide when the entry's reveal replays.
class MessageEntryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The message.
    Q_PROPERTY(dorvo::chat::ChatMessageValue message READ message WRITE setMessage NOTIFY messageChanged)
    /// The role's wire value ("USER", "ASSISTANT", ...), empty without a message.
    Q_PROPERTY(QString role READ role NOTIFY messageChanged)
    /// True when the message cites sources.
    Q_PROPERTY(bool hasSources READ hasSources NOTIFY messageChanged)
    /// How many sources the message cites.
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY messageChanged)
    /// The stored tool call's card (see toolCallCard), or null.
    Q_PROPERTY(QVariant storedToolCall READ storedToolCall NOTIFY messageChanged)
    /// The stored web search's card (see webSearchCard), or null.
    Q_PROPERTY(QVariant storedWebSearch READ storedWebSearch NOTIFY messageChanged)
    /// Equal for equal role and content (questions and stored activities).
    Q_PROPERTY(int contentRevealKey READ contentRevealKey NOTIFY messageChanged)
    /// Equal for equal role, creation time and whether there is any text (answers).
    Q_PROPERTY(int answerRevealKey READ answerRevealKey NOTIFY messageChanged)

public:
    explicit MessageEntryModel(QObject *parent = nullptr) : QObject(parent) {}

    ChatMessageValue message() const { return m_message; }
    void setMessage(const ChatMessageValue &message);
    QString role() const { return m_message.role(); }
    bool hasSources() const { return sourceCount() > 0; }
    int sourceCount() const { return m_message.sourceCount(); }
    QVariant storedToolCall() const;
    QVariant storedWebSearch() const;
    int contentRevealKey() const;
    int answerRevealKey() const;

    /// The message's sources as view models in the language of `texts`.
    Q_INVOKABLE QVariantList sourceViews(dorvo::shell::AppTexts *texts) const;

signals:
    void messageChanged();

private:
    ChatMessageValue m_message;
};

/// A view's hold on state of the app's container: it subscribes once it is complete and again
/// when its key changes, and drops the hold when it goes.
class ContainerView : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit ContainerView(QObject *parent = nullptr) : QObject(parent) {}

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void containerChanged();

protected:
    /// Drops the holds and subscribes anew (the key or the container changed).
    virtual void subscribe(state::Container &container) = 0;
    /// Drops the holds (no container).
    virtual void unsubscribe() = 0;
    /// Subscribes again if the element is complete.
    void resubscribe() { m_container.reattach(); }

private:
    void attach();

    state::QmlContainerSlot m_container{[this] { attach(); }};
};

/// Cards of one kind (see toolCallCard and webSearchCard), in order, under the role "card". A card
/// keeps its row when a later event changes it or adds another card, so its delegate, and whether
/// the user opened it, outlives the event.
class ActivityCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    /// How many cards there are.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CardRole = Qt::UserRole + 1 };

    explicit ActivityCardList(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int count() const { return static_cast<int>(m_cards.size()); }
    /// Takes the new cards: rows that exist change in place, the rest are added or removed at the
    /// end (a stream only ever adds cards or finishes one where it stands).
    void setCards(const QVariantList &cards);
    /// The card in `row`, or null.
    Q_INVOKABLE QVariant cardAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QVariantList m_cards;
};

/// The live tool calls and web searches of the answer under one message key, as card lists.
class StreamActivityModel : public dorvo::chat::answer::ContainerView {
    Q_OBJECT
    QML_ELEMENT
    /// The message key.
    Q_PROPERTY(QString messageKey READ messageKey WRITE setMessageKey NOTIFY messageKeyChanged)
    /// The tool calls' cards, in order.
    Q_PROPERTY(dorvo::chat::answer::ActivityCardList *toolCalls READ toolCalls CONSTANT)
    /// The web searches' cards, in order.
    Q_PROPERTY(dorvo::chat::answer::ActivityCardList *webSearches READ webSearches CONSTANT)

public:
    explicit StreamActivityModel(QObject *parent = nullptr) : ContainerView(parent) {}

    QString messageKey() const { return m_messageKey; }
    void setMessageKey(const QString &key);
    ActivityCardList *toolCalls() const { return m_toolCalls; }
    ActivityCardList *webSearches() const { return m_webSearches; }

signals:
    void messageKeyChanged();

protected:
    void subscribe(state::Container &container) override;
    void unsubscribe() override;

private:
    void setCalls(const std::vector<ChatToolCall> &calls);
    void setSearches(const std::vector<ChatWebSearch> &searches);

    QString m_messageKey;
    ActivityCardList *m_toolCalls = new ActivityCardList(this);
    ActivityCardList *m_webSearches = new ActivityCardList(this);
    state::Subscription m_callsHold;
    state::Subscription m_searchesHold;
};

/// The sources of a whole thread, for citation chips: the source a number cites.
class ThreadSourcesLookup : public dorvo::chat::answer::ContainerView {
    Q_OBJECT
    QML_ELEMENT
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The texts of the view models.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    /// How many sources the thread has.
    Q_PROPERTY(int count READ count NOTIFY sourcesChanged)

public:
    explicit ThreadSourcesLookup(QObject *parent = nullptr) : ContainerView(parent) {}

    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    shell::AppTexts *texts() const { return m_texts; }
    void setTexts(shell::AppTexts *texts);
    int count() const { return static_cast<int>(m_sources.size()); }

    /// The view model of the first source of the thread with this citation index, or null.
    Q_INVOKABLE QVariant viewFor(int citationIndex) const;

signals:
    void threadIdChanged();
    void textsChanged();
    void sourcesChanged();

protected:
    void subscribe(state::Container &container) override;
    void unsubscribe() override;

private:
    QString m_threadId;
    QPointer<shell::AppTexts> m_texts;
    std::vector<AnswerSource> m_sources;
    state::Subscription m_hold;
};

/// The side panel's sources of one thread: what it shows, and the buttons that open and close it.
class ThreadOpenSources : public dorvo::chat::answer::ContainerView {
    Q_OBJECT
    QML_ELEMENT
    /// The thread.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The texts of the view models.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    /// True while the panel shows sources.
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY sourcesChanged)
    /// How many sources the panel shows.
    Q_PROPERTY(int count READ count NOTIFY sourcesChanged)
    /// The shown sources' view models.
    Q_PROPERTY(QVariantList views READ views NOTIFY sourcesChanged)

public:
    explicit ThreadOpenSources(QObject *parent = nullptr) : ContainerView(parent) {}

    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    shell::AppTexts *texts() const { return m_texts; }
    void setTexts(shell::AppTexts *texts);
    bool isOpen() const { return m_open.has_value(); }
    int count() const { return m_open ? static_cast<int>(m_open->size()) : 0; }
    QVariantList views() const { return m_views; }

    /// Closes the panel.
    Q_INVOKABLE void clear();
    /// The wide window's press of an answer's sources button: closes the panel when it shows this
    /// answer's sources, otherwise shows them.
    Q_INVOKABLE void toggle(const dorvo::chat::ChatMessageValue &message);
    /// True while the panel shows exactly this answer's sources.
    Q_INVOKABLE bool isShowing(const dorvo::chat::ChatMessageValue &message) const;

signals:
    void threadIdChanged();
    void textsChanged();
    void sourcesChanged();

protected:
    void subscribe(state::Container &container) override;
    void unsubscribe() override;

private:
    OpenSourcesNotifier *notifier() const;
    void setOpen(const OpenSources &open);
    void rebuildViews();

    QString m_threadId;
    QPointer<shell::AppTexts> m_texts;
    OpenSources m_open;
    QVariantList m_views;
    QPointer<OpenSourcesNotifier> m_notifier;
    state::Subscription m_hold;
};

/// Puts a text into a conversation's composer (a question's reuse button).
class ComposerDraftWriter : public dorvo::chat::answer::ContainerView {
    Q_OBJECT
    QML_ELEMENT
    /// The conversation's thread, or empty for the new chat.
    Q_PROPERTY(QString threadId MEMBER m_threadId NOTIFY threadIdChanged)

public:
    explicit ComposerDraftWriter(QObject *parent = nullptr) : ContainerView(parent) {}

    /// The conversation's draft becomes `text`; the composer shows it.
    Q_INVOKABLE void setDraft(const QString &text);

signals:
    void threadIdChanged();

protected:
    void subscribe(state::Container &container) override { m_target = &container; }
    void unsubscribe() override { m_target = nullptr; }

private:
    QString m_threadId;
    QPointer<state::Container> m_target;
};

}  // namespace dorvo::chat::answer
