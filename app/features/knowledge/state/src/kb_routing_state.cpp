/*
 * Writes the navigation history as text and turns the knowledge route's arguments into a location.
 */
#include "dorvo/knowledge/kb_routing_state.h"

#include <dorvo/router/uri.h>

namespace dorvo::knowledge {

QString KbRoutingState::toString() const
{
    return QStringLiteral("KbRoutingState(history: [%1], currentIndex: %2)")
        .arg(history.join(QLatin1String(", ")))
        .arg(currentIndex);
}

QString knowledgeLocation(const KnowledgeRouteArgs &args)
{
    // With no id the location is the bare path.
    return router::buildLocation(QString::fromUtf16(kKnowledgePath), {{QStringLiteral("id"), args.id}});
}

}  // namespace dorvo::knowledge
