// Director: the window (frame) and its safe area, the design resolution, the frame loop
// and the running scene, and the application's lifecycle hooks.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Weak.h"

namespace engine {

class Canvas;
class Scene;
class Texture;

// What an application does at the points of its life that the platform reports.
class Application {
public:
    virtual ~Application() = default;
    virtual void onLaunched() = 0;
    virtual void onEnteredBackground() {}
    virtual void onWillEnterForeground() {}
};

class Director {
public:
    Director(Size frameSize, Rect safeAreaInFrame);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The window's size in pixels.
    Size frameSize() const { return frameSize_; }
    // The design resolution with the no-border policy: the frame is filled and what
    // overflows is cropped. The game sets it equal to the frame size (one unit a pixel).
    void setDesignResolution(Size design);
    Size designSize() const { return designSize_; }
    // The part of the design space on screen, and where it starts.
    Size visibleSize() const { return visibleSize_; }
    Vec2 visibleOrigin() const { return visibleOrigin_; }
    // The safe area in design units (the frame's safe area mapped through the policy).
    Rect safeArea() const;
    // Frame-buffer pixels per design unit.
    float contentScale() const { return scale_; }
    // Converts a point in frame pixels (origin bottom-left) into design units.
    Vec2 frameToDesign(Vec2 framePoint) const;

    double frameInterval() const { return frameInterval_; }
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }

    void runScene(Scene* scene);
    Scene* runningScene() const { return scene_; }

    // Stops and restarts the frame loop (going to the background and back).
    void stopFrameLoop() { loopRunning_ = false; }
    void startFrameLoop() { loopRunning_ = true; }
    bool isFrameLoopRunning() const { return loopRunning_; }
    // Ends the program at the end of the current frame.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // One frame: queued input, the main-thread queue, the scheduler, the autorelease
    // pool, then the texture cache's budget. Does nothing while the loop is stopped.
    void frame(double dt);
    // Draws the running scene onto `canvas` (the window and screenshots call it after a frame).
    void drawScene(Canvas& canvas);
    unsigned long framesDrawn() const { return frames_; }

    void setApplication(Application* application) { application_ = application; }
    Application* application() const { return application_; }
    // Lifecycle reports from the platform.
    void launch();
    void enterBackground();
    void enterForeground();

private:
    void updateViewport();

    Size frameSize_;
    Rect safeFrame_;
    Size designSize_;
    Size visibleSize_;
    Vec2 visibleOrigin_;
    float scale_ = 1;
    double frameInterval_ = 1.0 / 60.0;
    Scene* scene_ = nullptr;
    bool loopRunning_ = true;
    bool ended_ = false;
    Application* application_ = nullptr;
    unsigned long frames_ = 0;
    // Kept between frames for its room: the large pictures a frame is about to decode.
    std::vector<Texture*> undecoded_;
};

}  // namespace engine
