#pragma once

#include "dorvo/api.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dorvo::api::test {

/// Valid wire JSON per class, taken from the hand-written golden fixtures of the API model.
class GoldenValues {
public:
    GoldenValues()
    {
        for (const char *file : {"billing", "chat_stream_events", "chat_threads", "company", "encoding",
                                 "focus_rooms_tools", "resources"}) {
            std::ifstream in(std::string(DORVO_GOLDEN_DIR) + "/" + file + ".json");
            const auto cases = nlohmann::ordered_json::parse(in);
            for (const auto &entry : cases) {
                if (entry.contains("error"))
                    continue;
                const std::string name = entry.at("class").get<std::string>();
                m_cases[name].emplace_back(entry.at("json"), entry.contains("written") ? entry.at("written") : entry.at("json"));
                if (m_json.try_emplace(name, entry.at("json")).second)
                    m_written.emplace(name, entry.contains("written") ? entry.at("written") : entry.at("json"));
            }
        }
    }

    /// The first valid JSON of a class (or of "list<Class>").
    const nlohmann::ordered_json &json(const std::string &className) const
    {
        const auto found = m_json.find(className);
        if (found == m_json.end())
            throw std::runtime_error("no golden JSON for " + className);
        return found->second;
    }

    /// What writing the value of json(className) gives, key order included.
    const nlohmann::ordered_json &written(const std::string &className) const { return m_written.at(className); }

    /// Every valid case of a class: the JSON to read and what writing it gives.
    const std::vector<std::pair<nlohmann::ordered_json, nlohmann::ordered_json>> &cases(const std::string &className) const
    {
        return m_cases.at(className);
    }

    /// A JSON array holding valid elements of a class.
    nlohmann::ordered_json list(const std::string &className) const
    {
        const auto found = m_json.find("list<" + className + ">");
        if (found != m_json.end())
            return found->second;
        return nlohmann::ordered_json::array({json(className)});
    }

    /// A value of T read from its golden JSON.
    template <typename T>
    T value() const
    {
        return apiJsonSerializers().deserialize<T>(json(std::string(T::kClassName)));
    }

private:
    std::map<std::string, nlohmann::ordered_json> m_json;
    std::map<std::string, nlohmann::ordered_json> m_written;
    std::map<std::string, std::vector<std::pair<nlohmann::ordered_json, nlohmann::ordered_json>>> m_cases;
};

}  // namespace dorvo::api::test
