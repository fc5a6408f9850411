// One 170-LED lighting frame (510 bytes) through the command channel: framing, checksums and ten
// write-then-read exchanges over a transport that answers at once. The device gets a frame every
// 5 ms, so this is the channel's own share of that budget.
#include <benchmark/benchmark.h>

#include <vector>

#include "devices/channel_rig.h"

namespace {

void BM_LightingFrame170Leds(benchmark::State& state) {
    talonyx::fake::ChannelRig rig(1);
    rig.wired->KeepWrites(false);
    rig.wired->SetResponder(
        [](std::span<const uint8_t> request) { return talonyx::fake::Reply(request[3]); });
    std::vector<uint8_t> frame(170 * 3);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i);

    for (auto _ : state) {
        const int r = rig.channel.WriteLightingFrame(frame);
        if (r != 1) {
            state.SkipWithError("frame failed");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_LightingFrame170Leds);

} // namespace
