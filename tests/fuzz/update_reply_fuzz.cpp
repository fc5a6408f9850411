// A reply of the update server about one product, and the update check that takes it.
//
// Input: byte 0 chooses the product (bit 0 hexadecimal versions, bit 1 the application) and whether
// the server was reached (bit 2 clear: the reply is the text the client leaves when it was not);
// bytes 1-2 the installed version; the rest is the reply.
//
// Invariants: no reply ends the program; a reply that is not JSON offers nothing (state 0, no version,
// no download) and keeps only the not-reached text; an update is offered only by a JSON object with a
// version; the check's row and status agree with the answer.
#include <cstddef>
#include <cstdint>

#include <memory>

#include <json/reader.h>

#include "fuzz_support.h"
#include "net/update_check.h"

namespace {

using namespace talonyx;

struct Sink final : UpdateCheckSink {
    std::vector<UpdateRow> rows;
    void AddRows(const std::vector<UpdateRow>& added) override { rows = added; }
    void SetRow(size_t k, const UpdateRow& row) override { rows.at(k) = row; }
    void SetStatus(int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    UpdateProduct product;
    product.versionFormat = data[0] & 1;
    product.modelCode = data[0] & 2 ? std::string(kApplicationModelCode) : "PL72R04C";
    product.displayName = "MS";
    product.versionText = data[0] & 2 ? "V2.0" : "";
    product.installedVersion = data[1] | data[2] << 8;
    const bool reached = data[0] & 4;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 3, size - 3);
    const int result = reached ? static_cast<int>(reply.size()) : 0;

    const UpdateInfo info = ParseUpdateReply(product, result, reply);
    fuzz::Check(info.state == 0 || info.state == 1 || info.state == 7, "the state is one the list knows");
    if (info.state == 0) {
        fuzz::Check(info.downloadPath.empty() && info.newVersionText.empty() && info.versionName.empty() &&
                        info.deviceId == 0,
                    "a reply that is not understood offers nothing");
        fuzz::Check(info.displayName == (reached ? std::string() : std::string(reply)),
                    "a reply that is not understood names no product");
    } else {
        fuzz::Check(!info.installedVersionText.empty(), "an understood reply shows the installed version");
    }
    if (info.state == 1) {
        Json::Value root;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        fuzz::Check(reader->parse(reply.data(), reply.data() + reply.size(), &root, nullptr) &&
                        root.isObject() && root.isMember("version"),
                    "only an object with a version offers an update");
    }

    const UpdateProduct products[] = {product};
    Sink sink;
    const auto status =
        RunUpdateCheck(products, [&](const UpdateProduct&, std::stop_token) { return info; }, sink, {}, {});
    fuzz::Check(status.has_value() && sink.rows.size() == 1,
                "a check that was not stopped ends with a status");
    const UpdateRow& row = sink.rows[0];
    fuzz::Check(row.state == 1 || row.state == 7, "the row is up to date or offers an update");
    fuzz::Check((*status == update_status::kUpdatesAvailable) == (row.state == 1 && row.checked),
                "updates are available exactly when the row offers one");
    fuzz::Check(row.state != 1 || info.state == 1, "only an understood newer version is offered");
    return 0;
}
