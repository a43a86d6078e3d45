// Reading a stored surface's nodes and triangles without making them. While
// a TSurfaceRecordsScope is open on a thread, every surface node list and
// triangle list read on that thread hands its stored records to the scope's
// sink, one at a time as they come, and stays empty: what is read around
// them (the lists' own settings, break lines, other data of the file) is read
// as ever. For a caller that compares a stored surface with one it holds, so
// that a survey of millions of triangles is not made to be compared.
//
// A record is handed over as the reader reads it: a node through a scratch
// node that read the record (its coordinate, values, tag and code), a
// triangle as its stored corners. What the list's reader then checks or
// drops (coordinates out of range, value counts that differ from the list's,
// triangles naming no node, one node twice, repeating or folding over others)
// is the sink's to judge: the scope reads no further than the records.
#pragma once

#include <cstdint>

class TListNodeSurface;
class TNodeSurface;

class ISurfaceRecordSink {
 public:
  virtual ~ISurfaceRecordSink() = default;
  // The records of the node list List follow: Count of them (checked
  // against the bytes left as the list's reader checks it).
  virtual void NodesBegin(const TListNodeSurface& List, int32_t Count) = 0;
  // One node record, read into a scratch node.
  virtual void Node(const TNodeSurface& Node) = 0;
  // The node list was read whole: ValueCount value sets.
  virtual void NodesEnd(int32_t ValueCount) = 0;
  // The records of a triangle list over the node list Nodes follow: Count
  // of them (as stored; the records end earlier where the data does).
  virtual void TrianglesBegin(const TListNodeSurface* Nodes, int32_t Count) = 0;
  // One triangle record: its stored node numbers (1-based positions in the
  // node list, as stored); Corners is how many the record holds, and the
  // numbers are given only for a record of three (Stored is nullptr for any
  // other, which the reader drops).
  virtual void Triangle(int32_t Corners, const int32_t* Stored) = 0;
  // The triangle list was read whole.
  virtual void TrianglesEnd() = 0;
};

// Hands the records of the surfaces read on this thread to Sink while it
// lives; the scope open before it comes back after it.
class TSurfaceRecordsScope {
 public:
  explicit TSurfaceRecordsScope(ISurfaceRecordSink& Sink);
  ~TSurfaceRecordsScope();
  TSurfaceRecordsScope(const TSurfaceRecordsScope&) = delete;
  TSurfaceRecordsScope& operator=(const TSurfaceRecordsScope&) = delete;

  // The sink of the scope open on this thread; nullptr when none is.
  static ISurfaceRecordSink* Sink();

 private:
  ISurfaceRecordSink* FOuter;
};
