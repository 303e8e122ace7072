#pragma once
#include <optional>

#include "main/app.hpp"
#include "support/fake_host.hpp"

namespace quillary::testing {

// Invokes a command as a page would and waits for its answer (running main-thread tasks meanwhile).
inline Reply invoke_and_wait(App& app, FakeHost& host, const std::string& window, const std::string& name,
                             nlohmann::json args = nlohmann::json::object()) {
  std::optional<Reply> answer;
  app.invoke(window, name, std::move(args), [&](Reply reply) { answer = std::move(reply); });
  host.run_until([&] { return answer.has_value(); }, std::chrono::seconds(20));
  return answer.value_or(std::unexpected(std::string("no answer")));
}

}  // namespace quillary::testing
