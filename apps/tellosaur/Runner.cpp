// Runner.cpp: one run of the game, headless or in a window, driven by a script.
#include "apps/tellosaur/Runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "apps/tellosaur/Autoplay.h"
#include "apps/tellosaur/WindowPlay.h"
#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"
#include "engine/services/FolderLock.h"
#include "engine/services/HttpClient.h"
#include "engine/services/MixerAudio.h"
#include "engine/services/RecordingAudio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/NativeEntryPoints.h"
#include "game/puzzle/DBGTLevel.h"
#include "host/desktop/DesktopHost.h"

namespace runner {

namespace {

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Script arguments of `host` as host values: true/false, whole numbers, reals, else text.
engine::HostArgs hostArguments(const std::vector<std::string>& words) {
    engine::HostArgs args;
    for (const std::string& w : words) {
        char* end = nullptr;
        if (w == "true" || w == "false") {
            args.emplace_back(w == "true");
            continue;
        }
        long whole = std::strtol(w.c_str(), &end, 10);
        if (!w.empty() && *end == '\0' && whole >= INT32_MIN && whole <= INT32_MAX) {
            args.emplace_back(static_cast<int>(whole));
            continue;
        }
        double real = std::strtod(w.c_str(), &end);
        if (!w.empty() && *end == '\0') {
            args.emplace_back(real);
            continue;
        }
        args.emplace_back(w);
    }
    return args;
}

nlohmann::json settingsJson(const engine::SettingsStore& store) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : store.snapshot()) {
        switch (value.type()) {
            case engine::Value::Type::Bool:
                out[key] = value.asBool();
                break;
            case engine::Value::Type::Integer:
                out[key] = value.asInt();
                break;
            case engine::Value::Type::Real:
                out[key] = value.asDouble();
                break;
            default:
                out[key] = value.asString();
                break;
        }
    }
    return out;
}

bool ensureParent(const std::string& path) {
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    return !error;
}

class Session {
public:
    Session(engine::Runtime& runtime, host::DesktopHost& host) : runtime_(runtime), host_(host), driver_(runtime) {
        driver_.setAfterFrame([this] { host_.tick(); });
    }

    // Runs one command; false (with a message) ends the run with exit code 2.
    bool execute(const Command& c) {
        engine::Director& director = runtime_.director();
        switch (c.kind) {
            case Command::Kind::Wait:
                driver_.seconds(c.seconds);
                break;
            case Command::Kind::Frames:
                driver_.frames(c.count);
                break;
            case Command::Kind::Tap:
                driver_.tap({c.x, c.y});
                break;
            case Command::Kind::Press:
                driver_.touchBegan({c.x, c.y});
                driver_.frames(1);
                break;
            case Command::Kind::Move:
                driver_.touchMoved({c.x, c.y});
                driver_.frames(1);
                break;
            case Command::Kind::Release:
                driver_.touchEnded({c.x, c.y});
                driver_.frames(1);
                break;
            case Command::Kind::TapNode: {
                engine::Node* node = driver_.find(c.text);
                if (!node) return fail(c, "no shown node matches " + c.text);
                driver_.tap(*node);
                break;
            }
            case Command::Kind::KeyBack:
                driver_.keyReleased(engine::keys::back);
                driver_.frames(1);
                break;
            case Command::Kind::Background:
                director.enterBackground();
                break;
            case Command::Kind::Foreground:
                director.enterForeground();
                break;
            case Command::Kind::Host: {
                auto dot = c.text.find('.');
                std::string className = c.text.substr(0, dot), method = c.text.substr(dot + 1);
                if (!engine::NativeEntryPoints::shared().invoke(className, method, hostArguments(c.arguments)))
                    return fail(c, "no native entry point " + c.text);
                break;
            }
            case Command::Kind::Dump:
                if (!ensureParent(c.text) || !driver_.writeDump(c.text)) return fail(c, "cannot write " + c.text);
                break;
            case Command::Kind::Settings: {
                std::ofstream out;
                if (ensureParent(c.text)) out.open(c.text);
                if (!out) return fail(c, "cannot write " + c.text);
                out << settingsJson(*runtime_.settings()).dump(1) << '\n';
                break;
            }
            case Command::Kind::Screenshot: {
                if (!ensureParent(c.text) || !driver_.screenshot(c.text)) return fail(c, "cannot write " + c.text);
                break;
            }
            case Command::Kind::Echo:
                std::fwrite(c.text.data(), 1, c.text.size(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
                break;
        }
        return true;
    }

private:
    bool fail(const Command& c, const std::string& why) {
        std::cerr << "tellosaur: script line " << c.line << ": " << why << "\n";
        return false;
    }

    engine::Runtime& runtime_;
    host::DesktopHost& host_;
    engine::HeadlessDriver driver_;
};

}  // namespace

int run(const Options& options) { return run(options, {}); }

int run(const Options& options, const std::function<void(engine::WindowPresenter&)>& afterWindowFrame) {
    ParsedScript script;
    if (!options.script.empty()) {
        bool ok = false;
        std::string text = readFile(options.script, ok);
        if (!ok) {
            std::cerr << "tellosaur: cannot read the script " << options.script << "\n";
            return 2;
        }
        script = parseScript(text);
        if (!script.error.empty()) {
            std::cerr << "tellosaur: " << options.script << ": " << script.error << "\n";
            return 2;
        }
    }
    host::DesktopHostConfig hostConfig;
    if (!options.host.empty()) {
        std::string error;
        auto loaded = host::DesktopHostConfig::load(options.host, &error);
        if (!loaded) {
            std::cerr << "tellosaur: " << options.host << ": " << error << "\n";
            return 1;
        }
        hostConfig = *loaded;
    }

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.frameSize = options.window;
    runtimeOptions.insetLeft = options.insets[0];
    runtimeOptions.insetBottom = options.insets[1];
    runtimeOptions.insetRight = options.insets[2];
    runtimeOptions.insetTop = options.insets[3];
    runtimeOptions.headless = options.headless;
    runtimeOptions.seed = options.seed;
    runtimeOptions.applicationVersion = hostConfig.device.appVersion;
    // Held until the runtime has closed its stores, so it is made before the runtime.
    std::optional<engine::FolderLock> folderLock;
    engine::Runtime runtime(runtimeOptions);
    // A window needs a display; without one the game is not started.
    std::unique_ptr<engine::WindowPresenter> window;
    if (!options.headless) {
        std::string error;
        window = engine::WindowPresenter::open(options.window, "Tellosaur", &error);
        if (!window) {
            std::cerr << "tellosaur: no display for a window (" << error << "); run with --headless\n";
            return 1;
        }
        window->setCountdownFont(folders::fontsPath + "Raleway-Medium.ttf");
    }

    std::string data = options.data.empty() ? std::string("tellosaur-data") : options.data;
    std::vector<std::string> roots;
    if (!options.assets.empty()) roots.push_back(options.assets);
    runtime.setFiles(std::make_unique<engine::FileSystem>(roots, data));
    folderLock.emplace(runtime.files()->writablePath());
    if (!folderLock->held()) {
        if (folderLock->inUse())
            std::cerr << "tellosaur: the data folder " << data << " is in use by another run; it cannot be taken\n";
        else
            std::cerr << "tellosaur: the data folder " << data << " cannot be locked (" << folderLock->problem()
                      << ")\n";
        return 1;
    }
    runtime.setSettings(engine::SettingsStore::open(runtime.files()->writablePath() + "settings.sqlite"));
    // Where the game is drawn (a window, or screenshots) the next story page is decoded ahead.
    if (window || !options.shots.empty()) runtime.textures().setDecodingAhead(true);
    if (window) {
        runtime.setAudio(std::make_unique<engine::MixerAudio>(*runtime.files()));
    } else {
        // Nothing here reads back the sounds played (nor, below, the host's calls); an autoplay
        // of a thousand levels would otherwise grow by every one.
        auto audio = std::make_unique<engine::RecordingAudio>(runtime.clock());
        audio->setKeepsEffects(false);
        runtime.setAudio(std::move(audio));
    }
    // Reports and the own-ad catalogue download go through it.
    if (!runtime.http()) runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue()));
    auto desktopHost = std::make_unique<host::DesktopHost>(hostConfig, runtime.clock(), runtime.settings());
    host::DesktopHost& hostRef = *desktopHost;
    hostRef.setKeepsHistory(false);
    std::ofstream hostLog;
    if (!options.hostLog.empty()) {
        ensureParent(options.hostLog);
        hostLog.open(options.hostLog);
        if (!hostLog) {
            std::cerr << "tellosaur: cannot write " << options.hostLog << "\n";
            return 1;
        }
        hostRef.setCallLog(&hostLog);
    }
    runtime.setHost(std::move(desktopHost));
    if (!options.deploy.empty()) Config::setOverrideFile(options.deploy);
    entrypoints::registerAll();

    // Levels cached by an earlier run in this process belong to another database.
    DBGTLevel::clearCache();
    GameApplication application;
    runtime.director().setApplication(&application);
    runtime.director().launch();

    Session session(runtime, hostRef);
    if (window) {
        WindowPlayHooks hooks;
        hooks.runOther = [&](const Command& c) { return session.execute(c); };
        hooks.afterFrame = afterWindowFrame;
        int code = playInWindow(runtime, *window, hostRef, script.commands, hooks);
        runtime.director().setApplication(nullptr);
        return code;
    }
    if (options.autoplay > 0) {
        AutoplaySettings play;
        play.levels = options.autoplay;
        play.seed = options.seed.value_or(1);
        play.shotsDir = options.shots;
        play.shotSize = options.shotSize;
        play.soak = options.soak;
        AutoplayHooks hooks{[&hostRef] { hostRef.tick(); }, [&hostRef] { return hostRef.isAdShowing(); }};
        if (!autoplay(runtime, play, hooks, std::cout).failure.empty()) {
            runtime.director().setApplication(nullptr);
            return 3;
        }
    }
    for (const Command& command : script.commands) {
        if (runtime.director().hasEnded()) break;
        if (!session.execute(command)) return 2;
    }
    runtime.director().setApplication(nullptr);
    return 0;
}

}  // namespace runner
