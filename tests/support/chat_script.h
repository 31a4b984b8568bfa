#pragma once
// A chat driven by a script: each step runs when the chat loop finds no key
// waiting (at a time-slice release), so the keys of the two sides arrive in
// the order the test gives. A chat that waits after the last step has not
// ended: that fails the test at once instead of spinning.
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "chat/chat.h"
#include "chat/chat_session.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/hot_keys.h"
#include "support/fake_host.h"

class ChatScriptTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    records::sessionInfo.sysopName = "John Smith";
    records::sessionInfo.programTitle = "Kalvor";
    records::callerInfo.userName = "Mary Ann Jones";
    records::callerInfo.location = "Springfield";
    records::chatConfig.chatLogPath = "CHAT.LOG";
    idle.onWait = [this] {
      if (!keyboard.keys.empty() || !link.incoming.empty()) return;
      if (steps.empty()) throw std::runtime_error("the chat did not end");
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
    };
  }
  void TearDown() override {
    idle.onWait = nullptr;
    DoorTest::TearDown();
  }

  // Runs a chat in `chat`, which the steps can look at.
  void RunTheChat(bool windowChatAllowed) {
    chat = chat::ChatSession{};
    chat.actions = session::ChatWiring();
    RunChat(door, chat, windowChatAllowed);
  }
  void Then(std::function<void()> step) { steps.push_back(std::move(step)); }
  void Sysop(const std::string& keys) { Then([this, keys] { keyboard.Type(keys); }); }
  void SysopExtended(uint8_t scan) { Then([this, scan] { keyboard.TypeExtended(scan); }); }
  void Caller(const std::string& bytes) { Then([this, bytes] { link.Type(bytes); }); }
  void SysopEnds() { Sysop("\x1B"); }

  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The chat log without its file and session headers.
  std::string LoggedLines() {
    std::string log = ReadFile("CHAT.LOG");
    std::string lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.find("> ") != std::string::npos) lines += line.substr(0, line.size() - 1) + "|";
    return lines;
  }

  std::deque<std::function<void()>> steps;
  chat::ChatSession chat;
};
