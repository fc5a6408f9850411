#pragma once
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "profile_test_util.h"
#include "profiles/json_file.h"
#include "profiles/profile_list.h"

namespace talonyx::test {

inline constexpr const char* kDefaultDocument =
    R"({"Device": [{"LightInfo": {"SelectItem": 1, "Light": 4}, "CustomEQNameInfo": [{"Name": "factory"}]}]})";

// A user folder under XDG_DATA_HOME in a temporary folder, a default document, and a profile list
// whose new ids are "id1", "id2", ... unless a test sets `fixedId` (every id made in one millisecond).
class ProfileListFixture : public testing::Test {
protected:
    ProfileListFixture() {
        setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
        user_ = dir_.path() / "TALONYX" / "keyboard";
        std::filesystem::create_directories(user_);
        defaults_ = dir_.Write("DefaultData/keyboard.Json", kDefaultDocument);
        list_.SetDeviceKind(1);
        list_.SetFolders(user_, defaults_);
    }
    ~ProfileListFixture() override { unsetenv("XDG_DATA_HOME"); }

    std::filesystem::path ListPath() const { return user_ / "ProfileList.ini"; }
    Json::Value ListFile() const { return ReadJsonFile(ListPath()); }
    std::filesystem::path DocPath(const std::string& id) const { return user_ / (id + ".Json"); }
    Json::Value Doc(const std::string& id) const { return ReadJsonFile(DocPath(id)); }
    static Json::Value DefaultSettings() { return Parse(kDefaultDocument)["Device"][0]; }

    // The names of the list as the list file holds them.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        const Json::Value file = ListFile();
        for (const auto& e : file["profilelist"])
            names.push_back(e["profilename"].asString());
        return names;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : list_.Entries())
            names.push_back(e.name);
        return names;
    }

    // Every file below the temporary folder with its content: what "nothing changed on disk" compares.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
            if (e.is_regular_file())
                files[std::filesystem::relative(e.path(), dir_.path()).string()] = ReadWholeFile(e.path());
        return files;
    }

    // A list with the given names, ids "p0", "p1", ... and a document each whose settings say which
    // profile they belong to ("Mark": i); then loaded, with entry `select` selected.
    void Given(const std::vector<std::string>& names, int select = 0) {
        Json::Value list;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string id = "p" + std::to_string(i);
            Json::Value entry;
            entry["profilename"] = names[i];
            entry["profileUUID"] = id;
            entry["profileislink"] = 0;
            entry["profilelinkmame"] = "";
            list["profilelist"].append(entry);
            Json::Value doc;
            doc["profilename"] = names[i];
            doc["profileUUID"] = id;
            doc["Device"][0]["Mark"] = static_cast<int>(i);
            dir_.Write("TALONYX/keyboard/" + id + ".Json", doc.toStyledString());
        }
        list["profileselect"] = select;
        dir_.Write("TALONYX/keyboard/ProfileList.ini", list.toStyledString());
        ASSERT_EQ(list_.LoadList(), ProfileResult::Done);
    }

    TempDir dir_;
    std::filesystem::path user_;
    std::filesystem::path defaults_;
    int nextId_ = 0;
    std::string fixedId_;
    CDeviceProfileList list_{
        [this] { return fixedId_.empty() ? "id" + std::to_string(++nextId_) : fixedId_; }};
};

} // namespace talonyx::test
