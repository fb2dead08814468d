#pragma once

#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace dorvo::shell {

/// Reports an unknown critical error to the app's state, as the developer page's "Simulate Critical
/// Error" does. The state keeps only the first error of a run, so a second report changes nothing
/// while one is stored.
void simulateCriticalError(state::Container &container);

/// The developer page's actions on the app's state.
class DeveloperActions : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to act on; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit DeveloperActions(QObject *parent = nullptr) : QObject(parent) {}

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    void classBegin() override {}
    void componentComplete() override;

    /// Reports an unknown critical error (see simulateCriticalError); nothing without a container.
    Q_INVOKABLE void simulateCriticalError();

signals:
    void containerChanged();

private:
    QPointer<state::Container> m_container;
};

}  // namespace dorvo::shell
