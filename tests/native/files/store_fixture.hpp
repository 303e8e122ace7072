/*
 * Gives file tests an App on a fake host, with a temporary home and an existing work folder inside
 * it. Commands go in as if from a named window, the main one by default, and the helpers wait for
 * the reply and check whether it is an answer or an error. A helper's failed check does not stop
 * the test: it goes on with a null or empty value.
 */
#pragma once
#include <gtest/gtest.h>

#include "files/projects.hpp"
#include "support/invoke.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {

class StoreTest : public ::testing::Test {
 protected:
  // Declaration order matters: work is derived from home, and app is given host, so both must be
  // built before their users and destroyed after them.
  TempHome home;
  FakeHost host;
  App app{host};
  std::filesystem::path work = home.root / "work";

  StoreTest() { std::filesystem::create_directories(work); }

  Reply call(const std::string& name, nlohmann::json args = nlohmann::json::object(), const std::string& window = "main") {
    return invoke_and_wait(app, host, window, name, std::move(args));
  }
  // The answer as JSON; fails the test on an error.
  nlohmann::json ok(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(name, std::move(args));
    EXPECT_TRUE(reply.has_value()) << name << ": " << (reply ? std::string() : reply.error());
    return reply ? nlohmann::json::parse(*reply) : nlohmann::json();
  }
  std::string error(const std::string& name, nlohmann::json args = nlohmann::json::object(),
                    const std::string& window = "main") {
    auto reply = call(name, std::move(args), window);
    EXPECT_FALSE(reply.has_value()) << name << " answered " << (reply ? *reply : std::string());
    return reply ? std::string() : reply.error();
  }
  // The text an "open_file" answer handed out to the main window, collected as the page does.
  std::string collected(const nlohmann::json& opened) {
    // The placeholder makes a missing handout show up as a readable mismatch in the caller's
    // comparison.
    return app.handouts.take("main", opened.at("token").get<std::string>()).value_or("<not handed out>");
  }
  // ASSERT_TRUE returns from this helper only, so the calling test runs on after a failed link.
  void link(const std::filesystem::path& dir) { ASSERT_TRUE(link_folder(app.files, "default", dir.string())); }
};

}  // namespace quillary::testing
