// The engine version, build number and build date compiled into the player;
// the version line of the log and the crash report name them.
#pragma once

struct TEngineVersion {
  const char* version;
  int build;
  const char* buildDate;
};

const TEngineVersion& GetEngineVersion();
