#pragma once
#include <filesystem>
#include <string>

namespace talonyx::test {

// A certificate authority made for one test, and server certificates good and bad, as PEM files in
// `folder`. The good one names 127.0.0.1 and localhost.
class TestPki {
public:
    explicit TestPki(std::filesystem::path folder);

    enum class Server { Trusted, SelfSigned, Expired, OtherHost };
    struct Files {
        std::filesystem::path cert;
        std::filesystem::path key;
    };
    Files ServerFiles(Server kind);
    const std::filesystem::path& CaFile() const { return caCert_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path caCert_;
    std::filesystem::path caKey_;
};

} // namespace talonyx::test
