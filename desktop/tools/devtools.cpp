/*
 * Builds the inspector's window anew on every draw from the live scene, the settings store and the
 * collected trace lines, and applies what is clicked or typed in it at once. Everything hangs on
 * two flags: the ImGui context is made the first time the window opens and kept until destruction,
 * and while the window is closed neither events nor drawing reach ImGui. Events go to ImGui as
 * they arrive, and the next draw reacts to them. The scene tab outlines nodes over the game's
 * picture, the store tab writes to the store, and the trace tab only reads.
 */
#include "tools/devtools.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <cstdio>
#include <unordered_set>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "sdl_backend.h"

namespace {

constexpr ImU32 kHoverColour = IM_COL32(255, 220, 0, 255);
constexpr ImU32 kSelectedColour = IM_COL32(0, 230, 255, 255);
// One frame at 60 a second, about 16.7 ms. The plot's top is one and a half times that, 25 ms, so
// the budget lies two thirds of the way up.
constexpr float kBudgetMs = 1000.0f / 60.0f;
constexpr float kIndent = 12.0f;

// ImGui draws in window coordinates while node boxes are in design points. This is the way back
// from convertToDesign, which the scene tab uses for the mouse.
ImVec2 toWindow(eng::Vec2 design) {
    const eng::Vec2 v = eng::Director::get()->getView()->convertToView(design);
    return ImVec2(v.x, v.y);
}

}  // namespace

DevTools::DevTools(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

// The backends go before the context, since they keep their state in it, and in the reverse order
// of their setup. The renderer must still exist here, because the font texture is destroyed with
// its backend. An inspector that was never opened has nothing to undo.
DevTools::~DevTools() {
    if (!contextMade_) return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Does its work once. Without a window or a renderer it returns with contextMade_ still false,
// which toggle() takes as a refusal to open.
void DevTools::ensureContext() {
    if (contextMade_ || !window_ || !renderer_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.94f;
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
    // Its font texture is made now, between frames, and the renderer told of it: on SDL's OpenGL
    // renderer without shaders a texture made behind its back left every picture after it (and
    // this window's letters) a plain block until the game made a texture of its own.
    if (ImGui_ImplSDLRenderer_CreateDeviceObjects())
        eng::sdlTextureMadeOutside(static_cast<SDL_Texture*>(ImGui::GetIO().Fonts->TexID));
    contextMade_ = true;
}

// Keeps the rule that open_ is true only when the context exists; handleEvent() calls ImGui on the
// strength of open_ alone. Closing leaves the context in place, so opened tree nodes and the
// window's position are still there next time.
void DevTools::toggle() {
    open_ = !open_;
    if (open_) ensureContext();
    if (!contextMade_) open_ = false;
}

// ImGui is given every event first, whoever ends up with it. The capture flags read afterwards
// were worked out by the last NewFrame, so a click is judged by what was under the pointer at the
// previous draw.
bool DevTools::handleEvent(const SDL_Event& e) {
    if (!open_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // F11 stays the window's; typing in a field must not send the back key.
            return io.WantCaptureKeyboard && e.key.keysym.sym != SDLK_F11;
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

// Design points count upwards and the window downwards, so the top left corner is the origin plus
// the height. A box at (100, 50) of 40 x 20 gives the design corners (100, 70) and (140, 50). The
// foreground list lies over all ImGui windows, this one included.
void DevTools::outline(const NodeRow& row, unsigned color) {
    const eng::Rect& b = row.box;
    const ImVec2 a = toWindow({b.origin.x, b.origin.y + b.size.height});
    const ImVec2 c = toWindow({b.origin.x + b.size.width, b.origin.y});
    ImGui::GetForegroundDrawList()->AddRect(a, c, color, 0.0f, 0, 2.0f);
}

void DevTools::draw() {
    if (!open_ || !contextMade_) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The platform backend works the pointer out from the desktop-wide position and the window's
    // place, which is wrong where the window manager moved the window without saying (or there is
    // none). SDL's pointer inside the window comes from the window's own events.
    if (SDL_GetMouseFocus() == window_) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    // The pointer has to be in place by now: NewFrame derives hovering and the capture flags from
    // it, and the SDL backend's own new frame, called above, could overwrite a value set earlier.
    ImGui::NewFrame();

    // FirstUseEver places the window only when ImGui remembers nothing of it. As no ini file is
    // kept, every run starts here, and moves made by hand last until the run ends.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(540, 430), ImGuiCond_FirstUseEver);
    // The window's close button clears open_ directly, without toggle(). Begin returns false when
    // the window is collapsed, which skips the contents, but End below has to be called either
    // way.
    if (ImGui::Begin("DevTools (F1)", &open_)) {
        eng::Director* d = eng::Director::get();
        // Speed first: it is what one reaches for while watching the game.
        bool paused = speed_.paused();
        if (ImGui::Checkbox("Pause", &paused)) speed_.setPaused(paused);
        ImGui::SameLine();
        ImGui::BeginDisabled(!speed_.paused());
        if (ImGui::Button("Step one frame")) speed_.step();
        ImGui::EndDisabled();
        // The label is also the button's ImGui id, so the choices must print differently. A button
        // is marked only when the speed equals its choice exactly; the value set is that same
        // number.
        for (double s : GameSpeed::kChoices) {
            ImGui::SameLine();
            char label[16];
            std::snprintf(label, sizeof label, "x%g", s);
            if (ImGui::RadioButton(label, speed_.speed() == s)) speed_.setSpeed(s);
        }
        ImGui::Text("game time %.3f s, frame %llu, %zu quads, %d draw calls", d->getTotalTime(),
                    static_cast<unsigned long long>(d->getFrameCount()), d->lastQuadCount(), d->lastDrawCalls());

        const auto& samples = frameTimes_.samples();
        ImGui::Text("frame work: avg %.2f ms, worst %.2f ms of %.1f; this window %.2f ms", frameTimes_.average(),
                    frameTimes_.worst(), kBudgetMs, lastDrawMs_);
        ImGui::PlotLines("##frames", samples.data(), static_cast<int>(samples.size()), 0, nullptr, 0.0f,
                         kBudgetMs * 1.5f, ImVec2(ImGui::GetContentRegionAvail().x, 48));

        if (ImGui::BeginTabBar("tabs")) {
            if (ImGui::BeginTabItem("Scene")) {
                drawSceneTab();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Store")) {
                drawStoreTab();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Trace")) {
                drawTraceTab();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();

    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // Ticks become milliseconds: 2,500,000 ticks at 1,000,000,000 a second are 2.5 ms. The text
    // above was built before this is known, so it shows the time of the draw before.
    lastDrawMs_ = static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                                     static_cast<double>(SDL_GetPerformanceFrequency()));
}

// The rows are taken afresh for each draw and dropped at its end, so their node pointers are not
// kept from one frame to the next. Only selected_ outlives the call.
void DevTools::drawSceneTab() {
    eng::Director* d = eng::Director::get();
    const std::vector<NodeRow> rows = nodeRows(d->getRunningScene());

    // The node under the mouse, when the mouse is over the game rather than this window.
    int under = -1;
    if (!ImGui::GetIO().WantCaptureMouse) {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        const eng::Vec2 design = d->getView()->convertToDesign({static_cast<float>(mx), static_cast<float>(my)});
        under = rowUnder(rows, design);
        if (under >= 0) {
            outline(rows[static_cast<size_t>(under)], kHoverColour);
            const NodeRow& r = rows[static_cast<size_t>(under)];
            ImGui::Text("under the mouse (%.0f, %.0f): %s %s", design.x, design.y, r.kind.c_str(), r.name.c_str());
        } else {
            ImGui::Text("under the mouse (%.0f, %.0f): nothing", design.x, design.y);
        }
    } else {
        ImGui::TextDisabled("point at the game to find a node");
    }
    ImGui::Text("%zu nodes", rows.size());

    const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_ScrollX | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_Resizable;
    // Nine columns are the node and the eight names below; the cells of each row follow in that
    // order, so a new column needs a change in all three places. When BeginTable returns false,
    // EndTable must not be called.
    if (!ImGui::BeginTable("nodes", 9, flags, ImVec2(0, 0))) return;
    ImGui::TableSetupScrollFreeze(1, 1);
    ImGui::TableSetupColumn("node", ImGuiTableColumnFlags_WidthFixed, 220);
    for (const char* c : {"x, y", "scale", "rot", "opac", "vis", "z", "tag", "box"})
        ImGui::TableSetupColumn(c, ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableHeadersRow();

    int closedDepth = -1;  // rows deeper than a closed node are not listed
    // A node's descendants follow it directly, each deeper than it, so one depth is enough to skip
    // a closed branch. With depths 0, 1, 2, 2, 1 and the second row closed, both rows of depth 2
    // are passed over and the last row clears the mark.
    for (size_t i = 0; i < rows.size(); ++i) {
        const NodeRow& r = rows[i];
        if (closedDepth >= 0 && r.depth > closedDepth) continue;
        closedDepth = -1;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The label "##n" is the same in every row. The node's address keeps the ids apart and
        // lets a node stay open or closed when its row moves up or down the list.
        ImGui::PushID(r.node);
        // Nothing is pushed for an open node, so no TreePop follows; the nesting seen on screen
        // comes from the indent alone.
        ImGuiTreeNodeFlags tf = ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanFullWidth |
                                ImGuiTreeNodeFlags_OpenOnArrow;
        if (r.children == 0) tf |= ImGuiTreeNodeFlags_Leaf;
        // Counts only until ImGui has stored a state for the node. An open depth of 2 opens depths
        // 0 and 1, so nodes down to depth 2 are listed at first.
        if (r.depth < openDepth_) tf |= ImGuiTreeNodeFlags_DefaultOpen;
        if (r.node == selected_ || static_cast<int>(i) == under) tf |= ImGuiTreeNodeFlags_Selected;
        // Indent(0) would indent by the style's default: only real depths move the row.
        const float indent = static_cast<float>(r.depth) * kIndent;
        if (indent > 0) ImGui::Indent(indent);
        const bool open = ImGui::TreeNodeEx("##n", tf, "%s %s", r.kind.c_str(), r.name.c_str());
        if (indent > 0) ImGui::Unindent(indent);
        // Asks about the tree node just made, so no other item may come between. A click on the
        // selected node clears the selection.
        if (ImGui::IsItemClicked()) selected_ = r.node == selected_ ? nullptr : r.node;
        if (ImGui::IsItemHovered()) outline(r, kHoverColour);
        if (!open) closedDepth = r.depth;
        ImGui::TableNextColumn();
        ImGui::Text("%.1f, %.1f", r.position.x, r.position.y);
        ImGui::TableNextColumn();
        if (r.scaleX == r.scaleY) ImGui::Text("%.3g", r.scaleX);
        else ImGui::Text("%.3g, %.3g", r.scaleX, r.scaleY);
        ImGui::TableNextColumn();
        ImGui::Text("%.1f", r.rotation);
        ImGui::TableNextColumn();
        ImGui::Text("%d", r.opacity);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(r.visible ? "yes" : "no");
        ImGui::TableNextColumn();
        ImGui::Text("%d", r.z);
        ImGui::TableNextColumn();
        ImGui::Text("%d", r.tag);
        ImGui::TableNextColumn();
        ImGui::Text("%.0f, %.0f  %.0f x %.0f", r.box.origin.x, r.box.origin.y, r.box.size.width, r.box.size.height);
        ImGui::PopID();
        // Reached only for listed rows: a selected node inside a closed branch has no outline
        // until the branch is opened.
        if (r.node == selected_) outline(r, kSelectedColour);
    }
    ImGui::EndTable();
}

void DevTools::drawStoreTab() {
    eng::Settings* store = eng::Settings::get();
    if (!store) {
        ImGui::TextDisabled("no settings store");
        return;
    }
    ImGui::Text("%s", store->path().c_str());
    ImGui::TextUnformatted(pendingWritesText(store->pendingWrites()).c_str());
    ImGui::SameLine();
    if (ImGui::Button("Flush")) storeMessage_ = store->flush() ? "flushed" : "the disk refused the flush (see the log)";

    ImGui::SetNextItemWidth(200);
    ImGui::InputTextWithHint("##key", "key", newKey_, sizeof newKey_);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    // Enter in the value field does the same as the Set button.
    const bool enter = ImGui::InputTextWithHint("##value", "true, false or 12", newValue_, sizeof newValue_,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Set") || enter) {
        std::string error;
        storeMessage_ = setStoreValue(*store, newKey_, newValue_, &error) ? std::string("set ") + newKey_ : error;
    }
    if (!storeMessage_.empty()) ImGui::TextUnformatted(storeMessage_.c_str());

    if (!ImGui::BeginTable("store", 2, ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("key", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, 140);
    ImGui::TableHeadersRow();
    for (const eng::Settings::Entry& e : store->entries()) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Picking a key fills the fields above in words that setStoreValue() reads back: true or
        // false for a switch, digits for a number.
        if (ImGui::Selectable(e.key.c_str())) {
            std::snprintf(newKey_, sizeof newKey_, "%s", e.key.c_str());
            std::snprintf(newValue_, sizeof newValue_, "%s", e.isBool ? (e.value ? "true" : "false") : std::to_string(e.value).c_str());
        }
        ImGui::TableNextColumn();
        // The labels "##b" and "##i" repeat from row to row, so the key tells the widgets apart.
        ImGui::PushID(e.key.c_str());
        if (e.isBool) {
            bool v = e.value != 0;
            if (ImGui::Checkbox("##b", &v)) store->setBool(e.key, v);
        } else {
            int v = e.value;
            ImGui::SetNextItemWidth(-1);
            // The value is read from the store on each draw, and a number being typed is stored
            // only on Enter. The buttons step by 1, or by 10 with Ctrl held.
            if (ImGui::InputInt("##i", &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) store->setInt(e.key, v);
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

void DevTools::drawTraceTab() {
    ImGui::SetNextItemWidth(220);
    ImGui::InputTextWithHint("##filter", "filter", traceFilter_, sizeof traceFilter_);
    ImGui::SameLine();
    ImGui::Checkbox("hide lines that come every frame", &hideEveryFrame_);
    // These point into the trace's own lines and hold only until the next line is added, so they
    // are used up within this call.
    const std::vector<const std::string*> lines = trace_.shown(traceFilter_, hideEveryFrame_);
    ImGui::TextDisabled("%zu of the last %zu lines", lines.size(), trace_.lines().size());
    ImGui::BeginChild("trace", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    for (const std::string* l : lines) ImGui::TextUnformatted(l->c_str());
    // Follow new lines unless the reader scrolled up.
    if (trace_.total() != traceSeen_ && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 20) ImGui::SetScrollHereY(1.0f);
    // The running total is compared because the number of kept lines stops growing once the tail
    // is full.
    traceSeen_ = trace_.total();
    ImGui::EndChild();
}
