// The process-wide schemas of a stream's format version, for as long as a
// check reads the stream with them. The running game's objects are laid out
// by the schemas, so a check that left another version's in place would
// have the game read its values by the wrong layout, and write its next
// savegame without the fields that version lacked; whatever way the check
// ends, a build of another version cut short by memory included, the
// registry's own version is built again (where even that fails, the program
// ends with a fatal line: it never plays on with schemas half built).
#pragma once

class TKestrovane;

class TSchemaVersionScope {
 public:
  explicit TSchemaVersionScope(TKestrovane& registry);
  // The registry's obsolete values go first, while the schemas of the
  // version that made them still describe them; then its own schemas.
  ~TSchemaVersionScope();
  TSchemaVersionScope(const TSchemaVersionScope&) = delete;
  TSchemaVersionScope& operator=(const TSchemaVersionScope&) = delete;

  // Builds the schemas of that version; a build that throws leaves the
  // scope to build the registry's own.
  void Build(int version);
  // Where a walk that builds a stream's schemas itself (the XML walk at
  // the stream's root) stores the version it built.
  int* Version() { return &version_; }

 private:
  TKestrovane& registry_;
  int version_;
};
