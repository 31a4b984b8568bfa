/*
 * Wraps a std::string whose length is held to N by each member that can make it longer. Assigning
 * and appending cut the incoming text first, while inserting cuts the result, so the end of the
 * old text may be lost.
 */
#pragma once
// Fixed-capacity byte text: keeps at most N characters and cuts silently on
// every assignment and append, as the door's length-limited fields require.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

template <std::size_t N>
class Text {
 public:
  Text() = default;
  Text(std::string_view s) { assign(s); }
  Text(const char* s) { assign(s); }
  template <std::size_t M>
  Text(const Text<M>& o) { assign(o.view()); }

  Text& operator=(std::string_view s) { assign(s); return *this; }
  // Without this overload a literal would convert equally well to string_view and to Text, and the
  // assignment would be ambiguous. The pointer must not be null.
  Text& operator=(const char* s) { assign(s); return *this; }
  Text& operator=(const std::string& s) { assign(s); return *this; }
  template <std::size_t M>
  Text& operator=(const Text<M>& o) { assign(o.view()); return *this; }

  Text& operator+=(std::string_view s) {
    // With N = 5, "abcd" plus "xyz" becomes "abcdx".
    if (data_.size() < N) data_.append(s.substr(0, N - data_.size()));
    return *this;
  }
  Text& operator+=(char c) {
    if (data_.size() < N) data_.push_back(c);
    return *this;
  }

  void assign(std::string_view s) { data_.assign(s.substr(0, N)); }
  void clear() { data_.clear(); }
  void pop_back() { if (!data_.empty()) data_.pop_back(); }
  void resize(std::size_t n, char fill = ' ') { data_.resize(n < N ? n : N, fill); }
  // As in std::string, a pos past the end throws; insert does the same.
  void erase(std::size_t pos, std::size_t count = std::string::npos) { data_.erase(pos, count); }
  void insert(std::size_t pos, std::string_view s) {
    data_.insert(pos, s);
    // With N = 5, "x" put before "abcde" leaves "xabcd".
    if (data_.size() > N) data_.resize(N);
  }

  std::size_t size() const { return data_.size(); }
  std::size_t length() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  static constexpr std::size_t capacity() { return N; }
  char operator[](std::size_t i) const { return data_[i]; }
  char& operator[](std::size_t i) { return data_[i]; }
  char back() const { return data_.back(); }
  // Gives 80h-FFh as 128-255 even where char is signed.
  uint8_t byte(std::size_t i) const { return static_cast<uint8_t>(data_[i]); }

  // Changing or destroying the text invalidates the view.
  std::string_view view() const { return data_; }
  const std::string& str() const { return data_; }
  operator std::string_view() const { return data_; }

  bool operator==(std::string_view s) const { return view() == s; }
  template <std::size_t M>
  bool operator==(const Text<M>& o) const { return view() == o.view(); }

 private:
  std::string data_;
};

}  // namespace core
