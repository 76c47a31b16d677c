// One LCD frame as the 10 ms refresh makes it: decode the eight display RAM
// pages, compose the canvas, scale it. Every dot and every icon is on.
#include "CLcdPicture.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <array>

namespace {

constexpr double kStartRatio = 671.0 / 2039.0;

const QSize kPictureSizes[CLcdPicture::kPictureCount] = {
    {15, 24}, {21, 21}, {24, 21}, {4, 4},   {18, 27}, {21, 27}, {27, 27},
    {30, 30}, {16, 9},  {18, 21}, {17, 22}, {17, 22}, {17, 22}, {39, 27},
    {39, 27}, {48, 30}, {15, 27}, {15, 27}, {27, 27},
};

// The artwork when it is linked in, otherwise dark pictures of its sizes.
void SetUpDisplay()
{
    CLcdPicture::BuildDotTable();
    CLcdPicture::BuildIconRow();
    if (QFile::exists(QString::fromLatin1(CLcdPicture::PicturePath(CLcdPicture::kDotPicture)))) {
        CLcdPicture::LoadPictures();
        return;
    }
    for (int index = 0; index < CLcdPicture::kPictureCount; ++index) {
        QImage picture(kPictureSizes[index], QImage::Format_RGB32);
        picture.fill(index == CLcdPicture::kDotPicture ? Qt::black : Qt::darkGray);
        CLcdPicture::InstallPicture(index, picture);
    }
}

using tPage = std::array<int32_t, CLcdPicture::kColumns>;

void Decode(const tPage& page)
{
    for (int p = 0; p < CLcdPicture::kPages; ++p)
        CLcdPicture::DecodePage(p, page.data());
}

tPage FullPage()
{
    tPage page;
    page.fill(0xFF);
    return page;
}

// Display RAM unchanged since the previous frame: the usual case while the
// firmware waits for a key.
void BM_FrameUnchanged(benchmark::State& state, double ratio)
{
    SetUpDisplay();
    const tPage page = FullPage();
    for (auto _ : state) {
        Decode(page);
        benchmark::DoNotOptimize(CLcdPicture::Compose(ratio));
    }
    CLcdPicture::ReleasePictures();
}

// Display RAM changed since the previous frame (one dot toggles between
// frames, so every frame is composed and scaled afresh).
void BM_FrameChanged(benchmark::State& state, double ratio)
{
    SetUpDisplay();
    const tPage full = FullPage();
    tPage oneDotOff = full;
    oneDotOff[100] = 0xFD;
    bool toggle = false;
    for (auto _ : state) {
        Decode((toggle = !toggle) ? oneDotOff : full);
        benchmark::DoNotOptimize(CLcdPicture::Compose(ratio));
    }
    CLcdPicture::ReleasePictures();
}

// Every dot line changed since the previous frame: all on, then every
// second line, alternately.
void BM_FrameRedrawn(benchmark::State& state, double ratio)
{
    SetUpDisplay();
    const tPage full = FullPage();
    tPage alternate;
    alternate.fill(0x55);
    bool toggle = false;
    for (auto _ : state) {
        Decode((toggle = !toggle) ? alternate : full);
        benchmark::DoNotOptimize(CLcdPicture::Compose(ratio));
    }
    CLcdPicture::ReleasePictures();
}

// The plain way: every lit cell drawn with the painter, then scaled.
void BM_FramePainter(benchmark::State& state, double ratio)
{
    SetUpDisplay();
    const tPage page = FullPage();
    for (auto _ : state) {
        Decode(page);
        benchmark::DoNotOptimize(CLcdPicture::ComposeReference(ratio));
    }
    CLcdPicture::ReleasePictures();
}

// The unscaled canvas alone.
void BM_Canvas(benchmark::State& state)
{
    SetUpDisplay();
    Decode(FullPage());
    for (auto _ : state)
        benchmark::DoNotOptimize(CLcdPicture::ComposeCanvas());
    CLcdPicture::ReleasePictures();
}

BENCHMARK_CAPTURE(BM_FrameUnchanged, ratio_1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameUnchanged, start_ratio, kStartRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameChanged, ratio_1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameChanged, start_ratio, kStartRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRedrawn, ratio_1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRedrawn, start_ratio, kStartRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FramePainter, ratio_1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FramePainter, start_ratio, kStartRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Canvas)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
