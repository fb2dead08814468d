#pragma once

#include <dorvo/knowledge/kb_routing_state.h>

#include <ostream>

namespace dorvo::knowledge {

// Failures show the history in its text form.
inline void PrintTo(const KbRoutingState &state, std::ostream *out) { *out << state.toString().toStdString(); }

}  // namespace dorvo::knowledge
