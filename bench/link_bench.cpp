// The caller's line over loopback TCP: how soon a waiting loop sees a byte
// the caller sent (goal: 2 ms median), and how many write() calls 1 MB of
// byte-by-byte output costs (goal: about 1 MB / 4 KiB).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/time/clock_real.h"
#include "platform/host.h"
#include "platform/time/idle_poll.h"
#include "platform/link_backends.h"
#include "platform/line/link_fd.h"

namespace {

using Clock = std::chrono::steady_clock;

// A connected loopback TCP pair: the door's end and the caller's end.
struct TcpPair {
  int door = -1;
  int caller = -1;
  // The port in address stays 0, so bind lets the kernel pick a free one and getsockname reads it
  // back for the connect. One thread can play both ends because the kernel completes a loopback
  // connect through the listen backlog, before accept is called.
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    caller = socket(AF_INET, SOCK_STREAM, 0);
    connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    door = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~TcpPair() {
    close(door);
    close(caller);
  }
};

// A door's link and idle wait on the door end of a TcpPair, without a door process. The member
// order matters: pair is built first, so its descriptor exists when the constructor names it as
// "fd:N", and it is destroyed last, after idle and link.
struct DoorLine {
  TcpPair pair;
  std::unique_ptr<platform::Link> link;
  std::unique_ptr<platform::Idle> idle;
  platform::Host host;
  DoorLine() {
    link = platform::MakeLink("fd:" + std::to_string(pair.door)).value();
    link->Open();
    idle = MakePollIdle(platform::DoorTime(0, 1), host);
    host.link = link.get();
    host.idle = idle.get();
    link->SetServices(idle.get(), nullptr);
  }
};

void BM_InputLatency(benchmark::State& state) {
  DoorLine line;
  std::mt19937 random(7);
  std::vector<double> latencies;
  for (auto _ : state) {
    Clock::time_point sent;
    // The pause of 0.5 to 7 ms makes the byte land at varying moments of the waiting loop, not
    // always at the same point of a Wait. The fixed seed repeats the same pauses in each run.
    int pauseUs = std::uniform_int_distribution<int>(500, 7000)(random);
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
      // Taken before the write, so the latency includes the cost of the sending call itself.
      sent = Clock::now();
      [[maybe_unused]] ssize_t n = write(line.pair.caller, "k", 1);
    });
    // The shape of every waiting loop of the door.
    while (!line.link->ByteWaiting()) line.idle->Wait(5);
    Clock::time_point seen = Clock::now();
    // The join must come before sent is read below, since the other thread writes it.
    caller.join();
    // Takes the byte off the link, or the next iteration would find it still waiting and measure
    // nothing.
    line.link->Receive();
    latencies.push_back(std::chrono::duration<double, std::micro>(seen - sent).count());
  }
  std::sort(latencies.begin(), latencies.end());
  // With 300 samples this is index 150, the upper of the two middle values.
  state.counters["median_latency_us"] = latencies[latencies.size() / 2];
  state.counters["max_latency_us"] = latencies.back();
}
BENCHMARK(BM_InputLatency)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OutputWriteCalls(benchmark::State& state) {
  DoorLine line;
  auto& fdLink = dynamic_cast<platform::FdLink&>(*line.link);
  constexpr std::size_t kMegabyte = 1 << 20;
  uint64_t calls = 0;
  for (auto _ : state) {
    // Reads while the door sends, so that a full socket buffer does not stall the writing side. It
    // ends after 1,048,576 bytes, or earlier when read returns 0 or an error.
    std::thread reader([&] {
      std::vector<char> buffer(65536);
      std::size_t received = 0;
      ssize_t n;
      while (received < kMegabyte && (n = read(line.pair.caller, buffer.data(), buffer.size())) > 0)
        received += static_cast<std::size_t>(n);
    });
    uint64_t before = fdLink.WriteCalls();
    for (std::size_t i = 0; i < kMegabyte; ++i) line.link->Send(static_cast<uint8_t>('A' + i % 26));
    // Pushes out what is still buffered before the calls are counted and the reader is joined, as
    // the reader waits for the full megabyte.
    line.link->Flush();
    calls = fdLink.WriteCalls() - before;
    reader.join();
  }
  state.counters["write_calls_per_MB"] = static_cast<double>(calls);
  state.counters["ideal_write_calls"] = static_cast<double>(kMegabyte / platform::FdLink::kBufferSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMegabyte));
}
BENCHMARK(BM_OutputWriteCalls)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
