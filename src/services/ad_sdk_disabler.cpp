/*
 * Ties a low-memory callback to the component's lifetime through the subscription number kept in
 * between.
 */
#include "services/ad_sdk_disabler.hpp"

#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/low_memory.hpp"

using namespace eng;

void AdSdkDisabler::fields(Fields& f) {
    f("adSdkManager", adSdkManager);
}

void AdSdkDisabler::start() {
    m_subscription = engine().service<eng::LowMemory>().subscribe([this] { LowMemory(); });
}

void AdSdkDisabler::onDestroy() {
    // The callback captures this, so it must not outlive the component. Zero means start() never
    // subscribed.
    if (m_subscription) engine().service<eng::LowMemory>().unsubscribe(m_subscription);
    m_subscription = 0;
}

void AdSdkDisabler::LowMemory() {
    if (GameObject* manager = adSdkManager.get()) scene().destroy(*manager);
    engine().service<eng::LowMemory>().unloadUnusedAssets();
}
