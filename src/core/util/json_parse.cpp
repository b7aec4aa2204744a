/*
 * Parses JSON text into an ordered Json through nlohmann's SAX callbacks. A Builder keeps a stack
 * of open arrays and objects; each scalar or closed container is added to the frame on top, and
 * the last one closed becomes the root. Nesting is capped at kMaxJsonDepth, and parseJson turns a
 * failed parse into a message that tells a too-deep text from any other error.
 */
#include "core/util/json_parse.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillo {

namespace {

// Builds the value bottom-up: arrays take their elements as they come (moves only); objects
// collect (key, value) pairs, which move freely, and become an object when they close.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool value) override { return add(Json(value)); }
  bool number_integer(number_integer_t value) override { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
  bool string(string_t& value) override { return add(Json(std::move(value))); }
  bool binary(binary_t& value) override { return add(Json(std::move(value))); }

  bool start_object(std::size_t) override {
    if (!enter()) return false;
    frames_.push_back(Frame{true, Json(), {}, {}});
    return true;
  }
  // The key waits in the frame until its value arrives in add, which moves both into the members.
  bool key(string_t& value) override {
    frames_.back().key = std::move(value);
    return true;
  }
  bool end_object() override {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    return add(buildObject(std::move(frame.members)));
  }
  bool start_array(std::size_t) override {
    if (!enter()) return false;
    frames_.push_back(Frame{false, Json::array(), {}, {}});
    return true;
  }
  bool end_array() override {
    Json array = std::move(frames_.back().array);
    frames_.pop_back();
    return add(std::move(array));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  Json take() { return std::move(root_); }
  bool tooDeep() const { return tooDeep_; }

 private:
  using Members = std::vector<std::pair<std::string, Json>>;
  struct Frame {
    bool object;
    Json array;
    Members members;
    std::string key;
  };

  // Stops the parse before a level beyond the bound is opened.
  bool enter() {
    // With a bound of N, N containers may be open at once; opening one more fails the parse.
    if (frames_.size() < kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }

  // With no open frame the value is the whole document, a bare scalar included.
  bool add(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
    } else if (Frame& top = frames_.back(); top.object) {
      top.members.emplace_back(std::move(top.key), std::move(value));
    } else {
      top.array.get_ref<Json::array_t&>().push_back(std::move(value));
    }
    return true;
  }

  static Json buildObject(Members&& members) {
    // Reserving room for every member means emplace_back never reallocates, so the views in at,
    // which point into the stored keys, stay valid. A repeated key keeps its first place and takes
    // the last value: {"a":1,"b":2,"a":3} gives {"a":3,"b":2}.
    Json out = objectWithRoom(members.size());
    auto& fields = out.get_ref<Json::object_t&>();
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(members.size());
    for (auto& [key, value] : members) {
      if (auto found = at.find(key); found != at.end()) {
        (fields.begin() + static_cast<std::ptrdiff_t>(found->second))->second = std::move(value);
        continue;
      }
      fields.emplace_back(std::move(key), std::move(value));
      // The stored key, not the moved-from one, backs the view.
      at.emplace(fields.back().first, fields.size() - 1);
    }
    return out;
  }

  std::vector<Frame> frames_;
  Json root_;
  bool tooDeep_ = false;
};

}  // namespace

Result<Json> parseJson(std::string_view text) {
  Builder builder;
  if (!Json::sax_parse(text, &builder)) {
    // tooDeep separates the depth bound from syntax errors, which parse_error reports only by
    // returning false.
    if (builder.tooDeep()) {
      return fail("请求嵌套过深：数组和对象最多嵌套 " + std::to_string(kMaxJsonDepth) + " 层");
    }
    return fail("请求不是有效的 JSON 对象");
  }
  return builder.take();
}

}  // namespace quillo
