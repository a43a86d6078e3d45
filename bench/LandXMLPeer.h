// The peer of the LandXML import benchmarks: libxml2's text reader over a
// LandXML TIN, the points by id into a node array and the faces (turned
// counter-clockwise) into a triangle index array. Needs
// VESK_BENCH_HAVE_LIBXML_2_0.
#pragma once

#if VESK_BENCH_HAVE_LIBXML_2_0
#include <libxml/xmlreader.h>

#include <QFile>
#include <QString>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Vars.h"

namespace LandXMLPeer {

// The triangles read.
inline std::size_t Read(const QString& File) {
  xmlTextReaderPtr reader = xmlReaderForFile(QFile::encodeName(File).constData(), nullptr, 0);
  std::vector<TCoOrd> nodes;
  // Maps a point's id to its index in nodes, so ids may start anywhere and have gaps. Corners are
  // resolved as each face is read, so the points must come before the faces.
  std::unordered_map<long, int32_t> ids;
  std::vector<std::array<int32_t, 3>> triangles;
  enum { None, Point, Face } in = None;
  long id = 0;
  while (xmlTextReaderRead(reader) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_ELEMENT) {
      // The local name carries no namespace prefix, so a prefixed P or F element matches too.
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
      in = std::strcmp(name, "P") == 0 ? Point : std::strcmp(name, "F") == 0 ? Face : None;
      if (in == Point) {
        xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST "id");
        // A point without an id is stored under 0. The attribute is a copy that the caller must
        // free.
        id = value ? std::atol(reinterpret_cast<const char*>(value)) : 0;
        xmlFree(value);
      }
    } else if (type == XML_READER_TYPE_TEXT && in != None) {
      char* p = const_cast<char*>(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
      if (in == Point) {
        // The text holds northing before easting. Each strtod moves p past its number, so the
        // declarators must keep this order: "7000000 500000 100" gives x = 500000, y = 7000000.
        const double y = std::strtod(p, &p), x = std::strtod(p, &p), z = std::strtod(p, &p);
        ids[id] = static_cast<int32_t>(nodes.size());
        nodes.emplace_back(x, y, z);
      } else {
        std::array<int32_t, 3> t{};
        for (int k = 0; k < 3; ++k) t[k] = ids[std::strtol(p, &p, 10)];
        const TCoOrd &a = nodes[t[0]], &b = nodes[t[1]], &c = nodes[t[2]];
        // Twice the signed area is negative for a clockwise triangle: (0,0), (0,1), (1,0) gives
        // -1, so its last two corners are swapped.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(t[1], t[2]);
        triangles.push_back(t);
      }
      in = None;
    }
  }
  xmlFreeTextReader(reader);
  benchmark::DoNotOptimize(nodes.data());
  return triangles.size();
}

}  // namespace LandXMLPeer
#endif
