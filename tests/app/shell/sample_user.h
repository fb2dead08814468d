#pragma once

#include <dorvo/api.h>

#include <string>

namespace dorvo::test {

/// A signed-in user's details as the server sends them: an active user of a company on a plan.
inline api::UserDetailsDto sampleUser(const std::string &id, const std::string &first = "Ada",
                                      const std::string &last = "Lovelace")
{
    const nlohmann::ordered_json json = {
        {"id", id},
        {"email", id + "@example.invalid"},
        {"firstName", first},
        {"lastName", last},
        {"role", "USER"},
        {"isActive", true},
        {"companyDetails",
         {{"id", "company-1"},
          {"name", "Company"},
          {"subscriptionDetails",
           {{"plan", "ENTERPRISE"}, {"interval", "ANNUALLY"}, {"numberOfSeats", 5}, {"status", "ACTIVE"},
            {"currentPeriodEndsAt", "2025-01-31T00:00:00.000Z"}}}}},
    };
    return api::apiJsonSerializers().deserialize<api::UserDetailsDto>(json);
}

}  // namespace dorvo::test
