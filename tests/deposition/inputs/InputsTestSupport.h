// What the tests of the deposition inputs share: a pond whose elevation the
// test sets, profiles built from a few values, the three-zone beach of a
// cyclone, a sub-aerial and a general profile, and stored bytes.
#pragma once

#include <QByteArray>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/IPond.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/ProfileMinElev.h"

class TTestPond final : public IPond {
 public:
  explicit TTestPond(double AElevation = 0) : Elevation(AElevation) {}
  double GetElevation() override { return Elevation; }
  double Elevation;
};

// Appends a node per (chainage, height) pair.
inline void SetNodes(TProfileLinear& Profile, std::initializer_list<std::pair<double, double>> Nodes) {
  Profile.RemoveAll(nullptr);
  for (const auto& [x, y] : Nodes) Profile.Add(TCoOrd(x, y, 0));
}

inline std::vector<uint8_t> StoredBytes(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return stream.Bytes();
}

// Little-endian bytes of values, for expected stored records.
class TBytes {
 public:
  template <class T>
  TBytes& Add(T Value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&Value);
    Bytes.insert(Bytes.end(), p, p + sizeof(T));
    return *this;
  }
  TBytes& Append(const std::vector<uint8_t>& More) {
    Bytes.insert(Bytes.end(), More.begin(), More.end());
    return *this;
  }
  // A stored single-byte string (files from 1.7).
  TBytes& String(const char* Text) {
    const auto length = static_cast<int32_t>(std::char_traits<char>::length(Text));
    Add(length);
    Bytes.insert(Bytes.end(), Text, Text + length);
    return *this;
  }
  std::vector<uint8_t> Bytes;
};

// Head 110: a linear cyclone zone down to 105 at 0.05, a linear sub-aerial
// zone down to the pond (100) at 0.01, a linear general zone at 0.02.
struct TThreeZones {
  TThreeZones() {
    Cyclone.SetProfileMinElevation(105);
    General.Slope = 0.02;
    Chain.Profiles = {&Cyclone, &SubAerial, &General};
  }
  std::shared_ptr<TTestPond> Pond = std::make_shared<TTestPond>(100);
  TProfileCyclone Cyclone;
  TProfileDeposition SubAerial{Pond};
  TProfileLinear General;
  TComplexProfile Chain;
};
