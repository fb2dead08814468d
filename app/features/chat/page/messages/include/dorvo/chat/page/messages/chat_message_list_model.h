#pragma once

#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>

#include <QAbstractListModel>
#include <QHash>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::chat {

/// The rows of a conversation's message list, newest first: row 0 is the newest message, so a
/// bottom-to-top list puts it at the bottom. Rows are inserted and removed as the history changes,
/// never reset, so the rows above a new message keep their items. A row shows the streamed answer
/// while one is held under its key, else the history's message; while the reader is away from the
/// newest end (`atNewest` false) a row that has shown something keeps showing it and catches up
/// when the reader is back, so a streamed answer does not change under a reader who scrolled away.
class ChatMessageListModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to read; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// True for the loading placeholder: four finished sample messages instead of the history.
    Q_PROPERTY(bool placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    /// True while the reader is at (or within reach of) the newest end; false freezes the rows.
    Q_PROPERTY(bool atNewest READ atNewest WRITE setAtNewest NOTIFY atNewestChanged)
    /// True while an answer of this conversation streams.
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    /// The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// True once the rows show a history (the samples count as one): the rows before are no
    /// messages that were added.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    /// How many row items views reported as created (for benchmarks).
    Q_PROPERTY(int rowBuilds READ rowBuilds NOTIFY countersChanged)
    /// How many times the model told views that a row's content changed (for benchmarks).
    Q_PROPERTY(int rowUpdates READ rowUpdates NOTIFY countersChanged)
    /// How many times views reported a row laid out again after its first layout (for benchmarks).
    Q_PROPERTY(int rowLayouts READ rowLayouts NOTIFY countersChanged)
    /// The most row items created for any one message key (1 when no item was built twice).
    Q_PROPERTY(int maxBuildsPerKey READ maxBuildsPerKey NOTIFY countersChanged)

public:
    enum Role { MessageKeyRole = Qt::UserRole + 1, MessageRole, IsStreamingRole };
    Q_ENUM(Role)

    explicit ChatMessageListModel(QObject *parent = nullptr);
    ~ChatMessageListModel() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    bool placeholder() const { return m_placeholder; }
    void setPlaceholder(bool placeholder);
    bool atNewest() const { return m_atNewest; }
    void setAtNewest(bool atNewest);
    bool isStreaming() const { return m_isStreaming; }
    int count() const { return rowCount(); }
    bool loaded() const { return m_loaded; }
    int rowBuilds() const { return m_rowBuilds; }
    int rowUpdates() const { return m_rowUpdates; }
    int rowLayouts() const { return m_rowLayouts; }
    int maxBuildsPerKey() const { return m_maxBuildsPerKey; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The row of a message key, or -1 when the conversation has no such key.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    /// The key of a row, or empty.
    Q_INVOKABLE QString keyAt(int row) const;
    /// A view reports that it created the item of a row.
    Q_INVOKABLE void noteRowBuilt(const QString &key);
    /// A view reports that a row's item was laid out again after its first layout.
    Q_INVOKABLE void noteRowLaidOut(const QString &key);
    /// Zeroes the counters (a benchmark's phases).
    Q_INVOKABLE void resetCounters();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void threadIdChanged();
    void placeholderChanged();
    void atNewestChanged();
    void isStreamingChanged();
    void countChanged();
    void loadedChanged();
    void countersChanged();

private:
    struct Impl;

    void attach();
    void subscribe();
    void setLoaded(bool loaded);

    state::QmlContainerSlot m_container{[this] { attach(); }};
    std::unique_ptr<Impl> m_d;
    QString m_threadId;
    bool m_placeholder = false;
    bool m_atNewest = true;
    bool m_isStreaming = false;
    bool m_loaded = false;
    int m_rowBuilds = 0;
    int m_rowUpdates = 0;
    int m_rowLayouts = 0;
    int m_maxBuildsPerKey = 0;
    QHash<QString, int> m_buildsPerKey;
};

}  // namespace dorvo::chat
