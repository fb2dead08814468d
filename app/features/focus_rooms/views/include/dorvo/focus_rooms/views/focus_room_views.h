#pragma once

#include <dorvo/api/model/focus_rooms_tools.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/focus_rooms/http_tool_model.h>
#include <dorvo/state/container.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::focus_rooms {

/// The `count` rooms used last, newest first, rooms never used after them; recomputed whenever
/// the room list is loaded again.
class RecentFocusRoomsNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<std::vector<api::FocusRoomDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through RecentFocusRoomsHandle")
    /// The rooms as {id, title}, newest first (the previous ones while a reload runs).
    Q_PROPERTY(QVariantList rooms READ rooms NOTIFY stateChanged)

public:
    explicit RecentFocusRoomsNotifier(int count) : m_count(count) {}
    QVariantList rooms() const;
    /// Loads the room list again (what the list's retry does).
    Q_INVOKABLE void reloadRooms();

protected:
    QCoro::Task<std::vector<api::FocusRoomDto>> load(state::Ref ref) override;

private:
    int m_count;
};

/// The rooms used last, by how many.
extern const state::NotifierProviderFamily<RecentFocusRoomsNotifier, int> recentFocusRoomsProvider;

/// A view's hold on the rooms used last.
class RecentFocusRoomsHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<RecentFocusRoomsNotifier, int>) {
    Q_OBJECT
    QML_ELEMENT
    /// The rooms.
    Q_PROPERTY(dorvo::focus_rooms::RecentFocusRoomsNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// How many rooms.
    Q_PROPERTY(int count READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit RecentFocusRoomsHandle(QObject *parent = nullptr) : NotifierFamilyHandle(recentFocusRoomsProvider, parent) {}
};

/// One row of the tool menu.
struct ToolMenuRow {
    HttpToolModel tool;
    /// Selected, but not among the user's tools any more.
    bool missing = false;
    bool selected = false;
};

/// The tool menu's rows: the selected tools missing from `available` first (in selection
/// order), then the available ones in their order; with a search text only those whose name
/// contains it (both in lower case).
std::vector<ToolMenuRow> toolMenuRows(const std::vector<HttpToolModel> &selected,
                                      const std::vector<HttpToolModel> &available, const QString &searchText);
/// The selection after ticking (appended) or clearing (every tool of that id removed) `tool`.
std::vector<HttpToolModel> toggledSelection(const std::vector<HttpToolModel> &selected, const HttpToolModel &tool);

/// The state of the composer's tool menu for one conversation: the rows for the menu's search
/// text, the list's loading and error state, and ticking a row.
class ToolSelectionController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The conversation's thread, or empty for a new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)
    /// The page's focus room, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY keyChanged)
    /// The menu's search text.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    /// The rows as {id, name, selected, missing}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    /// True while the list loads without earlier data (the menu shows skeleton rows).
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    /// True when the list failed to load.
    Q_PROPERTY(bool hasError READ hasError NOTIFY rowsChanged)
    /// The failure's text, or empty.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY rowsChanged)

public:
    explicit ToolSelectionController(QObject *parent = nullptr);
    ~ToolSelectionController() override;

    QString threadId() const { return m_key.threadId.value_or(QString()); }
    void setThreadId(const QString &threadId);
    QString focusRoomId() const { return m_key.focusRoomId.value_or(QString()); }
    void setFocusRoomId(const QString &focusRoomId);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &searchText);
    QVariantList rows() const;
    bool loading() const;
    bool hasError() const;
    QString errorMessage() const;

    /// Ticks or clears the tool of that id.
    Q_INVOKABLE void toggle(const QString &toolId);
    /// Loads the tool list again.
    Q_INVOKABLE void retry();
    /// Uses `container` instead of the QML engine's (for code without an engine).
    void setContainer(state::Container *container);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void keyChanged();
    void searchTextChanged();
    void rowsChanged();

private:
    void reacquire();
    std::vector<HttpToolModel> selectedTools() const;
    std::vector<ToolMenuRow> currentRows() const;

    chat::ChatKey m_key;
    QString m_searchText;
    QPointer<state::Container> m_container;
    bool m_complete = false;
    state::Subscription m_toolsHold;
    state::Subscription m_selectionHold;
    state::Subscription m_settingsHold;
};

}  // namespace dorvo::focus_rooms
