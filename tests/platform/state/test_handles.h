#pragma once

#include "test_notifiers.h"

#include "dorvo/state/qml_handle.h"
#include "dorvo/state/qml_operation.h"

#include <QCoroTimer>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace dorvo::state::testing {

/// The providers the QML elements below hold; tests read them to see what a view holds.
extern const NotifierProviderFamily<CounterNotifier, QString> qmlCounterFamily;
extern const NotifierProvider<SlowNameNotifier> qmlNameProvider;

/// A view's typed hold on one counter of the family.
class CounterHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, NotifierFamilyHandle<CounterNotifier, QString>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held counter, or null.
    Q_PROPERTY(dorvo::state::testing::CounterNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// Which counter.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit CounterHandle(QObject *parent = nullptr) : NotifierFamilyHandle(qmlCounterFamily, parent) {}
};

/// A view's typed hold on the name notifier.
class NameHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, NotifierHandle<SlowNameNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::state::testing::SlowNameNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit NameHandle(QObject *parent = nullptr) : NotifierHandle(qmlNameProvider, parent) {}
};

/// What the operations below resolve with (the app uses the UI kit's UiResult).
struct Outcome {
    Q_GADGET
    QML_VALUE_TYPE(outcome)
    /// What happened: "done", "failed: <text>" or "abandoned".
    Q_PROPERTY(QString text MEMBER text)

public:
    static Outcome failed(std::exception_ptr error);
    static Outcome abandoned() { return {QStringLiteral("abandoned")}; }
    QString text;
};

/// A notifier whose operations QML calls; each waits `delay` ms first.
class TaskNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, Notifier<int>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by tests")

public:
    /// Resolves with "done" after `delay` ms.
    Q_INVOKABLE QCoro::QmlTask finish(int delay) { return qmlOperation(this, finishAfter(delay)); }
    /// Throws after `delay` ms; resolves with the failure.
    Q_INVOKABLE QCoro::QmlTask fail(int delay) { return qmlOperation(this, failAfter(delay)); }

protected:
    int build() override { return 0; }

private:
    static QCoro::Task<Outcome> finishAfter(int delay);
    static QCoro::Task<Outcome> failAfter(int delay);
};

}  // namespace dorvo::state::testing
