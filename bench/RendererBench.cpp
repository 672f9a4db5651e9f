/*
 * Times the drawing layer on a lock screen built in memory: a whole render, the bare copy of an
 * already drawn picture, JPEG decoding and encoding of a generated photo, and measuring wrapped
 * text once seen and once new. photo() makes its picture by rendering a window of coloured
 * stripes, and lockScreen() lays that picture under a veil holding buttons, labels and a drawn
 * line. Each benchmark builds its inputs before its loop, so only the calls inside the loop are
 * timed.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

// A photo-sized picture with detail, so that encoders and decoders do real work.
std::shared_ptr<UIImage> photo(int width, int height)
{
    auto image = UIImage::imageWithColor(UIColor::whiteColor(), { double(width), double(height) });
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, width, height));
    for (int i = 0; i < 40; ++i) {
        // Stripe i starts at i/40 of the width and is 1/80 of it wide, so stripes cover half the
        // picture: at width 750, stripe 1 spans 18.75 to 28.125.
        auto stripe = std::make_shared<UIView>(CGRectMake(i * width / 40.0, 0, width / 80.0, height));
        // Red rises from 0 to 0.975 and blue falls from 1 to 0.025 across the 40 stripes, so every
        // stripe differs and the codecs get real detail.
        stripe->setBackgroundColor(UIColor::colorWithRGBA(i / 40.0, 0.5, 1 - i / 40.0, 1));
        stripe->layer().cornerRadius = 3;
        window->addSubview(stripe);
    }
    return Renderer::render(*window, { .scale = 1, .statusBar = false });
}

// Strokes a 10-wide blue polyline through the pattern grid's diagonal dots, the same centres
// LiveFrameBench uses, so custom drawing is part of each frame.
struct Line : UIView {
    using UIView::UIView;
    void drawRect(CGContextRef context, CGRect) override
    {
        CGContextSetLineWidth(context, 10);
        CGContextSetStrokeColorWithColor(context, UIColor::systemBlueColor());
        CGContextSetLineJoin(context, CGLineJoin::Round);
        CGContextMoveToPoint(context, 66, 154);
        CGContextAddLineToPoint(context, 187, 315);
        CGContextAddLineToPoint(context, 309, 477);
        CGContextStrokePath(context);
    }
};

// A lock screen's worth of views: a full-screen picture under a veil, nine image buttons, a
// line drawn by drawRect:, two texts.
std::shared_ptr<UIWindow> lockScreen()
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    auto background = std::make_shared<UIImageView>(window->bounds());
    background->setImage(photo(750, 1334));
    window->addSubview(background);
    // The veil is a Line, so the half-transparent white layer also carries the drawRect: stroke
    // above the background.
    auto veil = std::make_shared<Line>(window->bounds());
    veil->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
    window->addSubview(veil);
    // The 136 size with a third argument of 2 matches the 68-point buttons below.
    auto dot = UIImage::imageWithColor(UIColor::grayColor(), { 136, 136 }, 2);
    for (int i = 0; i < 9; ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        // Column i % 3 and row i / 3 place a 3 x 3 grid: i = 5 gives column 2, row 1, at (275,
        // 281.5).
        button->setFrame(CGRectMake(32 + (i % 3) * 121.5, 120 + (i / 3) * 161.5, 68, 68));
        button->setBackgroundImage(dot);
        veil->addSubview(button);
    }
    auto notice = std::make_shared<UILabel>(CGRectMake(37.5, 40, 300, 40));
    notice->setText("请绘制解锁图案 Please draw the unlock pattern");
    notice->setTextAlignment(NSTextAlignment::Center);
    veil->addSubview(notice);
    auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
    cancel->setFrame(CGRectMake(157.5, 567, 60, 30));
    cancel->setTitle("取消");
    veil->addSubview(cancel);
    return window;
}

void BM_RenderLockScreen(benchmark::State& state)
{
    auto window = lockScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::render(*window));
}
BENCHMARK(BM_RenderLockScreen)->Unit(benchmark::kMillisecond);

// The least a frame can cost: one full-screen copy at 2x of a picture already drawn, as
// presenting a cached surface takes.
void BM_Floor_Blit(benchmark::State& state)
{
    auto cached = photo(750, 1334);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(screen);
    // SOURCE replaces each destination pixel rather than blending, so a round is a plain copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (auto _ : state) {
        cairo_set_source_surface(cr, cached->cairoSurface(), 0, 0);
        cairo_paint(cr);
        // Flushing and then clobbering memory keeps the copy counted as done and not optimised
        // away.
        cairo_surface_flush(screen);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(screen);
}
BENCHMARK(BM_Floor_Blit)->Unit(benchmark::kMicrosecond);

void BM_DecodeJPEGPhoto(benchmark::State& state)
{
    // Encoded once at quality 1.0 outside the loop, so the rounds time decoding alone.
    std::string jpeg = UIImageJPEGRepresentation(photo(750, 1334).get(), 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImage::imageWithData(jpeg));
    // Reports throughput as the JPEG's byte size times the rounds run.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(BM_DecodeJPEGPhoto)->Unit(benchmark::kMillisecond);

void BM_EncodeJPEGPhoto(benchmark::State& state)
{
    auto image = photo(750, 1334);
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImageJPEGRepresentation(image.get(), 1.0));
}
BENCHMARK(BM_EncodeJPEGPhoto)->Unit(benchmark::kMillisecond);

void BM_MeasureWrappedText(benchmark::State& state)
{
    NSTextAttributes attributes;
    attributes.numberOfLines = 0;
    attributes.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    std::string text = "长按图片保存到相册，然后扫码关注。Long press the picture to save it to the album, then scan it.";
    for (auto _ : state)
        benchmark::DoNotOptimize(NSStringBoundingSize(text, { 335, 0 }, attributes));
}
BENCHMARK(BM_MeasureWrappedText)->Unit(benchmark::kMicrosecond);

// A text never measured before: what a label costs the first time it is laid out.
void BM_MeasureNewText(benchmark::State& state)
{
    NSTextAttributes attributes;
    attributes.numberOfLines = 0;
    attributes.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    std::string text = "长按图片保存到相册，然后扫码关注。Long press the picture to save it to the album, then scan it. ";
    std::size_t stem = text.size();
    long round = 0;
    for (auto _ : state) {
        // Cutting back to the stem and appending the round number makes every text unseen: round 0
        // ends "scan it. 0", round 12 "scan it. 12", while the length stays nearly constant.
        text.resize(stem);
        text += std::to_string(round++);
        benchmark::DoNotOptimize(NSStringBoundingSize(text, { 335, 0 }, attributes));
    }
}
BENCHMARK(BM_MeasureNewText)->Unit(benchmark::kMicrosecond);

}
