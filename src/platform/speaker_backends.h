#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

class DoorTime;

// vt: the PC speaker of a Linux virtual console through KIOCSOUND on fd.
std::unique_ptr<Speaker> MakeVtSpeaker(int fd);
// bell: a BEL to the local terminal on fd at each tone start.
std::unique_ptr<Speaker> MakeBellSpeaker(int fd);
// log:FILE: a line per tone change (format in speaker_log.cpp). Null and an
// error text when the file cannot be opened.
std::unique_ptr<Speaker> MakeLogSpeaker(const std::string& path, const DoorTime& time,
                                        std::string& error);
// wav:FILE: the tones as a WAV file (format in speaker_wav.cpp), lengths in
// the door's time. Null and an error text when the file cannot be written.
std::unique_ptr<Speaker> MakeWavSpeaker(const std::string& path, const DoorTime& time, std::string& error);
// alsa[:DEVICE]: a sound card through ALSA, "default" when the device is
// empty. Null and an error text when it cannot be opened.
std::unique_ptr<Speaker> MakeAlsaSpeaker(const std::string& device, std::string& error);
std::unique_ptr<Speaker> MakeNoSpeaker();
// True when fd is a Linux virtual console, where vt sounds.
bool IsVirtualConsole(int fd);
