#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/speaker/speaker_alsa.h"

namespace {

// Rising zero crossings per second of 16-bit mono samples at 44100 Hz.
double Frequency(const std::vector<int16_t>& samples) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0)
      crossings.push_back(i - 1 + double(-samples[i - 1]) / (samples[i] - samples[i - 1]));
  if (crossings.size() < 2) return 0;
  return (crossings.size() - 1) * 44100.0 / (crossings.back() - crossings.front());
}

TEST(AlsaSpeakerTest, PlaysTheToneThroughTheDevice) {
  // ALSA's file plugin stands in for a sound card: what is played lands in
  // a raw file (its null device takes samples as fast as they come).
  std::string path = testing::TempDir() + "alsa-speaker.raw";
  {
    platform::MadeSpeaker made = platform::MakeAlsaSpeaker("file:'" + path + "',raw");
    ASSERT_TRUE(made) << made.error();
    const std::unique_ptr<platform::Speaker> speaker = std::move(made).value();
    speaker->Tone(880);
    usleep(20000);
    speaker->Off();
    usleep(20000);
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  EXPECT_GT(samples.size(), 44100u / 50);
  EXPECT_NEAR(Frequency(samples), 880, 880 * 0.01);
  std::filesystem::remove(path);
}

TEST(AlsaSpeakerTest, ADeviceThatIsNotThereIsAnError) {
  const platform::MadeSpeaker made = platform::MakeAlsaSpeaker("no-such-device-here");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("no-such-device-here"), std::string::npos);
}

}  // namespace
