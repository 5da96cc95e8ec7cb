// VideoAdsDelegate: what a requester of a rewarded video implements; it is told "rewarded Add"
// when an ad it asked for was watched to the end.
#pragma once

#include <string>

class VideoAdsDelegate {
public:
    virtual ~VideoAdsDelegate() = default;
    virtual void provideContentForViewAdd(const std::string& text) {}
};
