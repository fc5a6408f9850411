#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "net/update_products.h"
#include "net/update_query.h"

namespace talonyx {

// One row of the settings window's update list.
struct UpdateRow {
    std::string name;
    std::string installedVersionText;
    std::string newVersionText; // empty while current
    std::string downloadPath;
    int state = 7; // the list item states: 1 update available, 7 up to date
    bool checkEnabled = false;
    bool checked = false;
};

// The window statuses of an update check.
namespace update_status {
inline constexpr int kChecking = 0;
inline constexpr int kUpdatesAvailable = 1;
inline constexpr int kNotReached = 2;
inline constexpr int kInstalling = 3;
inline constexpr int kAllCurrent = 4;
} // namespace update_status

// Where a check run reports; called on the check's thread.
class UpdateCheckSink {
public:
    virtual ~UpdateCheckSink() = default;
    virtual void AddRows(const std::vector<UpdateRow>& rows) = 0;
    virtual void SetRow(size_t index, const UpdateRow& row) = 0;
    virtual void SetStatus(int status) = 0;
};

using UpdateQueryFunction = std::function<UpdateInfo(const UpdateProduct&, std::stop_token)>;

// One check: a row per product, a query per product, the rows and the status as the answers come
// in, today's date in `lastCheckFile` after each answer. Returns the final status, or nullopt when
// stopped first (nothing more is reported then).
std::optional<int> RunUpdateCheck(std::span<const UpdateProduct> products, const UpdateQueryFunction& query,
                                  UpdateCheckSink& sink, const std::filesystem::path& lastCheckFile,
                                  std::stop_token stop);

// The last-check file: {"updatelasttime": {"value": "2026-1-5"}}.
std::optional<std::string> ReadLastCheckDate(const std::filesystem::path& file);
void WriteLastCheckDate(const std::filesystem::path& file, const std::string& date);
// The local date as "%d-%d-%d" (year, month, day).
std::string TodayText();

} // namespace talonyx
