/*
 * Lets one sign-out start for a burst of failed requests by comparing request sequence numbers.
 */
#include "dorvo/api/client/shell_services.h"

namespace dorvo::api {

bool SignOutGate::tryStart(std::uint64_t requestSequence, std::uint64_t currentSequence)
{
    // Before the first start there is no earlier mark to compare with, so m_started is tested
    // first. If a start is recorded at 12, answers to requests 10 and 12 are refused and 13 may
    // start again. A refusal leaves the mark unchanged.
    if (m_started && requestSequence <= m_lastStartedAt)
        return false;
    m_started = true;
    // The mark is the newest sequence, not that of the failed request: with request 9 failing
    // while 12 is current, storing 9 would let 10 to 12 start further sign-outs.
    m_lastStartedAt = currentSequence;
    return true;
}

}  // namespace dorvo::api
