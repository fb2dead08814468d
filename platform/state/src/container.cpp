/*
 * Keeps one element per provider id, builds it on the first read and hands the same one back
 * afterwards. Holds and reads come in through acquire(), builders through acquireForBuild(), and
 * createElement() picks an override, attaches the element and builds it. Elements report back when
 * they turn dirty or lose their last holder; the container queues them as weak pointers and works
 * each queue off in a zero-delay timer turn, so many changes in one turn share a pass. Once
 * destruction has begun, nothing is created or queued any more.
 */
#include "dorvo/state/container.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace dorvo::state {

namespace {
constexpr const char *kEngineProperty = "_dorvoStateContainer";
}

Container::Container(std::vector<Override> overrides, QObject *parent)
    : QObject(parent), m_overrides(std::move(overrides))
{
}

Container::~Container()
{
    // Goes up first: a callback run by dispose() that asks for a provider then gets a
    // DisposedError instead of a new element, and no further timers are started.
    m_destroying = true;
    // Dispose everything; elements may still be referenced by waiting coroutines, which then find
    // them disposed.
    auto elements = std::exchange(m_elements, {});
    for (auto &[id, element] : elements)
        element->dispose();
}

Subscription Container::hold(const ProviderBase &provider)
{
    auto element = acquire(provider);
    // The listener has nothing to do; being registered is what gives the element a holder, until
    // the Subscription is cancelled.
    return Subscription(element, element->addListener([] {}));
}

void Container::invalidate(const ProviderBase &provider)
{
    // A provider without an element needs nothing: its first read builds it anyway.
    if (auto found = m_elements.find(provider.id()); found != m_elements.end())
        found->second->markDirty();
}

void Container::invalidateFamily(const void *family)
{
    std::vector<std::shared_ptr<ElementBase>> members;
    for (const auto &[id, element] : m_elements) {
        // Only ids with a key count as members; an id without one is passed over even when its
        // origin matches.
        if (id.key() && id.origin() == family)
            members.push_back(element);
    }
    for (const auto &member : members)
        member->markDirty();
}

bool Container::exists(const ProviderBase &provider) const
{
    return m_elements.count(provider.id()) > 0;
}

void Container::setForEngine(QQmlEngine &engine, Container *container)
{
    // The property stores a plain pointer and takes no ownership, so the container must stay alive
    // while the engine can look it up. Setting null makes forEngine() return null again.
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(container));
}

Container *Container::forEngine(QQmlEngine *engine)
{
    return engine ? qobject_cast<Container *>(engine->property(kEngineProperty).value<QObject *>()) : nullptr;
}

std::shared_ptr<ElementBase> Container::acquire(const ProviderBase &provider)
{
    if (m_destroying)
        throw DisposedError("container is being destroyed");
    const auto found = m_elements.find(provider.id());
    if (found == m_elements.end())
        return createElement(provider);
    auto element = found->second;
    // Not a cycle: no builder asks. A rebuild (when dirty) waits for the running build to end.
    element->refreshIfDirty();
    return element;
}

std::shared_ptr<ElementBase> Container::acquireForBuild(const ProviderBase &provider)
{
    if (!m_destroying) {
        const auto found = m_elements.find(provider.id());
        // A builder that reaches an element still being built has closed a circle. This has to be
        // checked before acquire(), which would hand out the half-built element without complaint.
        if (found != m_elements.end() && found->second->isBuilding())
            throw CircularDependencyError(cycleText(*found->second));
    }
    return acquire(provider);
}

std::shared_ptr<ElementBase> Container::createElement(const ProviderBase &provider)
{
    const Override *replacement = nullptr;
    for (const auto &candidate : m_overrides) {
        // An override of this exact id wins over one of its family, wherever they stand in the
        // list; within each kind the first match wins. With the family overridden first and member
        // 7 second, member 7 still gets its own replacement.
        if (!candidate.coversFamily() && candidate.target() == provider.id()) {
            replacement = &candidate;
            break;
        }
    }
    if (!replacement && provider.family()) {
        for (const auto &candidate : m_overrides) {
            if (candidate.coversFamily() && candidate.target().origin() == provider.family()) {
                replacement = &candidate;
                break;
            }
        }
    }
    auto element = replacement ? replacement->create(provider) : provider.createElement();
    // build() needs the container and name set here. The element also enters the map before it
    // builds, so that a builder coming back to the same provider finds it building and reports a
    // cycle instead of creating a second one. A failed build stays in the map with its error.
    element->attach(this, provider.id(), provider.name(), provider.lifetime());
    m_elements.emplace(provider.id(), element);
    element->build();
    // Read but not (yet) held: dispose it after this turn unless something takes a hold by then.
    if (!element->hasHolders())
        scheduleDisposeCheck(element);
    return element;
}

void Container::scheduleDisposeCheck(const std::shared_ptr<ElementBase> &element)
{
    if (m_destroying || element->lifetime() != Lifetime::AutoDispose)
        return;
    m_disposeCandidates.push_back(element);
    // The first candidate finds the flag false and starts the timer; later ones only join the
    // list.
    if (!std::exchange(m_disposeScheduled, true))
        QTimer::singleShot(0, this, &Container::runDisposeChecks);
}

void Container::scheduleRebuild(const std::shared_ptr<ElementBase> &element)
{
    if (m_destroying)
        return;
    m_dirty.push_back(element);
    if (!std::exchange(m_rebuildScheduled, true))
        QTimer::singleShot(0, this, &Container::runRebuilds);
}

void Container::runDisposeChecks()
{
    m_disposeScheduled = false;
    // Disposing one element can release what it watched, which joins the list: loop until quiet.
    while (!m_disposeCandidates.empty()) {
        for (const auto &weak : std::exchange(m_disposeCandidates, {})) {
            auto element = weak.lock();
            // Holders are counted again here, since a hold taken after the element was queued must
            // save it.
            if (element && !element->isDisposed() && !element->hasHolders())
                disposeElement(element);
        }
    }
}

void Container::runRebuilds()
{
    m_rebuildScheduled = false;
    // Only held elements rebuild eagerly; the others rebuild when read next (or are disposed).
    while (!m_dirty.empty()) {
        // The list is swapped out before the walk because a rebuild can mark further elements
        // dirty, which would otherwise grow the vector being iterated.
        for (const auto &weak : std::exchange(m_dirty, {})) {
            auto element = weak.lock();
            if (element && !element->isDisposed() && element->hasHolders())
                element->refreshIfDirty();
        }
    }
}

void Container::disposeElement(const std::shared_ptr<ElementBase> &element)
{
    // Removed from the map before it is disposed, so that a dispose callback reading this provider
    // gets a fresh element, not the dying one. The pointer comparison protects a newer element
    // under the same id.
    if (auto found = m_elements.find(element->id()); found != m_elements.end() && found->second == element)
        m_elements.erase(found);
    element->dispose();
}

std::string Container::cycleText(const ElementBase &again) const
{
    std::string text = "Circular dependency: ";
    // Starts at the element asked for twice and leaves out whatever merely led there: with A, B
    // and C on the stack and C asking for B, the text ends in "B -> C -> B".
    auto start = std::find(m_buildStack.begin(), m_buildStack.end(), &again);
    for (auto it = start; it != m_buildStack.end(); ++it)
        text += (*it)->name().toStdString() + " -> ";
    return text + again.name().toStdString();
}

}  // namespace dorvo::state

#include "dorvo/state/moc_container.cpp"
