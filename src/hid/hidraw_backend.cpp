#include "hid/hidraw_backend.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "hid/hid_path.h"
#include "hid/hidraw_device.h"
#include "hid/hidraw_node.h"
#include "hid/hidraw_reader.h"

namespace talonyx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScheme = "hidraw";
constexpr size_t kMaxDescriptor = 65536; // the kernel's own limit is 4 KiB

// What sysfs tells about one hidraw node.
struct NodeInfo {
    HidAttributes attributes;
    std::optional<uint16_t> interfaceNumber; // absent when the node does not sit on a USB interface
    std::vector<HidCollection> collections;
};

std::optional<std::string> ReadFile(const fs::path& file, size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(limit + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) return std::nullopt;
    text.resize(size_t(in.gcount()));
    if (text.size() > limit) return std::nullopt;
    return text;
}

std::optional<uint32_t> ParseHex(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | uint32_t(digit);
    }
    return value;
}

// HID_ID=0003:0000320F:00005055 (bus, vendor, product).
bool ParseHidId(const std::string& uevent, HidAttributes& attributes) {
    std::istringstream lines(uevent);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("HID_ID=")) continue;
        const std::string_view id = std::string_view(line).substr(7);
        const size_t first = id.find(':'), second = id.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) return false;
        const auto vendor = ParseHex(id.substr(first + 1, second - first - 1));
        const auto product = ParseHex(id.substr(second + 1));
        if (!vendor || !product) return false;
        attributes.vendorId = uint16_t(*vendor);
        attributes.productId = uint16_t(*product);
        return true;
    }
    return false;
}

std::optional<NodeInfo> ReadNode(const fs::path& sysRoot, const std::string& name) {
    const fs::path device = sysRoot / "class" / "hidraw" / name / "device";
    NodeInfo info;
    const auto uevent = ReadFile(device / "uevent", 65536);
    if (!uevent || !ParseHidId(*uevent, info.attributes)) return std::nullopt;

    const auto descriptor = ReadFile(device / "report_descriptor", kMaxDescriptor);
    if (!descriptor) return std::nullopt;
    auto collections =
        ParseReportDescriptor({reinterpret_cast<const uint8_t*>(descriptor->data()), descriptor->size()});
    if (!collections) return std::nullopt;
    info.collections = std::move(*collections);

    // The HID device sits below its USB interface, which sits below the USB device.
    std::error_code ec;
    const fs::path usbInterface = fs::canonical(device, ec).parent_path();
    if (!ec) {
        if (auto text = ReadFile(usbInterface / "bInterfaceNumber", 16))
            if (auto number = ParseHex(*text)) info.interfaceNumber = uint16_t(*number);
        if (auto text = ReadFile(usbInterface.parent_path() / "bcdDevice", 16))
            if (auto version = ParseHex(*text)) info.attributes.version = uint16_t(*version);
    }
    return info;
}

std::string MakePath(const fs::path& node, const NodeInfo& info, size_t collection) {
    char tokens[64];
    int n = std::snprintf(tokens, sizeof tokens, "?vid_%04X&pid_%04X", info.attributes.vendorId,
                          info.attributes.productId);
    if (info.interfaceNumber)
        n += std::snprintf(tokens + n, sizeof tokens - size_t(n), "&mi_%02X", *info.interfaceNumber);
    // Like the other platform, an interface with one top-level collection carries no collection token.
    if (info.collections.size() > 1)
        std::snprintf(tokens + n, sizeof tokens - size_t(n), "&col%02zX", collection + 1);
    return std::string(kScheme) + ":" + node.string() + tokens;
}

unsigned NodeNumber(const std::string& name) {
    unsigned number = 0;
    for (char c : name.substr(6))
        number = number * 10 + unsigned(c - '0');
    return number;
}

bool IsNodeName(const std::string& name) {
    return name.size() > 6 && name.size() < 16 && name.starts_with("hidraw") &&
           std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the backend knows of one node name.
struct CachedNode {
    std::string link; // where the node's device link points; another device behind the name points elsewhere
    bool stale = false; // an event named the node: read it again
    std::optional<NodeInfo> info;
    std::vector<std::string> paths;
};

class HidrawBackend : public HidBackend {
public:
    HidrawBackend(fs::path sysRoot, fs::path devRoot, std::unique_ptr<HidrawEvents> events)
        // "/dev/" and "/dev" must name the same folder when paths are checked against it.
        : sysRoot_(std::move(sysRoot)), devRoot_((devRoot.lexically_normal() / "x").parent_path()),
          events_(std::move(events)) {}

    std::string_view Scheme() const override { return kScheme; }

    bool Enumerate(std::vector<std::string>& paths) override {
        std::vector<std::string> names;
        std::error_code ec;
        // No hidraw class at all (the module is not loaded) is a machine without HID interfaces.
        for (fs::directory_iterator it(sysRoot_ / "class" / "hidraw", ec), end; !ec && it != end;
             it.increment(ec))
            if (IsNodeName(it->path().filename().string())) names.push_back(it->path().filename().string());
        const auto byNumber = [](const std::string& a, const std::string& b) {
            return NodeNumber(a) < NodeNumber(b);
        };
        std::sort(names.begin(), names.end(), byNumber);
        std::lock_guard lock(mutex_);
        for (const auto& name : names) {
            // Unreadable or garbled nodes list no path; the others still count.
            const CachedNode& node = Lookup(name);
            paths.insert(paths.end(), node.paths.begin(), node.paths.end());
        }
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (std::binary_search(names.begin(), names.end(), it->first, byNumber)) {
                ++it;
                continue;
            }
            Forget(it->second);
            it = cache_.erase(it);
        }
        return true;
    }

    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode) override {
        const auto node = NodeOf(path);
        if (!node) return nullptr;
        std::lock_guard lock(mutex_);
        // The node is opened once for all its collections; which device stands behind it is checked
        // with the node held open, since it may have been replaced since the path was listed.
        auto open = OpenNode(*node, mode);
        if (!open) return nullptr;
        const auto& info = Lookup(node->filename().string()).info;
        const auto index = info ? Match(path, *info) : std::nullopt;
        if (!index) return nullptr;
        if (!reader_) reader_ = HidrawReader::Start();
        return HidrawDevice::Open(reader_, std::move(open), info->attributes, info->collections[*index],
                                  mode);
    }

    bool Exists(const std::string& path) override {
        const auto node = NodeOf(path);
        std::error_code ec;
        if (!node || !fs::exists(*node, ec)) return false;
        std::lock_guard lock(mutex_);
        const auto& info = Lookup(node->filename().string()).info;
        return info && Match(path, *info);
    }

    bool AccessDenied(const std::string& path) override {
        const auto node = NodeOf(path);
        if (!node) return false;
        const int fd = open(node->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            return false;
        }
        return errno == EACCES || errno == EPERM;
    }

    int ChangeFd() const override { return events_ ? events_->Fd() : -1; }

    void DrainChanges() override {
        if (!events_) return;
        std::vector<std::string> nodes;
        events_->Read(nodes);
        std::lock_guard lock(mutex_);
        // The next listing reads these nodes again. A node that then shows the same interfaces is
        // the same device: an event that raced with a listing must not make a removal of it.
        for (const auto& name : nodes)
            if (auto it = cache_.find(name); it != cache_.end()) it->second.stale = true;
    }

    void TakeRemoved(std::vector<std::string>& paths) override {
        std::lock_guard lock(mutex_);
        paths.insert(paths.end(), std::make_move_iterator(removed_.begin()),
                     std::make_move_iterator(removed_.end()));
        removed_.clear();
    }

private:
    // The node file a path names, provided it is a hidraw node in our device folder.
    std::optional<fs::path> NodeOf(const std::string& path) const {
        const std::string prefix = std::string(kScheme) + ":";
        if (!path.starts_with(prefix)) return std::nullopt;
        const size_t query = path.find('?');
        const fs::path node = path.substr(prefix.size(), query == std::string::npos ? std::string::npos
                                                                                    : query - prefix.size());
        if (node.parent_path() != devRoot_ || !IsNodeName(node.filename().string())) return std::nullopt;
        return node;
    }

    // The collection a path stands for, when the node still is the interface the path was made for.
    static std::optional<size_t> Match(const std::string& path, const NodeInfo& info) {
        if (ParseVendorId(path) != info.attributes.vendorId ||
            ParseProductId(path) != info.attributes.productId)
            return std::nullopt;
        const bool hasInterface = ContainsToken(path, "&mi_");
        if (hasInterface != info.interfaceNumber.has_value()) return std::nullopt;
        if (hasInterface && ParseInterfaceNumber(path) != *info.interfaceNumber) return std::nullopt;
        const size_t collection = ParseCollectionNumber(path);
        if (info.collections.size() == 1) return collection == 0 ? std::optional<size_t>(0) : std::nullopt;
        if (collection == 0 || collection > info.collections.size()) return std::nullopt;
        return collection - 1;
    }

    static bool ContainsToken(std::string_view path, std::string_view token) {
        return std::search(path.begin(), path.end(), token.begin(), token.end(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               }) != path.end();
    }

    // The node as it is now, read from sysfs only when it is new, an event named it or its device link
    // points at another device.
    const CachedNode& Lookup(const std::string& name) {
        std::error_code ec;
        std::string link = fs::read_symlink(sysRoot_ / "class" / "hidraw" / name / "device", ec).string();
        auto [it, added] = cache_.try_emplace(name);
        CachedNode& node = it->second;
        if (!added && !node.stale && node.link == link) return node;
        CachedNode fresh{std::move(link), false, ReadNode(sysRoot_, name), {}};
        if (fresh.info)
            for (size_t c = 0; c < fresh.info->collections.size(); ++c)
                fresh.paths.push_back(MakePath(devRoot_ / name, *fresh.info, c));
        if (!added && (fresh.link != node.link || fresh.paths != node.paths)) Forget(node);
        node = std::move(fresh);
        return node;
    }

    // The node already open for other collections, or the node opened now. A node opened with less
    // access than `mode` asks for (the user may read it but not write it) serves that handle alone.
    std::shared_ptr<HidrawNode> OpenNode(const fs::path& path, const HidOpenMode& mode) {
        auto& shared = openNodes_[path.string()];
        if (auto node = shared.node.lock();
            node && !node->Failed() && (shared.write || !mode.write) && (shared.read || !mode.read))
            return node;
        std::erase_if(openNodes_, [](const auto& entry) { return entry.second.node.expired(); });
        const int flags = O_NONBLOCK | O_CLOEXEC;
        bool read = true, write = true;
        int fd = open(path.c_str(), O_RDWR | flags);
        if (fd < 0) {
            read = mode.read;
            write = mode.write;
            fd = open(path.c_str(), (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY) | flags);
        }
        if (fd < 0) return nullptr;
        std::optional<NodeInfo> info = Lookup(path.filename().string()).info;
        const bool numbered = info && std::any_of(info->collections.begin(), info->collections.end(),
                                                  [](const auto& c) { return !c.reportIds.empty(); });
        auto node = std::make_shared<HidrawNode>(fd, numbered);
        openNodes_[path.string()] = {node, read, write};
        return node;
    }

    // The node's interfaces are gone, whatever comes next under its name.
    void Forget(CachedNode& node) {
        // Bounded for a program that lists but never asks what went away; discovery asks every pass.
        if (removed_.size() > kRemovedLimit) removed_.clear();
        removed_.insert(removed_.end(), node.paths.begin(), node.paths.end());
        node.paths.clear();
    }

    static constexpr size_t kRemovedLimit = 4096;

    const fs::path sysRoot_;
    const fs::path devRoot_;
    const std::unique_ptr<HidrawEvents> events_;
    std::mutex mutex_;
    std::map<std::string, CachedNode> cache_;
    std::vector<std::string> removed_;
    struct OpenNodeEntry {
        std::weak_ptr<HidrawNode> node;
        bool read = false, write = false;
    };
    std::map<std::string, OpenNodeEntry> openNodes_;
    std::shared_ptr<HidrawReader> reader_; // started by the first open
};

} // namespace

std::shared_ptr<HidBackend> MakeHidrawBackend(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                                              std::unique_ptr<HidrawEvents> events) {
    return std::make_shared<HidrawBackend>(std::move(sysRoot), std::move(devRoot), std::move(events));
}

} // namespace talonyx
