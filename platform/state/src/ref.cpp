/*
 * Lets a builder reach its own element and register what should end with the build. Calls pass
 * through live(), which refuses a Ref whose build is over, and what they register sits in the
 * scope until it is torn down.
 */
#include "dorvo/state/ref.h"

#include "dorvo/state/keep_alive.h"

#include <QTimer>

namespace dorvo::state {

detail::BuildScope &Ref::live() const
{
    if (!mounted() || !m_scope->container)
        throw DisposedError("ref used after its provider was rebuilt or disposed");
    return *m_scope;
}

void Ref::depend(const std::shared_ptr<ElementBase> &element, std::function<void()> onChange)
{
    auto &scope = live();
    // The stored subscription both reports changes and holds the dependency until the next build
    // or disposal.
    scope.dependencies.emplace_back(element, element->addListener(std::move(onChange)));
}

void Ref::invalidateSelf()
{
    if (auto self = live().element.lock())
        self->markDirty();
}

void Ref::onDispose(std::function<void()> callback)
{
    live().onDispose.push_back(std::move(callback));
}

KeepAliveLink Ref::keepAlive()
{
    auto self = live().element.lock();
    if (!self)
        throw DisposedError("provider disposed");
    self->retainKeepAlive();
    return KeepAliveLink(self);
}

void keepProviderAlive(Ref &ref, std::chrono::milliseconds duration)
{
    auto link = std::make_shared<KeepAliveLink>(ref.keepAlive());
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the provider is promised the whole duration.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [link] { link->close(); });
    timer->start(duration);
    // Teardown also happens on a rebuild, so the promise ends there and the new build has to ask
    // again. Timer and callback share one link; whichever closes it second does nothing.
    ref.onDispose([timer, link] {
        timer->stop();
        link->close();
    });
}

}  // namespace dorvo::state
