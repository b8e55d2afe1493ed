// The world's lists of tags, roots, types and objects, as objects leave them in any order: the
// finds must keep returning the survivors in creation order, whichever objects went first.

#include <algorithm>
#include <numeric>
#include <random>

#include "core_fixture.h"

namespace coretest {
namespace {

constexpr int kObjects = 120; // enough for the lists to close up their holes several times

enum class Order { LastFirst, FirstFirst, EveryOtherThenRest, Shuffled };

struct OrderCase {
    const char* name;
    Order order;
};

std::vector<int> removalOrder(Order order) {
    std::vector<int> idx(kObjects);
    std::iota(idx.begin(), idx.end(), 0);
    switch (order) {
    case Order::LastFirst: std::reverse(idx.begin(), idx.end()); break;
    case Order::FirstFirst: break;
    case Order::EveryOtherThenRest:
        std::stable_partition(idx.begin(), idx.end(), [](int i) { return i % 2 == 1; });
        break;
    case Order::Shuffled: std::shuffle(idx.begin(), idx.end(), std::mt19937(1234)); break;
    }
    return idx;
}

class WorldLists : public CoreTest {
protected:
    /// `kObjects` roots tagged "T" in creation order, each with a probe labelled by its number;
    /// every third one also has a child tagged "T".
    std::vector<Ref<GameObject>> makeRow() {
        std::vector<Ref<GameObject>> row;
        for (int i = 0; i < kObjects; ++i) {
            GameObject& o = world->createObject("o" + std::to_string(i));
            o.setTag("T");
            o.AddComponent<Probe>()->label = std::to_string(i);
            if (i % 3 == 0) {
                GameObject& child = world->createObject("c" + std::to_string(i));
                child.setTag("T");
                child.transform().SetParent(&o.transform());
            }
            row.emplace_back(o);
        }
        return row;
    }

    /// What the finds should say: the survivors (and their children) in creation order.
    void expectSurvivors(const std::vector<Ref<GameObject>>& row, const std::vector<bool>& alive) {
        Lines wantTagged, wantRoots;
        std::string wantFirstProbe;
        for (int i = 0; i < kObjects; ++i) {
            if (!alive[static_cast<size_t>(i)]) continue;
            wantTagged.push_back("o" + std::to_string(i));
            if (i % 3 == 0) wantTagged.push_back("c" + std::to_string(i));
            wantRoots.push_back("o" + std::to_string(i));
            if (wantFirstProbe.empty()) wantFirstProbe = std::to_string(i);
        }
        std::vector<GameObject*> tagged;
        world->findAllWithTag("T", tagged);
        Lines gotTagged, gotRoots;
        for (GameObject* o : tagged) gotTagged.push_back(o->name());
        for (GameObject* o : world->roots()) gotRoots.push_back(o->name());
        ASSERT_EQ(gotTagged, wantTagged);
        ASSERT_EQ(gotRoots, wantRoots);
        EXPECT_EQ(world->taggedCount("T"), wantTagged.size());
        EXPECT_EQ(world->objectCount(), wantTagged.size());
        GameObject* first = world->findWithTag("T");
        Probe* firstProbe = world->findObjectOfType<Probe>();
        if (wantTagged.empty()) {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(firstProbe, nullptr);
        } else {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->name(), wantTagged.front());
            ASSERT_NE(firstProbe, nullptr);
            EXPECT_EQ(firstProbe->label, wantFirstProbe);
        }
        int alivePtrs = 0;
        for (const auto& r : row) alivePtrs += r ? 1 : 0;
        EXPECT_EQ(alivePtrs, static_cast<int>(wantRoots.size()));
    }
};

TEST_F(WorldLists, FindsKeepCreationOrderWhateverOrderObjectsLeaveIn) {
    const OrderCase cases[] = {
        {"last first (a scene switch)", Order::LastFirst},
        {"first first", Order::FirstFirst},
        {"every other one, then the rest", Order::EveryOtherThenRest},
        {"shuffled", Order::Shuffled},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>();
        std::vector<Ref<GameObject>> row = makeRow();
        std::vector<bool> alive(kObjects, true);
        int step = 0;
        for (int i : removalOrder(c.order)) {
            // Half of them at the frame's end, half at once, as game code does both.
            if (i % 2) {
                world->destroy(*row[static_cast<size_t>(i)]);
                world->step(0.02f);
            } else {
                world->destroyImmediate(*row[static_cast<size_t>(i)]);
            }
            alive[static_cast<size_t>(i)] = false;
            if (++step % 7 == 0 || step > kObjects - 3) expectSurvivors(row, alive);
            if (HasFatalFailure()) return;
        }
        expectSurvivors(row, alive);
    }
}

TEST_F(WorldLists, RetagAndReparentAmongHolesKeepTheOrder) {
    std::vector<Ref<GameObject>> row = makeRow();
    // Holes all over both lists, not enough to close them up yet.
    for (int i : {4, 10, 17, 30, 31}) world->destroyImmediate(*row[static_cast<size_t>(i)]);
    // An early object takes the tag of a later-made one: it goes before it, not at the end.
    GameObject& late = world->createObject("late");
    late.setTag("Way");
    row[5]->setTag("Way");
    row[40]->setTag("Way");
    std::vector<GameObject*> way;
    world->findAllWithTag("Way", way);
    ASSERT_EQ(way.size(), 3u);
    EXPECT_EQ(way[0]->name(), "o5");
    EXPECT_EQ(way[1]->name(), "o40");
    EXPECT_EQ(way[2]->name(), "late");
    EXPECT_EQ(world->findWithTag("T")->name(), "o0");

    // A root that becomes a child leaves the roots; back at the top it is the last root, and a
    // root switched off and on keeps its place.
    row[2]->SetActive(false);
    row[2]->SetActive(true);
    row[1]->transform().SetParent(&row[0]->transform());
    auto rootNames = [&] {
        Lines out;
        for (GameObject* o : world->roots()) out.push_back(o->name());
        return out;
    };
    Lines roots = rootNames();
    ASSERT_GE(roots.size(), 3u);
    EXPECT_EQ(roots[0], "o0");
    EXPECT_EQ(roots[1], "o2");
    EXPECT_EQ(std::count(roots.begin(), roots.end(), "o1"), 0);
    row[1]->transform().SetParent(nullptr);
    roots = rootNames();
    EXPECT_EQ(roots.back(), "o1");
    EXPECT_EQ(roots[1], "o2");
}

} // namespace
} // namespace coretest
