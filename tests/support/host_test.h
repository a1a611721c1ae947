#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "support/fake_desktop.h"

namespace orvalis::testing {

// A host over a fake desktop and an executor that holds its work until the test runs it.
class HostTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    FakeExecutor executor;
    AppState state{nullptr, false};
    Host host{desktop, state, executor};
};

// The same host with a dispatcher of the commands `register_commands` adds.
template <void (*register_commands)(Dispatcher&)>
class CommandTest : public HostTest {
protected:
    struct Answer {
        bool ok;
        Json payload;
    };
    // Calls a command from the main window, runs the work it posted and returns its one answer.
    Answer run(const std::string& name, Json args = Json::object()) {
        auto reply = std::make_shared<RecordingReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {name, std::move(args), "main", reply}));
        executor.run_posted();
        EXPECT_EQ(reply->deliveries, 1);
        return {reply->ok, reply->payload};
    }

    Dispatcher dispatcher = [] {
        Dispatcher d;
        register_commands(d);
        return d;
    }();
};

}  // namespace orvalis::testing
