#include "hosts/common/LiveLines.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/ScreenLines.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/render/SharedFrame.h"
#include "platform/render/StatusBar.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewQuery.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Drawing a screen may lay out views that then ask to be drawn: a few more passes settle it.
constexpr int maxExtraPasses = 3;

struct Live {
    std::unique_ptr<SharedFrame> frame;
    double scale { 1 };
    std::uint64_t drawnActivity { 0 };
    long drawnMinute { -1 };
    bool touching { false };
    // The window frame each buffer shows (0: none yet) and the buffer last named: a buffer is
    // brought up to date by copying only what changed since the frame it shows.
    std::uint64_t shownIn[SharedFrame::bufferCount] {};
    int named { -1 };
};

std::vector<Renderer::PixelRect> wholeFrame(const Live& state) { return { { 0, 0, state.frame->width(), state.frame->height() } }; }

// What changed since frame `shown` (0: nothing shown yet), the whole picture when not known.
std::vector<Renderer::PixelRect> changedSince(const Live& state, std::uint64_t shown, std::uint64_t number)
{
    auto parts = shown == 0 ? std::nullopt : ScreenLines::damageBetween(shown, number, state.scale);
    return parts ? *parts : wholeFrame(state);
}

Live& live()
{
    static Live state;
    return state;
}

HostReply touch(const std::vector<std::string>& words, UIWindow& window)
{
    static const std::map<std::string, UITouchPhase, std::less<>> phases {
        { "down", UITouchPhase::Began }, { "move", UITouchPhase::Moved }, { "up", UITouchPhase::Ended }, { "cancel", UITouchPhase::Cancelled }
    };
    auto phase = words.size() == 3 ? phases.find(words[1]) : phases.end();
    auto point = words.size() == 3 ? ControlLine::numbers(words[2], 2) : std::nullopt;
    if (phase == phases.end() || !point)
        return HostReply::fail("usage: touch down|move|up|cancel X,Y");
    CGPoint p { (*point)[0], (*point)[1] };
    auto& state = live();
    if (phase->second == UITouchPhase::Began) {
        // A finger that lifted outside the window never sent its end: close that touch first.
        if (state.touching)
            window.sendTouch(UITouchPhase::Cancelled, p);
        state.touching = window.bounds().contains(p) && window.sendTouch(UITouchPhase::Began, p);
        return HostReply::ok();
    }
    // Moves and lifts of a finger that touched nothing go nowhere, as on a device.
    if (!state.touching)
        return HostReply::ok();
    window.sendTouch(phase->second, p);
    if (phase->second == UITouchPhase::Ended || phase->second == UITouchPhase::Cancelled)
        state.touching = false;
    return HostReply::ok();
}

// The view that takes the keys: the first responder, else the front-most visible text field
// or search bar (an alert's field has the keyboard as soon as it shows).
std::shared_ptr<UIView> keyboardOwner(UIWindow& window)
{
    if (auto responder = UIResponderChain::firstResponder(); responder && UIViewQuery::isVisible(*responder, window))
        return responder;
    auto views = UIViewQuery::visibleViews(window);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (dynamic_cast<UITextField*>(it->get()) || dynamic_cast<UISearchBar*>(it->get()))
            return *it;
    return nullptr;
}

// Drops the last character, whole: UTF-8 continuation bytes go with their lead byte.
std::string withoutLastCharacter(std::string text)
{
    while (!text.empty()) {
        unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break;
    }
    return text;
}

HostReply key(const std::vector<std::string>& words, UIWindow& window)
{
    bool typed = words.size() == 3 && words[1] == "text";
    bool edit = words.size() == 2 && (words[1] == "backspace" || words[1] == "return");
    if (!typed && !edit)
        return HostReply::fail("usage: key text \"TEXT\" / key backspace / key return");
    auto owner = keyboardOwner(window);
    if (!owner)
        return HostReply::ok();
    if (auto* field = dynamic_cast<UITextField*>(owner.get())) {
        if (words[1] == "return") {
            field->resignFirstResponder();
            return HostReply::ok();
        }
        field->typeText(typed ? field->text() + words[2] : withoutLastCharacter(field->text()));
        return HostReply::ok();
    }
    if (auto* bar = dynamic_cast<UISearchBar*>(owner.get())) {
        if (words[1] == "return") {
            bar->pressSearchButton();
            return HostReply::ok();
        }
        bar->typeText(typed ? bar->text() + words[2] : withoutLastCharacter(bar->text()));
    }
    return HostReply::ok();
}

HostReply frame(const std::vector<std::string>& words, UIWindow& window)
{
    auto& state = live();
    if (words.size() == 1)
        return HostReply::ok();
    if (words.size() == 2 && words[1] == "detach") {
        state.frame.reset();
        return HostReply::ok();
    }
    auto scale = words.size() == 4 && words[1] == "attach" ? ControlLine::number(words[3]) : std::nullopt;
    if (!scale || !(*scale > 0) || *scale > 8)
        return HostReply::fail("usage: frame attach FD|HOSTPATH SCALE / frame detach / frame");
    CGSize size = window.frame().size;
    int width = static_cast<int>(std::ceil(size.width * *scale));
    int height = static_cast<int>(std::ceil(size.height * *scale));
    std::string why;
    // A number is a descriptor inherited from the window (its sealed anonymous memory).
    auto descriptor = ControlLine::integer(words[2]);
    auto attached = descriptor && *descriptor >= 0 && *descriptor <= 1 << 20
        ? SharedFrame::attachDescriptor(static_cast<int>(*descriptor), width, height, why)
        : SharedFrame::attach(words[2], width, height, why);
    if (!attached)
        return HostReply::fail(why);
    state.frame = std::move(attached);
    state.scale = *scale;
    state.drawnMinute = -1;
    std::fill(std::begin(state.shownIn), std::end(state.shownIn), 0);
    state.named = -1;
    return HostReply::ok();
}

}

namespace LiveLines {

std::optional<HostReply> handle(const std::vector<std::string>& words, UIWindow& window)
{
    if (words.empty())
        return std::nullopt;
    if (words[0] == "touch")
        return touch(words, window);
    if (words[0] == "key")
        return key(words, window);
    if (words[0] == "frame")
        return frame(words, window);
    return std::nullopt;
}

bool mayChangeScreen(std::string_view line)
{
    auto verb = line.substr(0, line.find(' '));
    return verb != "frame" && verb != "expect" && verb != "dump";
}

void presentFrame(HostReply& reply, UIWindow& window, bool lineMayChangeScreen)
{
    auto& state = live();
    if (!state.frame)
        return;
    auto activity = RunLoop::main().activity();
    // The status bar's clock shows minutes.
    long minute = static_cast<long>(StatusBar::minute());
    if (!lineMayChangeScreen && activity == state.drawnActivity && minute == state.drawnMinute)
        return;
    auto drawn = ScreenLines::renderWindow(window, state.scale);
    // Views made while the screen was drawn (a table's rows laid out after a push) ask to be
    // drawn again: the frame named must show them, not wait for the next line.
    for (int pass = 0; drawn.renderer && pass < maxExtraPasses && window.subtreeNeedsDisplay(); ++pass)
        drawn = ScreenLines::renderWindow(window, state.scale);
    if (!drawn.renderer)
        return;
    state.drawnActivity = activity;
    state.drawnMinute = minute;
    if (state.named >= 0) {
        // Nothing changed since the buffer on show (whoever drew the frames in between, a
        // snapshot too): it shows this frame as well, and no frame is named.
        auto changed = changedSince(state, state.shownIn[state.named], drawn.number);
        if (changed.empty()) {
            state.shownIn[state.named] = drawn.number;
            return;
        }
    }
    int next = state.frame->nextBuffer();
    // The first frame after attaching is new to the window as a whole.
    auto changed = state.named < 0 ? wholeFrame(state) : changedSince(state, state.shownIn[state.named], drawn.number);
    int buffer = state.frame->present(drawn.renderer->frameSurface(), changedSince(state, state.shownIn[next], drawn.number));
    if (buffer < 0)
        return;
    state.shownIn[buffer] = drawn.number;
    state.named = buffer;
    std::string line = "frame " + std::to_string(buffer);
    for (auto& part : changed)
        line += " " + std::to_string(part.x) + "," + std::to_string(part.y) + "," + std::to_string(part.width) + "," + std::to_string(part.height);
    reply.print(line);
}

}
