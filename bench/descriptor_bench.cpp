// What opening an interface costs for a report descriptor of the kernel's largest size (4 KB) that a
// broken or hostile device sends: parsing it and building the decoded items, in time and in memory
// still held afterwards.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "hid/fixtures/hostile_descriptors.h"
#include "hid/hid_interface.h"

namespace {

using namespace talonyx;

class Device : public HidDevice {
public:
    explicit Device(HidCollection c) : collection_(std::move(c)) {}
    HidAttributes Attributes() const override { return {}; }
    const HidCollection& Collection() const override { return collection_; }
    HidIo Read(std::span<uint8_t>, std::chrono::milliseconds) override { return {}; }
    HidIo Write(std::span<const uint8_t>, std::chrono::milliseconds) override { return {}; }
    HidIo SetOutputReport(std::span<const uint8_t>) override { return {}; }
    void Abort() override {}

private:
    HidCollection collection_;
};

// Parses the descriptor at every open, as the hidraw backend does.
class Backend : public HidBackend {
public:
    explicit Backend(std::vector<uint8_t> d) : descriptor_(std::move(d)) {}
    std::string_view Scheme() const override { return "bench"; }
    bool Enumerate(std::vector<std::string>&) override { return true; }
    std::shared_ptr<HidDevice> Open(const std::string&, const HidOpenMode&) override {
        auto parsed = ParseReportDescriptor(descriptor_);
        if (!parsed) return nullptr;
        return std::make_shared<Device>(std::move(parsed->front()));
    }
    bool Exists(const std::string&) override { return true; }

private:
    std::vector<uint8_t> descriptor_;
};

void BM_OpenHostileDescriptor(benchmark::State& state) {
    const auto kind = static_cast<test::HostileKind>(state.range(0));
    const auto descriptor = test::HostileDescriptor(kind, static_cast<size_t>(state.range(1)));
    HidBackends backends;
    backends.Add(std::make_shared<Backend>(descriptor));
    HidInterface hid(backends);
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        benchmark::DoNotOptimize(hid.Open("bench:x?&col01", true, false, true, false));
        held = mallinfo2().uordblks - before;
        hid.Close();
    }
    state.counters["descriptor_bytes"] = static_cast<double>(descriptor.size());
    state.counters["bytes_held"] = static_cast<double>(held);
}
// Kinds: 0 button lists, 1 value ranges. The 40-byte button descriptor is the largest such one still
// accepted (two fields of 65535 buttons): what an accepted descriptor can cost at most.
BENCHMARK(BM_OpenHostileDescriptor)
    ->Args({0, 40})
    ->Args({0, 4096})
    ->Args({1, 4096})
    ->Unit(benchmark::kMicrosecond);

} // namespace
