#pragma once
// A page driven by a timetable: each action runs at the first time-slice
// release at or after its time (milliseconds of the fake clock since the
// test began), so keys, Scroll Lock and the line reach the page while it
// rings. A page still running long after its last action fails the test.
#include "platform/held_marker.h"
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "paging/page.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/wiring.h"
#include "support/fake_host.h"

namespace console { struct DoorConsole; }

class PageTest : public DoorTest {
 protected:
  session::SessionWiring wiring;
  struct Timed {
    uint64_t ms;
    std::function<void()> action;
  };

  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    records::sessionInfo.sysopName = "John Smith";
    records::sessionInfo.programPath = tempDir + "/kalvor";
    records::callerInfo.userName = "Mary Jones";
    records::chatConfig.logPath = "DOOR.LOG";
    records::chatConfig.logStyle = 4;
    records::chatConfig.pageSeconds = 3;
    startMs = clock.ms;
    startDay = clock.day;
    idle.onWait = [this] {
      while (!timetable.empty() && Elapsed() >= timetable.front().ms) {
        auto action = std::move(timetable.front().action);
        timetable.pop_front();
        action();
      }
      if (Elapsed() > limitMs) throw std::runtime_error("the page did not end");
    };
    idle.inputWithin = [this] {
      if (timetable.empty()) return platform::Idle::kNoDeadline;
      return timetable.front().ms > Elapsed() ? static_cast<int>(timetable.front().ms - Elapsed()) : 0;
    };
  }
  void TearDown() override {
    idle.onWait = nullptr;
    idle.inputWithin = nullptr;
    DoorTest::TearDown();
  }

  // Sets the time of day; the timetable counts from it.
  void SetTime(int hour, int minute, int second, int hundredths = 0) {
    clock.Set(hour, minute, second, hundredths);
    startMs = clock.ms;
    startDay = clock.day;
  }
  uint64_t Elapsed() const { return clock.ms + 86400000ull * (clock.day - startDay) - startMs; }
  // Actions are kept in time order.
  void At(uint64_t ms, std::function<void()> action) {
    auto it = timetable.begin();
    while (it != timetable.end() && it->ms <= ms) ++it;
    timetable.insert(it, {ms, std::move(action)});
  }
  void SysopAt(uint64_t ms, std::string keys) { At(ms, [this, keys] { keyboard.Type(keys); }); }
  void CallerAt(uint64_t ms, std::string bytes) { At(ms, [this, bytes] { link.Type(bytes); }); }

  // The caller gives a reason and the page runs to its end.
  void Page(const std::string& typed = "need some help\r") {
    link.Type(typed);
    pageSysop(door, wiring.Page());
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(files.ReplaceFile(tempDir + "/" + name, bytes));
  }
  // The marker as a door paging on another node holds it.
  void OtherNodePaging(const std::string& name = "KALVOR.USE") {
    ASSERT_EQ(otherNode.Take(tempDir + "/" + name), platform::HeldMarker::Claim::kMade);
  }
  platform::HeldMarker otherNode;
  std::string Logged() { return files.ReadFileBytes("DOOR.LOG").value_or(""); }
  bool Sent(const std::string& text) const { return link.sent.find(text) != std::string::npos; }
  bool ChatRan() { return Logged().find("Chat with SysOp") != std::string::npos; }
  bool Offered() const { return Sent("currently not available"); }

  // Speaker changes with their time since the test began.
  std::vector<std::pair<uint64_t, unsigned>> SpeakerEvents() const {
    std::vector<std::pair<uint64_t, unsigned>> events;
    for (const auto& e : speaker.events) events.emplace_back(e.ms - startMs, e.hertz);
    return events;
  }
  std::vector<unsigned> TonesSounded() const {
    std::vector<unsigned> tones;
    for (const auto& e : speaker.events)
      if (e.hertz != 0) tones.push_back(e.hertz);
    return tones;
  }

  std::deque<Timed> timetable;
  uint64_t limitMs = 2 * 3600 * 1000ull;
  uint64_t startMs = 0;
  uint8_t startDay = 0;
};
