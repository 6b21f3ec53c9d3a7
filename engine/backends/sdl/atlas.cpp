// atlas.cpp — where small pictures go on shared atlas pages (see atlas.h).
#include "atlas.h"

#include <algorithm>
#include <cstddef>

namespace eng::sdl {

Atlas::Atlas(int pageSize) { reset(pageSize); }

void Atlas::reset(int pageSize) {
    pageSize_ = std::min(pageSize, kPageSize);
    pages_.clear();
    thinnedFrames_ = -1;
}

Atlas::Page Atlas::freshPage() const {
    Page page;
    page.skyline.push_back({0, 0, pageSize_});
    return page;
}

Atlas::Rect Atlas::slotRect(const Slot& slot, int width, int height) {
    return {slot.x, slot.y, width + 2 * slot.gutter, height + 2 * slot.gutter};
}

std::vector<Atlas::Slot> Atlas::placeBatch(const std::vector<Picture>& pictures) {
    // Tallest first (a skyline packs best so). A new page is made when its first picture is put on
    // it, as tall as every picture placed on it by then needs.
    std::vector<Slot> slots(pictures.size());
    std::vector<size_t> tallestFirst;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].width <= kMaxSide && pictures[i].height <= kMaxSide) tallestFirst.push_back(i);
    }
    std::stable_sort(tallestFirst.begin(), tallestFirst.end(),
                     [&](size_t l, size_t r) { return pictures[l].height > pictures[r].height; });
    for (const size_t i : tallestFirst) {
        Slot& slot = slots[i];
        slot.gutter = kGutter;
        if (!place(pictures[i].width + 2 * kGutter, pictures[i].height + 2 * kGutter, &slot)) slot.page = -1;
    }
    return slots;
}

bool Atlas::place(int w, int h, Slot* slot) {
    if (w > pageSize_ || h > pageSize_) return false;
    // Space a picture that went left behind, best fit; then the highest place under each page's
    // skyline; then a new page, made later as tall as its pictures need.
    int bestPage = -1;
    size_t bestFree = 0;
    long bestArea = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const Page& p = pages_[i];
        for (size_t k = 0; k < p.free.size(); ++k) {
            const Rect& f = p.free[k];
            const long area = static_cast<long>(f.w) * f.h;
            if (f.w >= w && f.h >= h && (bestPage < 0 || area < bestArea)) {
                bestPage = static_cast<int>(i);
                bestFree = k;
                bestArea = area;
            }
        }
    }
    const size_t area = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (bestPage >= 0) {
        Page& p = pages_[static_cast<size_t>(bestPage)];
        const Rect f = p.free[bestFree];
        p.free.erase(p.free.begin() + static_cast<std::ptrdiff_t>(bestFree));
        // What is left beside and below goes back; the longer leftover side keeps its full length.
        const int right = f.w - w, below = f.h - h;
        if (right >= below) {
            if (right > 0) p.free.push_back({f.x + w, f.y, right, f.h});
            if (below > 0) p.free.push_back({f.x, f.y + h, w, below});
        } else {
            if (below > 0) p.free.push_back({f.x, f.y + h, f.w, below});
            if (right > 0) p.free.push_back({f.x + w, f.y, right, h});
        }
        ++p.pictures;
        p.used += area;
        *slot = {bestPage, f.x, f.y, slot->gutter};
        return true;
    }
    for (size_t i = 0; i <= pages_.size(); ++i) {
        if (i == pages_.size()) pages_.push_back(freshPage());
        Page& p = pages_[i];
        int x = 0, y = 0;
        if (!skylinePlace(p, w, h, p.height > 0 ? p.height : pageSize_, &x, &y)) continue;
        raiseSkyline(p, x, y, w, h);
        p.needed = std::max(p.needed, y + h);
        ++p.pictures;
        p.used += area;
        *slot = {static_cast<int>(i), x, y, slot->gutter};
        return true;
    }
    return false;
}

bool Atlas::skylinePlace(const Page& page, int w, int h, int rows, int* x, int* y) const {
    bool found = false;
    for (size_t i = 0; i < page.skyline.size(); ++i) {
        const int left = page.skyline[i].x;
        if (left + w > pageSize_) break;
        int top = 0;
        for (size_t j = i; j < page.skyline.size() && page.skyline[j].x < left + w; ++j)
            top = std::max(top, page.skyline[j].y);
        if (top + h > rows || (found && top >= *y)) continue;
        found = true;
        *x = left;
        *y = top;
    }
    return found;
}

void Atlas::raiseSkyline(Page& page, int x, int y, int w, int h) {
    // What lies left of the picture, the picture's top, what lies right of it.
    std::vector<Span> line;
    line.reserve(page.skyline.size() + 2);
    for (const Span& s : page.skyline)
        if (s.x < x) line.push_back({s.x, s.y, std::min(s.w, x - s.x)});
    line.push_back({x, y + h, w});
    for (const Span& s : page.skyline) {
        const int from = std::max(s.x, x + w);
        if (s.x + s.w > from) line.push_back({from, s.y, s.x + s.w - from});
    }
    // Neighbours filled to the same row are one span.
    page.skyline.clear();
    for (const Span& s : line) {
        if (!page.skyline.empty() && page.skyline.back().y == s.y) page.skyline.back().w += s.w;
        else page.skyline.push_back(s);
    }
}

bool Atlas::release(int page, const Rect& place) {
    Page& p = pages_[static_cast<size_t>(page)];
    if (--p.pictures > 0) {
        // Its space, gutter included, takes a later picture.
        p.free.push_back(place);
        p.used -= static_cast<size_t>(place.w) * static_cast<size_t>(place.h);
        if (thinnedFrames_ < 0) thinnedFrames_ = 0;
        return false;
    }
    p = freshPage();
    return true;
}

bool Atlas::wantsMaking(int page) const {
    const Page& p = pages_[static_cast<size_t>(page)];
    return p.height == 0 && p.pictures > 0;
}

int Atlas::rowsToMake(int page) const {
    const int needed = pages_[static_cast<size_t>(page)].needed;
    return std::min(pageSize_, (needed + kRowStep - 1) / kRowStep * kRowStep);
}

void Atlas::made(int page, int rows) { pages_[static_cast<size_t>(page)].height = rows; }

size_t Atlas::madePages() const {
    return static_cast<size_t>(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.height > 0; }));
}

size_t Atlas::madeBytes() const {
    size_t total = 0;
    for (const Page& p : pages_) total += static_cast<size_t>(pageSize_) * static_cast<size_t>(p.height) * 4;
    return total;
}

void Atlas::uvOnPage(int page, int x, int y, int w, int h, float uv[4]) const {
    const float pw = static_cast<float>(pageSize_), ph = static_cast<float>(pageHeight(page));
    uv[0] = static_cast<float>(x) / pw;
    uv[1] = static_cast<float>(y) / ph;
    uv[2] = static_cast<float>(x + w) / pw;
    uv[3] = static_cast<float>(y + h) / ph;
}

void Atlas::framePresented() {
    if (thinnedFrames_ >= 0) ++thinnedFrames_;
}

std::vector<int> Atlas::pagesToEmpty() {
    // Not before the frames queued when the pictures went are drawn: until then the driver holds
    // the memory of every texture they used, and a page made now would add to it (6 MB at the
    // scripted run's peak, leaving the makeup stage).
    if (thinnedFrames_ < kCompactAfterFrames) return {};
    thinnedFrames_ = -1;
    std::vector<int> pages;
    size_t freed = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const size_t area = static_cast<size_t>(pageSize_) * static_cast<size_t>(pages_[i].height);
        if (pages_[i].height == 0 || pages_[i].used * 2 >= area) continue;
        pages.push_back(static_cast<int>(i));
        freed += (area - pages_[i].used) * 4;
    }
    if (freed < kCompactBytes) return {};
    return pages;
}

}  // namespace eng::sdl
