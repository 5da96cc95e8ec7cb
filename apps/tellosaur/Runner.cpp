// Runner.cpp: one run of the game, headless or in a window, driven by a script.
#include "apps/tellosaur/Runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "apps/tellosaur/Autoplay.h"
#include "apps/tellosaur/RunnerFiles.h"
#include "apps/tellosaur/WindowPlay.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"
#include "engine/services/FolderLock.h"
#include "engine/services/MixerAudio.h"
#include "engine/services/RecordingAudio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameLaunch.h"
#include "host/desktop/DesktopHost.h"

namespace runner {

namespace {

// Script arguments of `host` as host values: true/false, whole numbers, reals, else text.
engine::HostArgs hostArguments(const std::vector<std::string>& words) {
    // Each word gets the first type that fits it whole, so the order of the attempts matters: "12"
    // becomes an int, "1.5" a real and "12abc" stays text. Trying reals first would turn every
    // whole number into a real. A word that looks like a number or a truth value can't be passed
    // as text.
    engine::HostArgs args;
    for (const std::string& w : words) {
        char* end = nullptr;
        if (w == "true" || w == "false") {
            args.emplace_back(w == "true");
            continue;
        }
        long whole = std::strtol(w.c_str(), &end, 10);
        // The empty test is needed because an empty word also leaves `end` on a terminator and
        // would pass as 0. A number outside 32 bits isn't cut: 3000000000 fails the range test and
        // goes on to be taken as a real.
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
    // Starting from an object makes an empty store print as {}; a default json value would print
    // as null.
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
    // The result comes from the error code, not from the return value, because create_directories
    // returns false without an error when the folder already exists. A bare file name has no
    // parent and counts as success.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    return !error;
}

// A file named on the command line, or null after saying why it cannot be taken.
std::optional<std::string> readOption(const char* option, const std::string& path) {
    std::string why;
    std::optional<std::string> text = readInputFile(path, why);
    if (!text) std::cerr << "tellosaur: " << option << " " << path << ": " << why << "\n";
    return text;
}

// Runs script commands against the game by way of a headless driver, which plays the frames a
// command needs. It holds references, so the runtime and the host must outlive it. The window loop
// also hands commands to it through a hook.
class Session {
public:
    Session(engine::Runtime& runtime, host::DesktopHost& host) : runtime_(runtime), host_(host), driver_(runtime) {
        // The host moves on once after each frame this driver plays, which keeps it in step with
        // the game. The callback holds `this`, so a session must stay where it was built.
        driver_.setAfterFrame([this] { host_.tick(); });
    }

    // Runs one command: 0, or the exit code that ends the run (with a message): 1 when a file
    // could not be written, 2 when the command failed.
    int execute(const Command& c) {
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
                // Press, move and release each send one part of a touch and then play a single
                // frame, so the game gets to handle it before the next command. A drag written as
                // press, move, release therefore takes three frames.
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
                // The search runs once, on the screen as it is now, and no frame is played to wait
                // for a match. A node that appears later needs a `wait` or `frames` command before
                // this one.
                std::optional<engine::Vec2> point = driver_.findAimPoint(c.text);
                if (!point) return fail(c, 2, "no node on screen matches " + c.text);
                driver_.tap(*point);
                break;
            }
            case Command::Kind::KeyBack:
                driver_.keyReleased(engine::keys::back);
                driver_.frames(1);
                break;
            case Command::Kind::Background:
                // Neither this nor `foreground` plays a frame here, unlike the touch commands; the
                // script has to ask for the frames it wants in between.
                director.enterBackground();
                break;
            case Command::Kind::Foreground:
                director.enterForeground();
                break;
            case Command::Kind::Host: {
                // Only the first dot splits the name, so "A.b.c" gives the class "A" and the
                // method "b.c".
                auto dot = c.text.find('.');
                std::string className = c.text.substr(0, dot), method = c.text.substr(dot + 1);
                if (!engine::NativeEntryPoints::shared().invoke(className, method, hostArguments(c.arguments)))
                    return fail(c, 2, "no native entry point " + c.text);
                break;
            }
            case Command::Kind::Dump:
                return write(c, driver_.dump().dump(1) + "\n");
            case Command::Kind::Settings:
                return write(c, settingsJson(*runtime_.settings()).dump(1) + "\n");
            case Command::Kind::Screenshot: {
                // The scene is drawn afresh for the picture at the director's frame size, so this
                // works in a headless run where nothing has been drawn yet. A failed encoding ends
                // the run with 2, a failed write with 1.
                std::vector<std::uint8_t> png = engine::encodePng(engine::renderScene(director, director.frameSize()));
                if (png.empty()) return fail(c, 2, "the frame cannot be encoded as PNG");
                return write(c, std::string(png.begin(), png.end()));
            }
            case Command::Kind::Echo:
                // The text is written by length, so a percent sign in it is plain text and not a
                // format.
                std::fwrite(c.text.data(), 1, c.text.size(), stdout);
                std::fputc('\n', stdout);
                // Flushing at every echo lets a program reading the output follow the script as it
                // runs, and brings a write failure out at the command that caused it. ferror also
                // catches an error left by the two writes above when the flush itself succeeds.
                if (std::fflush(stdout) != 0 || std::ferror(stdout))
                    return fail(c, 1, std::string("cannot write to standard output: ") + std::strerror(errno));
                break;
        }
        return 0;
    }

    // One frame, drawn at `size` as a window would show it.
    void drawnFrame(engine::Size size) {
        driver_.frames(1);
        // The picture is dropped with the renderer. The point is that a full draw has been done by
        // the time the caller prints its mark.
        engine::SoftwareRenderer renderer(static_cast<int>(size.width), static_cast<int>(size.height));
        renderer.beginFrame(engine::Color4{0, 0, 0, 255});
        runtime_.director().drawScene(renderer);
        renderer.endFrame();
    }

private:
    int write(const Command& c, const std::string& bytes) {
        std::string why;
        return writeOutputFile(c.text, bytes, why) ? 0 : fail(c, 1, "cannot write " + c.text + ": " + why);
    }

    // Hands the code back so that a caller can report and leave in one return statement.
    int fail(const Command& c, int code, const std::string& why) {
        std::cerr << "tellosaur: script line " << c.line << ": " << why << "\n";
        return code;
    }

    engine::Runtime& runtime_;
    host::DesktopHost& host_;
    engine::HeadlessDriver driver_;
};

}  // namespace

// The empty function means no hook; the other overload tests for it before calling, since calling
// an empty std::function throws.
int run(const Options& options) { return run(options, {}); }

// Set-up goes from cheap checks to lasting effects: the named files are read before the runtime
// exists, then come the display, the data folder and its lock, the host log, and last the game. A
// failure at any of these returns before the game is launched. Locals are destroyed in reverse
// order, so moving a declaration can change what outlives what.
int run(const Options& options, const std::function<void(engine::WindowPresenter&)>& afterWindowFrame) {
    ScriptReader script;
    if (!options.script.empty()) {
        std::optional<std::string> text = readOption("--script", options.script);
        if (!text) return 2;
        script = ScriptReader(std::move(*text));
        // The whole script is checked up front, so a mistake in its last line ends the run at once
        // with 2 and not after minutes of play.
        if (!script.check()) {
            std::cerr << "tellosaur: " << options.script << ": " << script.error() << "\n";
            return 2;
        }
    }
    host::DesktopHostConfig hostConfig;
    if (!options.host.empty()) {
        std::optional<std::string> text = readOption("--host", options.host);
        if (!text) return 1;
        std::string error;
        auto loaded = host::DesktopHostConfig::fromText(*text, &error);
        if (!loaded) {
            std::cerr << "tellosaur: --host " << options.host << ": " << error << "\n";
            return 1;
        }
        hostConfig = *loaded;
    }
    // The game reads the deployment settings when it starts; a file it cannot take ends the
    // run here, with the reason.
    if (!options.deploy.empty() && !readOption("--deploy", options.deploy)) return 1;

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.frameSize = options.window;
    runtimeOptions.insetLeft = options.insets[0];
    runtimeOptions.insetBottom = options.insets[1];
    runtimeOptions.insetRight = options.insets[2];
    runtimeOptions.insetTop = options.insets[3];
    runtimeOptions.headless = options.headless;
    runtimeOptions.seed = options.seed;
    // The version comes from the host settings, so --host has to be read before the runtime is
    // made.
    runtimeOptions.applicationVersion = hostConfig.device.appVersion;
    // Held until the runtime has closed its stores, so it is made before the runtime.
    std::optional<engine::FolderLock> folderLock;
    engine::Runtime runtime(runtimeOptions);
    // A window needs a display; without one the game is not started.
    std::unique_ptr<engine::WindowPresenter> window;
    if (!options.headless) {
        std::string error;
        // The display is tried before the data folder is touched, so a run that finds none leaves
        // no folder behind.
        window = engine::WindowPresenter::open(options.window, "Tellosaur", &error);
        if (!window) {
            std::cerr << "tellosaur: no display for a window (" << error << "); run with --headless\n";
            return 1;
        }
        window->setCountdownFont(folders::fontsPath + "Raleway-Medium.ttf");
    }

    // One run at a time on a data folder: a second would write the first one's stores.
    const std::string data = options.data.empty() ? std::string("tellosaur-data") : options.data;
    std::error_code madeFolder;
    // The error code is not looked at here; whether the lock below is held decides if the run may
    // go on.
    std::filesystem::create_directories(data, madeFolder);
    folderLock.emplace(data);
    if (!folderLock->held()) {
        if (folderLock->inUse())
            std::cerr << "tellosaur: the data folder " << data << " is in use by another run; it cannot be taken\n";
        else
            std::cerr << "tellosaur: the data folder " << data << " cannot be locked (" << folderLock->problem()
                      << ")\n";
        return 1;
    }

    // The host log is opened first: a run whose log cannot be written does not start.
    std::ofstream hostLog;
    if (!options.hostLog.empty()) {
        // The result can be ignored because the open that follows is tested and reports the
        // failure. Opening empties an existing file, so the log holds this run only.
        ensureParent(options.hostLog);
        hostLog.open(options.hostLog);
        if (!hostLog) {
            std::cerr << "tellosaur: cannot write " << options.hostLog << "\n";
            return 1;
        }
    }
    GameSetup setup;
    if (!options.assets.empty()) setup.assetRoots.push_back(options.assets);
    setup.dataDirectory = data;
    // The captured `window` is a bool made from the pointer, not the presenter itself, so the
    // function doesn't depend on the window's lifetime.
    setup.audio = [window = window != nullptr](engine::Runtime& r) -> std::unique_ptr<engine::AudioEngine> {
        if (window) return std::make_unique<engine::MixerAudio>(*r.files());
        // Nothing here reads back the sounds played (nor, below, the host's calls); an autoplay
        // of a thousand levels would otherwise grow by every one.
        auto audio = std::make_unique<engine::RecordingAudio>(r.clock());
        audio->setKeepsEffects(false);
        return audio;
    };
    host::DesktopHost* desktopHost = nullptr;
    // Ownership of the host goes to the caller, while `desktopHost` keeps a plain pointer for use
    // further down. The captures are references, so `hostConfig`, `hostLog` and `desktopHost` must
    // still exist when this is called.
    setup.host = [&](engine::Runtime& r) {
        auto made = std::make_unique<host::DesktopHost>(hostConfig, r.clock(), r.settings());
        made->setKeepsHistory(false);
        if (hostLog.is_open()) made->setCallLog(&hostLog);
        desktopHost = made.get();
        return made;
    };
    // Only the path is passed on; the text read by the earlier check was thrown away.
    setup.deploymentOverride = options.deploy;
    setup.drawn = window || !options.shots.empty() || options.markFirstFrame;
    GameLaunch::install(runtime, setup);
    // The pointer is filled by the host function above while the game is being installed, so this
    // line can't move before `install`.
    host::DesktopHost& hostRef = *desktopHost;

    GameApplication application;
    GameLaunch::launch(runtime, application);

    Session session(runtime, hostRef);
    // The mark goes to standard error, which keeps it out of the autoplay lines and echoed text on
    // standard output.
    auto markFirstFrame = [] { std::cerr << "first frame drawn" << std::endl; };
    if (window) {
        WindowPlayHooks hooks;
        // A command the window loop passes on runs through the same `execute` as in a headless run
        // and gives the same exit codes.
        hooks.runOther = [&](const Command& c) { return session.execute(c); };
        // Starting as already marked when no mark was asked for lets one flag cover both cases:
        // not wanted, and already printed.
        bool marked = !options.markFirstFrame;
        hooks.afterFrame = [&](engine::WindowPresenter& presenter) {
            if (!marked) {
                marked = true;
                markFirstFrame();
            }
            if (afterWindowFrame) afterWindowFrame(presenter);
        };
        int code = playInWindow(runtime, *window, hostRef, script, hooks);
        // The application is a local declared after the runtime and so is destroyed first; the
        // director has to let go of it before that.
        runtime.director().setApplication(nullptr);
        return code;
    }
    if (options.markFirstFrame) {
        // Without a window no frame is shown, so one is played and drawn here. It runs before
        // autoplay or the script, which therefore start one frame later than they would without
        // the option.
        session.drawnFrame(options.window);
        markFirstFrame();
    }
    if (options.autoplay > 0) {
        AutoplaySettings play;
        play.levels = options.autoplay;
        // Autoplay falls back to the fixed seed 1, while the runtime was given the optional as it
        // stands and can tell that no seed was set.
        play.seed = options.seed.value_or(1);
        play.shotsDir = options.shots;
        play.shotSize = options.shotSize;
        play.scenesDir = options.scenes;
        play.soak = options.soak;
        // Autoplay is given the runtime and not the session, so what it needs from the host, the
        // tick and whether an ad is showing, comes in as two functions.
        AutoplayHooks hooks{[&hostRef] { hostRef.tick(); }, [&hostRef] { return hostRef.isAdShowing(); }};
        // An empty failure text means every level asked for was won, and the run goes on to the
        // script. Otherwise it ends with 3 and the script's commands are not run.
        if (!autoplay(runtime, play, hooks, std::cout).failure.empty()) {
            runtime.director().setApplication(nullptr);
            return 3;
        }
    }
    // The loop ends when the script runs out or the game itself has ended; commands still left in
    // that second case are not run, and the exit code is 0 either way.
    while (!runtime.director().hasEnded()) {
        std::optional<Command> command = script.next();
        if (!command) break;
        // The first command that returns a code other than 0 ends the run with that code.
        if (int code = session.execute(*command)) return code;
    }
    runtime.director().setApplication(nullptr);
    return 0;
}

}  // namespace runner
