// File: fake_client.h — for the dispatcher's tests: a stand-in HTTP client, a shell script
// given as the program, for answers and failures the real one cannot be made to show.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quillo::dispatch {

class FakeClient {
 public:
  explicit FakeClient(const std::string& script) {
    path_ = std::filesystem::temp_directory_path() /
            ("quillo-fake-client-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    std::ofstream(path_) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  ~FakeClient() { std::filesystem::remove(path_); }
  FakeClient(const FakeClient&) = delete;
  FakeClient& operator=(const FakeClient&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
  static inline int count_ = 0;
};

}  // namespace quillo::dispatch
