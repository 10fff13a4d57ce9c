// The shop's scene data: a spoiled value in assets/scene/shop.json is refused naming the file and
// the place.
#include "platform/core/log.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

// Reads the shipped text itself, so the cases below depend on its exact spelling and spacing.
std::string Shipped(const std::string& name) {
    std::string file = std::string(GAME_ASSETS_DIR) + "/scene/" + name;
    return engine::JsonDocument::ReadText(file, file);
}

TEST(ShopData, ASpoiledValueIsRefusedNamingFileAndPlace) {
    struct Case {
        std::string from, to, message;
    };
    // Only the first match of `from` is replaced, so it must be the place the message names. The
    // newline after "ShopBall8" picks the occurrence that ends its line, which is entry 8 of
    // ballTemplates.
    const std::vector<Case> cases = {
        {"\"radius\": 1", "\"radius\": \"big\"",
         "shop.json: /templates/ShopBall0/components/0/radius: expected a number, got a string"},
        {"\"ShopBall8\"\n", "\"ShopBall9\"\n",
         "shop.json: /objects/0/components/0/ballTemplates/8: unknown template \"ShopBall9\""},
        {"\"rotateScript\": \"Visible\"", "\"rotateScript\": \"Spin\"",
         "shop.json: /templates/ShopBall0/components/1/rotateScript: no object \"Spin\" in "
         "template \"ShopBall0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string shop = Shipped("shop.json");
        size_t at = shop.find(c.from);
        // If the shipped text no longer holds `from`, the test stops here; replacing at npos would
        // throw.
        ASSERT_NE(at, std::string::npos);
        shop.replace(at, c.from.size(), c.to);
        engine::log::SetEchoToStderr(false);
        // A new scene for each case, so nothing from a refused load carries over.
        test::GameScene s;
        try {
            // Only the shop text is altered; the other two files go in as shipped.
            s.LoadFiles({{"run.json", Shipped("run.json")},
                         {"shop.json", shop},
                         {"menus.json", Shipped("menus.json")}});
            // Not fatal, unlike FAIL, so the echo is restored and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        engine::log::SetEchoToStderr(true);
    }
}

} // namespace
} // namespace game
