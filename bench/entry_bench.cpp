// The module's translation path measured whole, through its exported entry
// points on the substitute server's real target (translate buffer, the
// target GC's SetSpans and FillSpans, the damage record): em8to24SiphonArea
// over a screen, em8to24SiphonAreaSolid over a screen, em8to24TranslateSpans
// over short spans; beside SDL2's and pixman's palette blits of the same
// pixels into a 32-bit image, and memcpy / memset of the 32-bit result.
//
//   em8_bench_entry [benchmark options]
//   em8_bench_entry --em8_count=CASE/IMPL [--em8_reps=N]
//       runs one case N times without timing, for an instruction counter
//       (tools/callgrind.sh --entry counts inside measuredRuns only)
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "server/server.h"
#include "tools/host_wiring.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

[[noreturn]] void setupFailed(const char *what) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", what);
    std::exit(1);
}

// The colour every 8-bit value stands for in the scene's colormap.
xColorItem rampColour(uint32_t pixel) {
    const auto c = static_cast<uint16_t>(pixel * 257);
    return {pixel, c, static_cast<uint16_t>(0xffff - c), static_cast<uint16_t>(c ^ 0x5a5a),
            DoRed | DoGreen | DoBlue, 0};
}
uint32_t targetPixelOf(uint32_t pixel) {
    const xColorItem c = rampColour(pixel);
    return uint32_t{c.red} >> 8 | (uint32_t{c.green} >> 8) << 8 | (uint32_t{c.blue} >> 8) << 16;
}

// A screen of the substitute server wired to the module, one mapped window
// covering it in a colormap of its own, a GC on the window, and noise in
// the frame buffer.
struct Screen {
    ScreenPtr screen = nullptr;
    WindowPtr window = nullptr;
    GCPtr gc = nullptr;
    int width = 0, height = 0;
    const uint8_t *bits = nullptr;
    int stride = 0;
    std::vector<uint32_t> table;  // what each 8-bit value shows as on the target

    Screen(int w, int h) : width(w), height(h) {
        screen = srv::AddScreen({w, h, 0});
        if (!screen || !em8::wireModule(screen)) setupFailed("screen");
        ColormapPtr pmap =
            srv::CreateColormap(screen, srv::FindVisual(screen, PseudoColor), /*allocAll=*/true);
        std::vector<xColorItem> ramp;
        for (uint32_t p = 0; p < 256; ++p) {
            ramp.push_back(rampColour(p));
            table.push_back(targetPixelOf(p));
        }
        if (!pmap || !srv::StoreColors(pmap, ramp)) setupFailed("colormap");
        srv::InstallColormap(pmap);
        srv::WindowAttributes attrs;
        attrs.backgroundPixel = 0;
        attrs.colormap = pmap->mid;
        window = srv::CreateWindow(screen->root, 0, 0, w, h, 0, InputOutput, attrs);
        srv::MapWindow(window);
        gc = srv::CreateGC(&window->drawable, 0, srv::GCValues{});
        if (!window || !gc) setupFailed("window or GC");
        srv::ValidateGC(&window->drawable, gc);
        PixmapPtr fb = srv::FrameBuffer(screen);
        auto *data = static_cast<uint8_t *>(fb->devPrivate);
        stride = fb->devKind;
        std::mt19937 rng(7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) data[y * stride + x] = static_cast<uint8_t>(rng());
        bits = data;
    }
    DrawablePtr drawable() const { return &window->drawable; }
};

// One measured job and the 32-bit pixels it must leave (row-major over the
// screen, colour bits only), or nothing to check.
struct Job {
    std::function<void()> run;
    std::function<bool()> check;
};

// The target must show the table's colour of every frame-buffer pixel of
// the area.
bool targetShows(const Screen &s, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (srv::TargetPixel(s.screen, x, y) != s.table[s.bits[y * s.stride + x]]) {
                std::fprintf(stderr, "target (%d, %d) is %06x, the frame buffer gives %06x\n", x,
                             y, srv::TargetPixel(s.screen, x, y), s.table[s.bits[y * s.stride + x]]);
                return false;
            }
    return true;
}
bool bufferShows(const Screen &s, const std::vector<uint32_t> &out, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((out[std::size_t(y) * s.width + x] & 0xffffff) != s.table[s.bits[y * s.stride + x]])
                return false;
    return true;
}

// SDL2: an INDEX8 surface over the frame buffer blitted onto XBGR8888.
class SdlBlit {
public:
    explicit SdlBlit(const Screen &s) : out_(std::size_t(s.width) * s.height) {
        src_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t *>(s.bits), s.width,
                                                  s.height, 8, s.stride, SDL_PIXELFORMAT_INDEX8);
        dst_ = SDL_CreateRGBSurfaceWithFormatFrom(out_.data(), s.width, s.height, 32, s.width * 4,
                                                  SDL_PIXELFORMAT_XBGR8888);
        if (!src_ || !dst_) setupFailed(SDL_GetError());
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t t = s.table[std::size_t(i)];
            colours[i] = {Uint8(t), Uint8(t >> 8), Uint8(t >> 16), 255};
        }
        if (SDL_SetPaletteColors(src_->format->palette, colours, 0, 256) != 0)
            setupFailed(SDL_GetError());
        SDL_SetSurfaceBlendMode(src_, SDL_BLENDMODE_NONE);
    }
    ~SdlBlit() {
        SDL_FreeSurface(src_);
        SDL_FreeSurface(dst_);
    }
    void blit(int x, int y, int w, int h) {
        SDL_Rect from{x, y, w, h}, to{x, y, w, h};
        SDL_BlitSurface(src_, &from, dst_, &to);
    }
    const std::vector<uint32_t> &out() const { return out_; }

private:
    std::vector<uint32_t> out_;
    SDL_Surface *src_ = nullptr, *dst_ = nullptr;
};

// pixman: a c8 image with an indexed palette composited SRC onto x8b8g8r8.
class PixmanBlit {
public:
    explicit PixmanBlit(const Screen &s)
        : out_(std::size_t(s.width) * s.height), indexed_(std::make_unique<pixman_indexed_t>()) {
        indexed_->color = 1;
        for (int i = 0; i < 256; ++i) {
            const uint32_t t = s.table[std::size_t(i)];
            indexed_->rgba[i] = 0xff000000u | (t & 0xff) << 16 | (t & 0xff00) | (t >> 16 & 0xff);
        }
        src_ = pixman_image_create_bits(PIXMAN_c8, s.width, s.height,
                                        reinterpret_cast<uint32_t *>(const_cast<uint8_t *>(s.bits)),
                                        s.stride);
        dst_ = pixman_image_create_bits(PIXMAN_x8b8g8r8, s.width, s.height, out_.data(),
                                        s.width * 4);
        if (!src_ || !dst_) setupFailed("pixman images");
        pixman_image_set_indexed(src_, indexed_.get());
    }
    ~PixmanBlit() {
        pixman_image_unref(src_);
        pixman_image_unref(dst_);
    }
    void blit(int x, int y, int w, int h) {
        pixman_image_composite32(PIXMAN_OP_SRC, src_, nullptr, dst_, x, y, 0, 0, x, y, w, h);
    }
    const std::vector<uint32_t> &out() const { return out_; }

private:
    std::vector<uint32_t> out_;
    std::unique_ptr<pixman_indexed_t> indexed_;
    pixman_image_t *src_ = nullptr, *dst_ = nullptr;
};

struct Case {
    std::string name;
    std::int64_t pixels;
    std::vector<std::pair<std::string, Job>> jobs;
};

// The whole screen read back and translated, as after a drawing request
// that covers it.
Case areaCase(Screen &s) {
    Case c{"siphon_" + std::to_string(s.width) + "x" + std::to_string(s.height),
           std::int64_t(s.width) * s.height, {}};
    auto region = std::make_shared<RegionRec>();
    region->extents = BoxRec{0, 0, int16_t(s.width), int16_t(s.height)};
    region->data = nullptr;
    c.jobs.push_back({"em8", {[&s, region] { em8to24SiphonArea(s.drawable(), region.get()); },
                              [&s] { return targetShows(s, 0, 0, s.width, s.height); }}});
    auto sdl = std::make_shared<SdlBlit>(s);
    c.jobs.push_back({"sdl2", {[&s, sdl] { sdl->blit(0, 0, s.width, s.height); },
                               [&s, sdl] { return bufferShows(s, sdl->out(), 0, 0, s.width, s.height); }}});
    auto pix = std::make_shared<PixmanBlit>(s);
    c.jobs.push_back({"pixman", {[&s, pix] { pix->blit(0, 0, s.width, s.height); },
                                 [&s, pix] { return bufferShows(s, pix->out(), 0, 0, s.width, s.height); }}});
    // The 32-bit pixels copied as they are: what moving the result costs.
    auto copy = std::make_shared<std::vector<uint32_t>>(std::size_t(s.width) * s.height);
    c.jobs.push_back({"memcpy", {[&s, copy] {
                                     const srv::Target t = srv::GetTarget(s.screen);
                                     std::memcpy(copy->data(), t.drawable->devPrivate,
                                                 copy->size() * 4);
                                 },
                                 nullptr}});
    return c;
}

// The whole screen filled in one colour on the target, as after a solid
// fill of it, beside memset over the same 32-bit pixels.
Case solidCase(Screen &s) {
    Case c{"solid_" + std::to_string(s.width) + "x" + std::to_string(s.height),
           std::int64_t(s.width) * s.height, {}};
    auto region = std::make_shared<RegionRec>();
    region->extents = BoxRec{0, 0, int16_t(s.width), int16_t(s.height)};
    region->data = nullptr;
    auto colour = std::make_shared<uint32_t>(0);
    c.jobs.push_back({"em8", {[&s, region, colour] {
                                  // Alternate two colours so that each call fills anew.
                                  *colour ^= 1;
                                  em8to24SiphonAreaSolid(s.drawable(), region.get(), 5 + *colour);
                              },
                              [&s] {
                                  const uint32_t want = srv::TargetPixel(s.screen, 0, 0);
                                  for (int y = 0; y < s.height; ++y)
                                      for (int x = 0; x < s.width; ++x)
                                          if (srv::TargetPixel(s.screen, x, y) != want) return false;
                                  return want == s.table[5] || want == s.table[6];
                              }}});
    auto out = std::make_shared<std::vector<uint32_t>>(std::size_t(s.width) * s.height);
    c.jobs.push_back({"memset", {[out] {
                                     (*out)[0] ^= 1;
                                     std::memset(out->data(), int((*out)[0] & 0xff), out->size() * 4);
                                 },
                                 nullptr}});
    // The same, one row a call, as a fill row by row must do it.
    const auto rowBytes = std::size_t(s.width) * 4;
    c.jobs.push_back({"memset_rows", {[out, rowBytes, h = s.height] {
                                          (*out)[0] ^= 1;
                                          const int v = int((*out)[0] & 0xff);
                                          auto *bytes = reinterpret_cast<char *>(out->data());
                                          for (int y = 0; y < h; ++y)
                                              std::memset(bytes + std::size_t(y) * rowBytes, v, rowBytes);
                                      },
                                      nullptr}});
    return c;
}

// Spans of one width tiling the screen, through the span translation, beside
// SDL2 blitting the same spans one by one.
Case spanCase(Screen &s, int width) {
    auto points = std::make_shared<std::vector<DDXPointRec>>();
    auto widths = std::make_shared<std::vector<int>>();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x + width <= s.width; x += width) {
            points->push_back({int16_t(x), int16_t(y)});
            widths->push_back(width);
        }
    Case c{"spans_" + std::to_string(width) + "px", std::int64_t(points->size()) * width, {}};
    const srv::Target t = srv::GetTarget(s.screen);
    const int cover = s.width / width * width;
    c.jobs.push_back({"em8", {[&s, t, points, widths] {
                                  em8to24TranslateSpans(s.drawable(), s.gc, int(points->size()),
                                                        points->data(), widths->data(), 1,
                                                        &t.drawable->drawable, t.gc);
                              },
                              [&s, cover] { return targetShows(s, 0, 0, cover, s.height); }}});
    auto sdl = std::make_shared<SdlBlit>(s);
    c.jobs.push_back({"sdl2", {[sdl, points, widths] {
                                   for (std::size_t i = 0; i < points->size(); ++i)
                                       sdl->blit((*points)[i].x, (*points)[i].y, (*widths)[i], 1);
                               },
                               [&s, sdl, cover] { return bufferShows(s, sdl->out(), 0, 0, cover, s.height); }}});
    return c;
}

std::vector<Case> &cases() {
    static Screen hd(1920, 1080), uhd(3840, 2160);
    static std::vector<Case> list = {areaCase(hd),       areaCase(uhd),     solidCase(hd),
                                     spanCase(hd, 8),    spanCase(hd, 64)};
    return list;
}

[[gnu::noinline]] void measuredRuns(const Job &job, long reps) {
    for (long i = 0; i < reps; ++i) job.run();
}

int countMode(const std::string &which, long reps) {
    for (const Case &c : cases())
        for (const auto &[impl, job] : c.jobs)
            if (c.name + "/" + impl == which) {
                job.run();  // warm-up: lazy set-up is not counted
                measuredRuns(job, reps);
                std::printf("%s pixels=%lld reps=%ld\n", which.c_str(),
                            static_cast<long long>(c.pixels), reps);
                return 0;
            }
    std::fprintf(stderr, "unknown case: %s\n", which.c_str());
    return 2;
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    CountOptions options = parseCountOptions(argc, argv);
    if (!options.count.empty()) return countMode(options.count, options.reps);
    std::vector<char *> &rest = options.rest;

    for (Case &c : cases())
        for (auto &[impl, job] : c.jobs) {
            job.run();
            if (job.check && !job.check()) {
                std::fprintf(stderr, "%s/%s: wrong pixels\n", c.name.c_str(), impl.c_str());
                return 1;
            }
            const Job *j = &job;
            const std::int64_t pixels = c.pixels;
            benchmark::RegisterBenchmark((c.name + "/" + impl).c_str(),
                                         [j, pixels](benchmark::State &state) {
                                             for (auto _ : state) {
                                                 j->run();
                                                 benchmark::ClobberMemory();
                                             }
                                             countPixels(state, pixels);
                                         });
        }

    int restc = static_cast<int>(rest.size());
    benchmark::Initialize(&restc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restc, rest.data())) return 2;
    RatioReporter reporter("em8");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
