#include "level/lookpad_scale.hpp"

#include "platform/core/log.hpp"
#include "platform/ui/rect_transform.hpp"

using namespace eng;

void LookpadScale::fields(Fields& f) {
    f("looksprite", looksprite);
}

void LookpadScale::start() {
    auto* area = gameObject().getComponent<RectTransform>();
    GameObject* picture = looksprite.get();
    auto* pictureRect = picture ? picture->getComponent<RectTransform>() : nullptr;
    if (!area || !pictureRect)
        return Log::warn("level",
                         "look pad '" + gameObject().path() + "' has no picture to take its size from");
    // The picture's own size: after a layout its rectangle, before one its fixed size.
    Vec2 size = pictureRect->localRect().size();
    if (size.x <= 0.f || size.y <= 0.f) size = pictureRect->sizeDelta;
    area->anchorMax = area->anchorMin;
    area->sizeDelta = size;
    area->pivot = {0.f, 0.5f};  // centre (w / 2, 0) from the origin
}
