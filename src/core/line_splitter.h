#pragma once
// Bytes from a peer cut into lines at "\n". A line longer than the bound is
// dropped whole, and nothing is kept beyond the bound.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

class LineSplitter {
 public:
  explicit LineSplitter(std::size_t maxLine) : maxLine_(maxLine) {}

  // Hands each whole line (without its "\n") to take, which returns false
  // to stop there: the bytes after it are not looked at.
  template <typename Take>
  void Feed(std::string_view bytes, Take&& take) {
    for (char c : bytes) {
      if (c == '\n') {
        const bool keepOn = overflow_ || take(std::string_view(line_));
        line_.clear();
        overflow_ = false;
        if (!keepOn) return;
      } else if (line_.size() < maxLine_) {
        line_.push_back(c);
      } else {
        overflow_ = true;
      }
    }
  }

 private:
  std::size_t maxLine_;
  std::string line_;
  bool overflow_ = false;
};

}  // namespace core
