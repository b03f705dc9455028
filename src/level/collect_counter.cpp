/*
 * Compares the shared collectible totals with the last ones shown and rewrites the label on a
 * difference, or switches its own object off when there is nothing to count.
 */
#include "level/collect_counter.hpp"

#include "level/collect_manager.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/label.hpp"

void CollectCounter::fields(eng::Fields& f) {
    f("counter", counter);
}

void CollectCounter::lateUpdate() {
    CollectManager* c = CollectManager::Instance.get();
    if (!c || c->levelCount == 0) {
        gameObject().setActive(false);
        return;
    }
    // The shown values start at -1, so the first comparison with real counts fails and the text is
    // written.
    if (c->totalCount == m_shownTotal && c->levelCount == m_shownLevel) return;
    m_shownTotal = c->totalCount;
    m_shownLevel = c->levelCount;
    if (eng::Label* l = counter.get())
        l->setText(std::to_string(m_shownTotal) + " / " + std::to_string(m_shownLevel));
}
