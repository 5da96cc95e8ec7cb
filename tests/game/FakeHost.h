// FakeHost: a host bridge for the game's unit tests that records every call and answers
// from a table (remote values, installed packages, availability flags).
#pragma once

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/HostBridge.h"

namespace gametest {

// One recorded call; the thread id lets a test check where the call was made.
struct HostCall {
    std::string className, method, signature;
    engine::HostArgs args;
    std::thread::id thread;
};

class FakeHost : public engine::HostBridge {
public:
    engine::HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const engine::HostArgs& args) override {
        // Recorded before any lookup, so calls without a prepared answer are listed too.
        calls.push_back({className, method, signature, args, std::this_thread::get_id()});
        // Handled ahead of `answers` for every class name. The first argument must hold a string,
        // or std::get throws; an unknown key gives an empty string.
        if (method == "getRemoteConfigValue" && !args.empty()) {
            auto it = remote.find(std::get<std::string>(args[0]));
            return it == remote.end() ? std::string{} : it->second;
        }
        // Class "A" and method "b" look up "A.b"; the signature plays no part, so overloads share
        // one answer.
        auto answer = answers.find(className + "." + method);
        if (answer != answers.end()) return answer->second;
        return {};
    }

    // Matches the method name under any class and returns copies in call order, which later calls
    // don't change.
    std::vector<HostCall> callsTo(const std::string& method) const {
        std::vector<HostCall> found;
        for (const HostCall& c : calls)
            if (c.method == method) found.push_back(c);
        return found;
    }

    std::vector<HostCall> calls;
    std::map<std::string, std::string> remote;
    std::map<std::string, engine::HostValue> answers;
};

}  // namespace gametest
