// Saves killed with SIGKILL at random moments, a few hundred times: each kill leaves the old or the new
// complete document, and the next start leaves no temporary file behind.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "profiles/json_file.h"
#include "profiles/profile_list.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

namespace fs = std::filesystem;

// Document k: its size depends on k, so a torn write cannot pass for a whole document.
Json::Value Document(int k) {
    Json::Value doc;
    doc["profilename"] = "p0";
    doc["profileUUID"] = "p0";
    doc["k"] = k;
    // The pad length repeats every 97 documents. For example, k = 98 gives 1 × 211 = 211
    // characters, and k = 97 gives none.
    doc["Device"][0]["pad"] = std::string(static_cast<size_t>(k % 97) * 211, 'x');
    return doc;
}

bool IsWholeDocument(const Json::Value& doc) {
    // The document must equal the one rebuilt from its own k. Parts of two different documents, or
    // a cut one, cannot match.
    return doc.isObject() && doc["k"].isInt() && doc == Document(doc["k"].asInt());
}

// Counts names carrying the writer's ".talonyx-" temporary marker.
size_t TemporaryFiles(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".talonyx-") != std::string::npos) ++n;
    return n;
}

TEST(KilledSaves, LeaveAWholeDocumentAndNoTemporaryFileAfterTheNextStart) {
    test::TempDir dir;
    const fs::path user = dir / "user";
    fs::create_directories(user);
    const fs::path defaults = dir.Write("default.Json", R"({"Device": [{}]})");
    const fs::path doc = user / "p0.Json";
    bool ok = false;
    WriteJsonFile(doc, Document(0), &ok);
    ASSERT_TRUE(ok);
    Json::Value list;
    list["profilelist"][0]["profilename"] = "p0";
    list["profilelist"][0]["profileUUID"] = "p0";
    WriteJsonFile(user / "ProfileList.ini", list, &ok);
    ASSERT_TRUE(ok);

    // A fresh seed each run, shown in the trace, so a failing run can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int kKills = 300;
    int leftBehind = 0;
    int next = 1;
    for (int kill = 0; kill < kKills; ++kill) {
        // The child goes on from the last whole document found, so each write differs from what is
        // on disk.
        const int first = next;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes forever, and only SIGKILL ends it.
            for (int k = first;; ++k) {
                bool written = false;
                WriteJsonFile(doc, Document(k), &written);
            }
        }
        // Waits 0 to 14999 microseconds, so the kill lands at a random point in a write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const Json::Value found = ReadJsonFile(doc);
        ASSERT_TRUE(IsWholeDocument(found)) << "after kill " << kill;
        // The next child starts one past the document that survived.
        next = found["k"].asInt() + 1;
        // Counts kills that left a temporary file, before the start below removes it.
        if (TemporaryFiles(user) > 0) ++leftBehind;

        // Loading the list, as a start does, must remove every temporary file and leave the
        // document as it was.
        CDeviceProfileList start;
        start.SetFolders(user, defaults);
        ASSERT_EQ(start.LoadList(), ProfileResult::Done);
        ASSERT_EQ(TemporaryFiles(user), 0u) << "after kill " << kill;
        ASSERT_EQ(ReadJsonFile(doc), found) << "the start leaves the document alone";
    }
    // The total of saves is one past the last document number found.
    std::printf("%d kills, %d left a temporary file, every one removed by the next start; %d saves\n", kKills,
                leftBehind, next);
}

} // namespace
} // namespace talonyx
