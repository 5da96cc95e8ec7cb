// DynamicLabel.cpp: the typing speech box.
#include "game/story/DynamicLabel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/ui/StorePanel.h"

namespace {

// Types a text into a label one character per timer tick, in a normal box that holds its picture
// as a child or a small one that is itself the picture. The two inits that take a text store it,
// build the label with the first character showing, then schedule a callback under one of these
// keys. The callback asks revealNext for one more character and, once refused, unschedules itself,
// so both places must use the same key.
const char* const typingKey = "customUpdate";
const char* const smallTypingKey = "customUpdateForSmallText";
const engine::Size smallSize{150, 75};
// The text area is the box less this much in each direction.
constexpr float textMargin = 30;
constexpr float fontSize = 35;

}  // namespace

std::string DynamicLabel::boxPicture() { return folders::glyphtaleImagesPath + "labelBox.png"; }

DynamicLabel* DynamicLabel::create(const std::string& text) { return engine::createObject<DynamicLabel>(text); }

DynamicLabel* DynamicLabel::createWithSmallText(const std::string& text) {
    // After a failed init nothing else owns the object, so it is deleted here; on success
    // autorelease hands it to the pool.
    auto* label = new DynamicLabel();
    if (!label->initWithSmallText(text)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool DynamicLabel::init() {
    if (!Sprite::init()) return false;
    setLabelBox();
    loadLabel();
    return true;
}

bool DynamicLabel::init(const std::string& text) {
    if (!Sprite::init()) return false;
    text_ = text;
    length_ = static_cast<int>(text_.size());
    finished_ = false;
    index_ = 0;
    setLabelBox();
    loadLabel();
    // loadLabel has already shown the first character and moved index_ to 1. For "Hey" the ticks
    // show "He", then "Hey", and the third finds nothing left and sets finished_.
    schedule([this](float dt) { customUpdate(dt); }, tickInterval, typingKey);
    return true;
}

bool DynamicLabel::initWithSmallText(const std::string& text) {
    if (!Sprite::init()) return false;
    text_ = text;
    length_ = static_cast<int>(text_.size());
    finished_ = false;
    index_ = 0;
    setPicture(boxPicture());
    // Must come before loadLabel, which reads the size: 150 by 75 less the margin leaves a text
    // area of 120 by 45.
    setContentSize(smallSize);
    setAnchorPoint({0.5f, 0.5f});
    loadLabel();
    schedule([this](float dt) { customUpdateForSmallText(dt); }, tickInterval, smallTypingKey);
    return true;
}

void DynamicLabel::setLabelBox() { box_ = engine::addCentredPicture(*this, boxPicture()); }

void DynamicLabel::loadLabel() {
    // substr throws on a start past the end, hence the clamp; an empty text gives an empty label.
    const std::string first = text_.substr(std::min<std::size_t>(static_cast<std::size_t>(index_), text_.size()), 1);
    engine::Label* label = StorePanel::createLabel(first, fonts::raleway, fontSize);
    const engine::Size size = contentSize();
    label->setDimensions({std::max(0.0f, size.width - textMargin), std::max(0.0f, size.height - textMargin)});
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    label->setColor(engine::colors::black);
    label->setAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Top);
    label->setBold(true);
    label->setOutline({0, 0, 0, 255}, 1);
    label->setOverflow(engine::LabelOverflow::Shrink);
    addChild(label, 1);
    label_ = label;
    ++index_;
}

std::string DynamicLabel::shownText() const { return label_ ? label_->text() : std::string{}; }

bool DynamicLabel::revealNext() {
    if (index_ >= length_) return false;
    const auto at = static_cast<std::size_t>(index_);
    shownPrefix_ = text_.substr(0, at);
    currentCharacter_ = text_[at];
    currentCharacterText_ = std::string(1, currentCharacter_);
    // The label is held weakly and may be gone; index_ still advances, so the typing still ends.
    if (label_) label_->setText(shownPrefix_ + currentCharacterText_);
    ++index_;
    return true;
}

void DynamicLabel::customUpdate(float dt) {
    elapsed_ += dt;
    if (revealNext()) return;
    finished_ = true;
    engine::log("is writing finished %d time required %f\n", 1, static_cast<double>(elapsed_));
    GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
    if (panel && GameApplication::isContainObject(panel, panel->impressionMenu.get()) && panel->impressionButton)
        panel->impressionButton->setVisible(true);
    unschedule(typingKey);
}

void DynamicLabel::customUpdateForSmallText(float dt) {
    elapsed_ += dt;
    if (revealNext()) return;
    // finished_ stays false in this variant; only customUpdate sets it.
    engine::log("is writing finished %d time required %f\n", finished_ ? 1 : 0, static_cast<double>(elapsed_));
    unschedule(smallTypingKey);
}
