#include "tests/unit/TemporaryFolder.h"
#include "hosts/common/LiveLines.h"
#include "platform/render/SharedFrame.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Writes down every touch it gets, as a view would react to them.
class TouchLog : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { events += "down "; }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { events += "move "; }
    void touchesEnded(const UITouchSet&, const UIEvent*) override { events += "up "; }
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { events += "cancel "; }
    std::string events;
};

HostReply line(UIWindow& window, std::vector<std::string> words) { return *LiveLines::handle(words, window); }

}

TEST(LiveLines, AFingerIsOneSequenceFromDownToUpAndNothingWithoutADown)
{
    auto window = std::make_shared<UIWindow>(CGRect { {}, { 100, 100 } });
    auto log = std::make_shared<TouchLog>(CGRect { {}, { 100, 100 } });
    window->addSubview(log);
    // Moves and lifts of a finger that touched nothing (or touched down off the screen) go nowhere.
    line(*window, { "touch", "move", "10,10" });
    line(*window, { "touch", "up", "10,10" });
    line(*window, { "touch", "down", "150,10" });
    line(*window, { "touch", "up", "10,10" });
    EXPECT_EQ(log->events, "");
    line(*window, { "touch", "down", "10,10" });
    line(*window, { "touch", "move", "20,10" });
    // A finger lifted outside the window never said so: the next touch-down ends it first.
    line(*window, { "touch", "down", "30,10" });
    line(*window, { "touch", "up", "30,10" });
    EXPECT_EQ(log->events, "down move cancel down up ");
    EXPECT_FALSE(line(*window, { "touch", "press", "1,1" }).failure.empty());
    EXPECT_FALSE(line(*window, { "touch", "down", "x" }).failure.empty());
}

TEST(LiveLines, KeysGoToTheFieldOnScreenAndBackspaceTakesAWholeCharacter)
{
    auto window = std::make_shared<UIWindow>(CGRect { {}, { 200, 100 } });
    // Without a field, keys go nowhere and nothing fails.
    EXPECT_TRUE(line(*window, { "key", "text", "a" }).failure.empty());
    auto field = std::make_shared<UITextField>(CGRect { { 10, 10 }, { 100, 30 } });
    window->addSubview(field);
    line(*window, { "key", "text", "1" });
    line(*window, { "key", "text", "密码" });
    EXPECT_EQ(field->text(), "1密码");
    line(*window, { "key", "backspace" });
    EXPECT_EQ(field->text(), "1密");
    line(*window, { "key", "backspace" });
    line(*window, { "key", "backspace" });
    line(*window, { "key", "backspace" });
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(line(*window, { "key", "delete" }).failure.empty());
}

TEST(LiveLines, FramesAlternateBetweenTwoBuffersAndCopyOnlyWhatChanged)
{
    TemporaryFolder folder("quillmoor-frame");
    auto window = std::make_shared<UIWindow>(CGRect { {}, { 10, 100 } });
    window->setBackgroundColor(UIColor::whiteColor());
    auto patch = std::make_shared<UIView>(CGRect { { 0, 60 }, { 10, 4 } });
    patch->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(patch);
    auto path = (folder.path() / "frame").string();
    {
        std::ofstream file(path);
        file << "too small";
    }
    EXPECT_FALSE(line(*window, { "frame", "attach", path, "1" }).failure.empty());
    std::filesystem::resize_file(path, SharedFrame::bytesNeeded(20, 200));
    EXPECT_FALSE(line(*window, { "frame", "attach", path, "0" }).failure.empty());
    ASSERT_TRUE(line(*window, { "frame", "attach", path, "2" }).failure.empty());

    HostReply first, second, unchanged, idle, third;
    LiveLines::presentFrame(first, *window, true);
    patch->setBackgroundColor(UIColor::redColor());
    LiveLines::presentFrame(second, *window, true);
    LiveLines::presentFrame(unchanged, *window, true);
    LiveLines::presentFrame(idle, *window, false);
    patch->setBackgroundColor(UIColor::blueColor());
    LiveLines::presentFrame(third, *window, true);
    EXPECT_EQ(first.output, std::vector<std::string> { "frame 0 0,0,20,200" });
    // The patch's pixels with the renderer's margin around what changed.
    EXPECT_EQ(second.output, std::vector<std::string> { "frame 1 0,116,20,16" });
    // Nothing changed: the buffer on show is still the screen.
    EXPECT_TRUE(unchanged.output.empty());
    EXPECT_TRUE(idle.output.empty());
    // Buffer 0 is brought up to date with the red patch it missed and the blue one.
    EXPECT_EQ(third.output, std::vector<std::string> { "frame 0 0,116,20,16" });

    std::ifstream bytes(path, std::ios::binary);
    std::string pixels((std::istreambuf_iterator<char>(bytes)), {});
    // ARGB32 in this machine's byte order: blue, green, red, alpha.
    auto pixel = [&](int buffer, int x, int y) {
        size_t at = (static_cast<size_t>(buffer) * 20 * 200 + static_cast<size_t>(y) * 20 + x) * 4;
        return std::string(pixels, at, 3);
    };
    EXPECT_EQ(pixel(0, 10, 124), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(pixel(1, 10, 124), std::string("\x00\x00\xFF", 3));
    for (int buffer : { 0, 1 }) {
        EXPECT_EQ(pixel(buffer, 10, 100), "\xFF\xFF\xFF");
        EXPECT_EQ(pixel(buffer, 10, 190), "\xFF\xFF\xFF");
    }
    // Attached again, the first frame is new to the window as a whole, changed or not.
    ASSERT_TRUE(line(*window, { "frame", "attach", path, "2" }).failure.empty());
    HostReply again;
    LiveLines::presentFrame(again, *window, true);
    EXPECT_EQ(again.output, std::vector<std::string> { "frame 0 0,0,20,200" });
    line(*window, { "frame", "detach" });
    HostReply detached;
    LiveLines::presentFrame(detached, *window, true);
    EXPECT_TRUE(detached.output.empty());
    EXPECT_FALSE(LiveLines::mayChangeScreen("expect lock none"));
    EXPECT_FALSE(LiveLines::mayChangeScreen("frame"));
    EXPECT_TRUE(LiveLines::mayChangeScreen("touch up 1,1"));
}
