// sdl_decode_queue.cpp — pictures waiting for their pixels (see sdl_decode_queue.h).
#include "sdl_decode_queue.h"

#include <SDL_surface.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace eng::sdl {

DecodeQueue::DecodeQueue(Atlas& atlas, MakePage makePage, MakeTexture makeTexture)
    : atlas_(atlas),
      makePage_(std::move(makePage)),
      makeTexture_(std::move(makeTexture)),
      threads_(std::clamp(std::thread::hardware_concurrency(), 1u, kThreads)) {}

DecodeQueue::~DecodeQueue() { clear(); }

void DecodeQueue::add(uint32_t id, int width, int height, std::string bytes, SDL_Surface* ahead) {
    PendingPicture picture;
    picture.id = id;
    picture.width = width;
    picture.height = height;
    picture.bytes = std::move(bytes);
    picture.ahead = ahead;
    pending_.push_back(std::move(picture));
}

bool DecodeQueue::remove(uint32_t id, Atlas::Slot* slot) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const PendingPicture& p) { return p.id == id; });
    if (it == pending_.end()) return false;
    SDL_FreeSurface(it->ahead);
    *slot = it->placed ? it->slot : Atlas::Slot{};
    pending_.erase(it);
    return true;
}

void DecodeQueue::clear() {
    for (PendingPicture& p : pending_) SDL_FreeSurface(p.ahead);
    pending_.clear();
}

void DecodeQueue::decodeAll() {
    if (pending_.empty()) return;
    std::vector<PendingPicture> batch = std::move(pending_);
    pending_.clear();
    decodeBatch(batch);
}

void DecodeQueue::decodeNow(uint32_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const PendingPicture& p) { return p.id == id; });
    if (it == pending_.end()) return;
    std::vector<PendingPicture> one;
    one.push_back(std::move(*it));
    pending_.erase(it);
    decodeBatch(one);
}

size_t DecodeQueue::decodeSome(size_t bytes) {
    // Every pending picture is placed now, so pictures decoded over several calls pack as well
    // as one batch would.
    place(pending_);
    // Pictures started kAheadCalls calls ago have been decoding on the decoding threads since:
    // they are made into textures now (waiting for any not finished yet).
    ++aheadCalls_;
    for (size_t i = 0; i < pending_.size();) {
        PendingPicture& p = pending_[i];
        if (!p.decoding || p.decoding->startedAt + kAheadCalls > aheadCalls_) {
            ++i;
            continue;
        }
        p.decoding->done.wait();
        made(p, p.decoding->job);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Then about `bytes` more start, each a job of the decoding threads. Making a page costs this thread as much as
    // filling it (the driver clears its memory: 6 ms for 1408 rows), so it counts against the
    // bytes too.
    size_t spent = 0;
    for (PendingPicture& p : pending_) {
        if (spent >= bytes) break;
        if (p.decoding) continue;
        if (p.slot.page >= 0 && !atlas_.isMade(p.slot.page)) {
            spent += makePage_(p.slot.page);
            if (spent >= bytes) break;
        }
        auto d = std::make_unique<PendingPicture::Decoding>();
        d->startedAt = aheadCalls_;
        d->bytes = std::move(p.bytes);
        d->job = jobFor(p, d->bytes);
        prepareDecode(d->job);
        spent += d->job.argb.size() * 4;
        PendingPicture::Decoding* raw = d.get();
        d->done = threads_.run([raw] { finishDecode(raw->job); });
        p.decoding = std::move(d);
    }
    return pending_.size();
}

void DecodeQueue::place(std::vector<PendingPicture>& batch) {
    std::vector<size_t> which;
    std::vector<Atlas::Picture> pictures;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].placed) continue;
        batch[i].placed = true;
        which.push_back(i);
        pictures.push_back({batch[i].width, batch[i].height});
    }
    if (pictures.empty()) return;
    const std::vector<Atlas::Slot> slots = atlas_.placeBatch(pictures);
    for (size_t k = 0; k < which.size(); ++k) batch[which[k]].slot = slots[k];
}

PngDecode DecodeQueue::jobFor(const PendingPicture& picture, const std::string& bytes) const {
    PngDecode job;
    job.bytes = &bytes;
    job.ahead = picture.ahead;
    job.width = picture.width;
    job.height = picture.height;
    job.gutter = picture.slot.gutter;
    job.findDrawnPart = picture.slot.page < 0 && findDrawnPart_;
    return job;
}

void DecodeQueue::made(PendingPicture& picture, PngDecode& job) {
    makeTexture_(picture, job);
    Pixels().swap(job.argb);
    SDL_FreeSurface(std::exchange(picture.ahead, nullptr));
}

void DecodeQueue::decodeBatch(std::vector<PendingPicture>& batch) {
    place(batch);
    // Pictures already decoding on the decoding threads are waited for.
    std::vector<bool> madeAlready(batch.size(), false);
    for (size_t i = 0; i < batch.size(); ++i) {
        PendingPicture& p = batch[i];
        if (!p.decoding) continue;
        p.decoding->done.wait();
        made(p, p.decoding->job);
        p.decoding.reset();
        madeAlready[i] = true;
    }
    // The others are decoded in slices of about kSliceBytes of pixels: each slice on worker
    // threads, made into textures on this thread (the GL context's) and freed before the next,
    // so a screen's pictures are never all held twice.
    for (size_t first = 0; first < batch.size();) {
        std::vector<PngDecode> jobs;
        std::vector<size_t> which;
        size_t bytes = 0;
        for (; first < batch.size() && (jobs.empty() || bytes < kSliceBytes); ++first) {
            if (madeAlready[first]) continue;
            jobs.push_back(jobFor(batch[first], batch[first].bytes));
            const PngDecode& job = jobs.back();
            bytes += static_cast<size_t>(job.width + 2 * job.gutter) * static_cast<size_t>(job.height + 2 * job.gutter) * 4;
            which.push_back(first);
        }
        decodePngs(jobs, threads_);
        for (size_t k = 0; k < jobs.size(); ++k) made(batch[which[k]], jobs[k]);
    }
    for (PendingPicture& p : batch) SDL_FreeSurface(std::exchange(p.ahead, nullptr));
}

}  // namespace eng::sdl
