// Director.cpp: viewport, frame loop and lifecycle.
#include "engine/runtime/Director.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Canvas.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Texture.h"

namespace engine {

Director::Director(Size frameSize, Rect safeAreaInFrame)
    : frameSize_(frameSize), safeFrame_(safeAreaInFrame), designSize_(frameSize) {
    updateViewport();
}

Director::~Director() {
    if (scene_) {
        if (scene_->isRunning()) scene_->finish();
        scene_->release();
    }
}

void Director::setDesignResolution(Size design) {
    if (design.width <= 0 || design.height <= 0) return;
    designSize_ = design;
    updateViewport();
}

void Director::updateViewport() {
    // No border: scale until the design fills the frame on both axes; crop the rest.
    float sx = frameSize_.width / designSize_.width;
    float sy = frameSize_.height / designSize_.height;
    scale_ = std::max(sx, sy);
    visibleSize_ = Size{frameSize_.width / scale_, frameSize_.height / scale_};
    visibleOrigin_ =
        Vec2{(designSize_.width - visibleSize_.width) * 0.5f, (designSize_.height - visibleSize_.height) * 0.5f};
}

Rect Director::safeArea() const {
    Vec2 origin = frameToDesign(safeFrame_.origin);
    return Rect{origin, Size{safeFrame_.size.width / scale_, safeFrame_.size.height / scale_}};
}

Vec2 Director::frameToDesign(Vec2 p) const {
    return Vec2{p.x / scale_ + visibleOrigin_.x, p.y / scale_ + visibleOrigin_.y};
}

void Director::runScene(Scene* scene) {
    if (!scene || scene == scene_) return;
    scene->retain();
    if (scene_) {
        scene_->finish();
        scene_->cleanup();
        scene_->release();
    }
    scene_ = scene;
    scene_->start();
}

void Director::frame(double dt) {
    if (!loopRunning_ || ended_) return;
    Runtime& runtime = Runtime::current();
    const LogBatch lines;
    runtime.events().deliverQueued();
    runtime.mainQueue().runPending();
    runtime.scheduler().tick(dt);
    AutoreleasePool::shared().drain();
    runtime.textures().lookUpSome();
    runtime.textures().trim();
    ++frames_;
}

void Director::drawScene(Canvas& canvas) {
    if (!scene_) return;
    // A runtime that decodes ahead has each large picture decoding from when a sprite took it.
    // One that does not (a screenshot of a scene just built) decodes the large pictures a frame
    // shows first side by side: all but the first on workers, while this thread decodes the
    // first as it draws. Small ones cost less than a worker and are decoded in turn.
    if (!Runtime::current().textures().decodingAhead()) {
        undecoded_.clear();
        scene_->collectUndecodedPictures(undecoded_);
        bool first = true;
        for (Texture* picture : undecoded_) {
            if (!TextureCache::isLarge(*picture)) continue;
            if (!first) picture->decodeAhead();
            first = false;
        }
    }
    // Design units to frame pixels.
    Transform view = Transform::scaling(scale_, scale_) * Transform::translation(-visibleOrigin_.x, -visibleOrigin_.y);
    scene_->visit(canvas, view, 255);
}

void Director::launch() {
    if (application_) application_->onLaunched();
}

void Director::enterBackground() {
    if (application_) application_->onEnteredBackground();
}

void Director::enterForeground() {
    if (application_) application_->onWillEnterForeground();
}

}  // namespace engine
