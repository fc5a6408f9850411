/*
 * Runs an update check: it first shows one row per product with its own version, then asks the
 * query function about each product in turn. Each answer updates that product's row and writes
 * today's date to the last-check file. Once every product has been asked, rows that have an update
 * are ticked and a final status is reported. The last-check file is a small JSON object read and
 * written by the helpers below.
 */
#include "net/update_check.h"

#include <cstdio>
#include <ctime>

#include <json/value.h>

#include "profiles/json_file.h"

namespace talonyx {

namespace {

// The row as it stands before the server answered: the product's own name and version.
UpdateRow OwnRow(const UpdateProduct& product) {
    UpdateRow row;
    // The application row is shown under the fixed name "AP" instead of its display name.
    row.name = product.modelCode == kApplicationModelCode ? "AP" : product.displayName;
    if (product.versionFormat != 0) {
        char text[16];
        // Hexadecimal versions are padded to four digits, so installed version 0x1a2 shows as
        // "V01a2".
        std::snprintf(text, sizeof text, "V%04x", product.installedVersion);
        row.installedVersionText = text;
    } else {
        row.installedVersionText = product.versionText;
    }
    return row;
}

} // namespace

std::optional<int> RunUpdateCheck(std::span<const UpdateProduct> products, const UpdateQueryFunction& query,
                                  UpdateCheckSink& sink, const std::filesystem::path& lastCheckFile,
                                  std::stop_token stop) {
    sink.SetStatus(update_status::kChecking);
    std::vector<UpdateRow> rows;
    for (const UpdateProduct& product : products)
        rows.push_back(OwnRow(product));
    sink.AddRows(rows);

    size_t failures = 0;
    for (size_t k = 0; k < products.size(); ++k) {
        UpdateInfo info = query(products[k], stop);
        // A stop seen after any query ends the run without another report, leaving the rows as
        // last shown.
        if (stop.stop_requested()) return std::nullopt;
        if (info.displayName == kNoLinkServer) {
            ++failures;
            // Clearing the name keeps the row as OwnRow built it, so an unreached product still
            // shows its own version.
            info.displayName.clear();
        }
        UpdateRow& row = rows[k];
        if (!info.displayName.empty()) {
            // An answer with state 0 is shown as up to date, and an up-to-date row shows no new
            // version.
            row.state = info.state == 0 ? 7 : info.state;
            row.installedVersionText = info.installedVersionText;
            row.newVersionText = row.state == 7 ? std::string() : info.newVersionText;
            row.downloadPath = info.downloadPath;
        }
        sink.SetRow(k, row);
        // The date is written after every answer, reached or not, so even a fully unreached check
        // is recorded.
        if (!lastCheckFile.empty()) WriteLastCheckDate(lastCheckFile, TodayText());
    }

    bool anyChecked = false;
    for (size_t k = 0; k < rows.size(); ++k) {
        // Rows still at 7 or 0 have no update, so they stay unticked and cannot be ticked.
        if (rows[k].state == 7 || rows[k].state == 0) continue;
        rows[k].checkEnabled = rows[k].checked = true;
        anyChecked = true;
        sink.SetRow(k, rows[k]);
    }
    // An update anywhere wins. Otherwise, with 2 products and 1 unreached the status is all
    // current, and with both unreached it is not reached. An empty product list also gives not
    // reached, since 0 failures equals 0 products.
    const int status = anyChecked                    ? update_status::kUpdatesAvailable
                       : failures == products.size() ? update_status::kNotReached
                                                     : update_status::kAllCurrent;
    sink.SetStatus(status);
    return status;
}

std::optional<std::string> ReadLastCheckDate(const std::filesystem::path& file) {
    const Json::Value root = ReadJsonFile(file);
    if (!root.isObject()) return std::nullopt;
    const Json::Value& last = root["updatelasttime"];
    // A missing, non-text or empty value all read as no date.
    if (!last.isObject() || !last["value"].isString() || last["value"].asString().empty())
        return std::nullopt;
    return last["value"].asString();
}

void WriteLastCheckDate(const std::filesystem::path& file, const std::string& date) {
    // The file is rewritten whole, so any other members it held are dropped.
    Json::Value root(Json::objectValue);
    root["updatelasttime"]["value"] = date;
    WriteJsonFile(file, root);
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // No zero padding is added, so January is month 1 and the fifth day is 5.
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday);
}

} // namespace talonyx
