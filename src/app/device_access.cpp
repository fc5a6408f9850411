/*
 * Builds the text that tells a user why a supported HID device cannot be opened and how the udev
 * rule grants access. AccessFix looks for the rule in the usual udev folders and beside the
 * program, then passes what it found to AccessFixText. NoAccessLines turns the denied interfaces
 * into one line per device node and names each device from the supported-interface table.
 */
#include "app/device_access.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "hid/supported_devices.h"
#include "platform/folders.h"

namespace talonyx {
namespace {

// The name comes from the kind of the first supported row whose vendor and product ids both match;
// an unknown pair falls back to "device".
std::string_view DeviceName(uint16_t vendorId, uint16_t productId) {
    for (const InterfaceRecord& row : SupportedInterfaces())
        if (row.vendorId == vendorId && row.productId == productId) return KindName(row.kind);
    return "device";
}

// "hidraw:/dev/hidraw3?vid_..." → "/dev/hidraw3": one device node carries several interface paths.
std::string NodeOf(const std::string& path) {
    const size_t scheme = path.find(':');
    const size_t query = path.find('?');
    // A path without a scheme is kept from its start up to the query, and one without a query runs
    // to its end, so "/dev/hidraw3" stays as it is.
    const size_t from = scheme == std::string::npos ? 0 : scheme + 1;
    return path.substr(from, query == std::string::npos ? std::string::npos : query - from);
}

} // namespace

std::string AccessFixText(bool ruleInstalled, const std::filesystem::path& ruleSource) {
    const std::string reload = "sudo udevadm control --reload && sudo udevadm trigger";
    if (ruleInstalled)
        return "the udev rule is installed; apply it with: " + reload + " (or re-plug the device)";
    return "install the udev rule: sudo cp " + ruleSource.string() + " /etc/udev/rules.d/ && " + reload +
           " (or install the talonyx package and re-plug the device)";
}

std::string AccessFix() {
    std::error_code ec;
    // The program's folder comes from the /proc/self/exe link, and its parent plus
    // lib/udev/rules.d covers an install prefix: a program in /usr/bin is checked against
    // /usr/lib/udev/rules.d.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const std::filesystem::path installed[] = {"/etc/udev/rules.d", "/usr/lib/udev/rules.d",
                                               "/lib/udev/rules.d",
                                               program.parent_path() / "lib/udev/rules.d"};
    const bool ruleInstalled = std::ranges::any_of(
        installed, [&](const auto& folder) { return std::filesystem::exists(folder / kUdevRuleName, ec); });
    // A build tree links the packaging folder beside the program.
    std::filesystem::path source = ProgramFolder() / "packaging" / kUdevRuleName;
    // Failing that, the rule is named relative to the current folder.
    if (!std::filesystem::exists(source, ec)) source = std::filesystem::path("packaging") / kUdevRuleName;
    return AccessFixText(ruleInstalled, source);
}

std::vector<std::string> NoAccessLines(const std::vector<DeniedInterface>& denied, const std::string& fix) {
    std::vector<std::string> nodes;
    std::vector<std::string> lines;
    for (const DeniedInterface& d : denied) {
        const std::string node = NodeOf(d.path);
        // Interfaces sharing one node give a single line, and the first interface met for that
        // node decides the ids shown.
        if (std::ranges::find(nodes, node) != nodes.end()) continue;
        nodes.push_back(node);
        char ids[16];
        // Both ids print as four upper-case hex digits, so vendor 0x1A2B and product 0x0003 give
        // "1A2B:0003".
        std::snprintf(ids, sizeof ids, "%04X:%04X", d.vendorId, d.productId);
        lines.push_back("no access  " + std::string(DeviceName(d.vendorId, d.productId)) + " " + ids +
                        " at " + node + " is connected, but this user may not open it; " + fix);
    }
    return lines;
}

} // namespace talonyx
