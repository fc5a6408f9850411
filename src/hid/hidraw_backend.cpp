#include "hid/hidraw_backend.h"

namespace talonyx {
namespace {

// Placeholder until the hidraw backend lands: sees no interfaces.
class NoHidraw : public HidBackend {
public:
    std::string_view Scheme() const override { return "hidraw"; }
    bool Enumerate(std::vector<std::string>&) override { return true; }
    std::shared_ptr<HidDevice> Open(const std::string&, const HidOpenMode&) override { return nullptr; }
    bool Exists(const std::string&) override { return false; }
};

} // namespace

std::shared_ptr<HidBackend> MakeHidrawBackend(std::filesystem::path, std::filesystem::path) {
    return std::make_shared<NoHidraw>();
}

} // namespace talonyx
